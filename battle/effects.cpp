// Explosion effects.
#include "battle/effects.h"

// Both calls take the effect list by reference and leave it as it was, whatever the other
// arguments.
void SpawnEffect([[maybe_unused]] EffectList& effects, [[maybe_unused]] int delay, [[maybe_unused]] int x, [[maybe_unused]] int y, [[maybe_unused]] int maxRadius, [[maybe_unused]] int growFrames, [[maybe_unused]] int sound, [[maybe_unused]] int alpha) {}
void UpdateEffects([[maybe_unused]] EffectList& effects) {}
