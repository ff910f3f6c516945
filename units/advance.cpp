// Advance.
#include "units/advance.h"
#include "battle/battle_scene.h"

void UpdateAdvance([[maybe_unused]] BattleScene& scene) {}
