// Battle scene loading and destruction.
#include "battle/battle_scene.h"

void LoadBattleScene([[maybe_unused]] BattleScene& scene) {}
void DestroyBattleScene([[maybe_unused]] BattleScene& scene) {}
