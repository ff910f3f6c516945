// Field units: creation, spawning of terrain and repair items, troop launches and movement.
#pragma once
#include <memory>

struct BattleScene;
struct Unit;

// A fresh unit of the type, or null when the type is unknown or 201 units are on the field.
std::unique_ptr<Unit> CreateUnit(BattleScene& scene, int type);
// Up to ten random spots at the top of the field; true when one overlaps no object.
bool FindFreeSpot(BattleScene& scene, Unit& unit);
void SpawnTerrain(BattleScene& scene);
void SpawnRepairItem(BattleScene& scene);
void LaunchTroops(BattleScene& scene);
void MoveUnits(BattleScene& scene);
