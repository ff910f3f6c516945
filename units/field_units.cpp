// Field units.
#include "units/field_units.h"
#include "battle/battle_scene.h"

std::unique_ptr<Unit> CreateUnit([[maybe_unused]] BattleScene& scene, [[maybe_unused]] int type) { return {}; }
bool FindFreeSpot([[maybe_unused]] BattleScene& scene, [[maybe_unused]] Unit& unit) { return false; }
void SpawnTerrain([[maybe_unused]] BattleScene& scene) {}
void SpawnRepairItem([[maybe_unused]] BattleScene& scene) {}
void LaunchTroops([[maybe_unused]] BattleScene& scene) {}
void MoveUnits([[maybe_unused]] BattleScene& scene) {}
