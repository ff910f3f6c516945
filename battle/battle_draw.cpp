// Battle drawing.
#include "battle/battle_draw.h"
#include "battle/battle_scene.h"

void UpdateGolemTint([[maybe_unused]] BattleScene& scene) {}
Shake ComputeShake([[maybe_unused]] const BattleScene& scene) { return {}; }
void DrawBattleScene([[maybe_unused]] BattleScene& scene) {}
