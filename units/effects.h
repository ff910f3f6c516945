// Explosions: white circles that wait, sound, grow and vanish.
#pragma once
#include "units/battle_records.h"

// Dropped when the list already holds more than 100 effects.
void SpawnEffect(EffectList& effects, int delay, int x, int y, int maxRadius, int growFrames,
                 int sound, int alpha);
void UpdateEffects(EffectList& effects);
