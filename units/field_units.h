// Field units: creation, spawning of terrain and repair items, troop launches and movement.
#pragma once
#include <memory>

struct Advance;
struct BattlePictures;
struct Field;
struct Golem;
struct Unit;
enum class UnitType : int;

// A fresh unit of the type, or null when the type is unknown or 201 units are on the field.
std::unique_ptr<Unit> CreateUnit(const Field& field, const BattlePictures& pictures, UnitType type);
// Up to ten random spots at the top of the field; true when one overlaps no object.
bool FindFreeSpot(const Field& field, Unit& unit);
void SpawnTerrain(Field& field, const BattlePictures& pictures, const Advance& advance);
void SpawnRepairItem(Field& field, const BattlePictures& pictures, const Advance& advance);
void LaunchTroops(Field& field, const BattlePictures& pictures, const Advance& advance, const Golem& golem);
void MoveUnits(Field& field, const Advance& advance);
