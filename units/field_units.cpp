// Field units: creation by type, terrain and repair item spawning, troop launches and movement.
#include "units/field_units.h"
#include <algorithm>
#include <cmath>
#include "platform/kit/kit.h"
#include "records/hit_circle.h"
#include "records/pictures.h"
#include "units/battle_records.h"

namespace {

constexpr std::size_t kMaxUnitsBeforeRefusal = 200;  // more than this on the field: no new unit
// Positions are held in hundredths of a pixel, while the hit centres and radii below are
// whole-pixel sizes.
constexpr std::int32_t kSpawnRowY = -20000;          // 200 pixels above the screen

// Objects and troops share one limit. The test is strictly greater, so with 200 units one more is
// still made, and the refusal starts at 201.
bool FieldIsFull(const Field& field) {
    return field.objects.size() + field.troops.size() > kMaxUnitsBeforeRefusal;
}

// The scale goes to the sprite alone. Centre and radius are stored as given, so callers must pass
// them already scaled, as the mountain case does.
void SetShape(Unit& unit, int image, double scale, double centerX, double centerY, int radius) {
    unit.sprite.image = image;
    unit.sprite.scale = static_cast<float>(scale);
    unit.hit.centerX = static_cast<float>(centerX);
    unit.hit.centerY = static_cast<float>(centerY);
    unit.hit.radius = radius;
}

// Drops the fraction toward zero and carries nothing to the next frame: a speed of 350.9 counts as
// 350.
int Truncated(float speed) { return static_cast<int>(speed); }

}  // namespace

// The range test relies on Mountain and RepairItem being the lowest and highest types. The caller
// owns the result, and must place it and add it to a list; until then it does not count toward the
// limit.
std::unique_ptr<Unit> CreateUnit(const Field& field, const BattlePictures& pictures, UnitType type) {
    if (type < UnitType::Mountain || type > UnitType::RepairItem) return nullptr;
    if (FieldIsFull(field)) return nullptr;

    auto unit = std::make_unique<Unit>();
    unit->sprite.visible = true;
    unit->hit.solid = true;
    unit->state = UnitState::Active;
    unit->type = type;
    switch (type) {
    case UnitType::Mountain: {
        // A draw of 50 gives scale 1.5 and so a radius of 96.
        const double s = (kit::RandomUpTo(200) + 100) / 100.0;  // 1.00 to 3.00
        const int w = Pictures::kMountain.width;
        const int h = Pictures::kMountain.height;
        SetShape(*unit, pictures.mountainImage, s, s * w * 0.5, s * h * 0.5, static_cast<int>(s * 64));
        break;
    }
    case UnitType::Fortress: SetShape(*unit, pictures.fortressImage, 1.0, 18.0, 17.5, 18); break;
    case UnitType::Castle: SetShape(*unit, pictures.castleImage, 1.0, 37.5, 30.0, 37); break;
    case UnitType::Soldier: SetShape(*unit, pictures.soldierImages[0], 1.0, 4.0, 5.0, 5); break;
    case UnitType::BombSoldier: SetShape(*unit, pictures.bombSoldierImages[0], 1.0, 10.0, 13.0, 13); break;
    case UnitType::RepairItem: SetShape(*unit, pictures.itemImage, 2.0, 23.0, 28.0, 28); break;
    default: break;
    }
    return unit;
}

// The unit needs its shape first and must not be in the objects yet, or it would be tested against
// itself. After ten failures it keeps the last blocked position.
bool FindFreeSpot(const Field& field, Unit& unit) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        unit.hit.posX = kit::RandomUpTo(108000);
        unit.hit.posY = kSpawnRowY;
        // Only terrain blocks a spot; troops walk out of the way on their own.
        const bool blocked = std::any_of(field.objects.begin(), field.objects.end(),
                                         [&](const std::unique_ptr<Unit>& other) {
                                             return CirclesOverlap(unit.hit, other->hit);
                                         });
        if (!blocked) return true;
    }
    return false;
}

void SpawnTerrain(Field& field, const BattlePictures& pictures, const Advance& advance) {
    // The countdown runs in scrolled distance, not frames, so faster travel brings the next object
    // sooner.
    field.objectCountdown -= Truncated(advance.speed);
    if (field.objectCountdown >= 0) return;

    const int r = kit::RandomUpTo(10000);
    // Of the 10001 possible draws, 9000 give a mountain, 750 a fortress, 240 a castle and 11 a
    // repair item.
    const UnitType type = r < 9000 ? UnitType::Mountain
                   : r < 9750 ? UnitType::Fortress
                   : r < 9990 ? UnitType::Castle
                              : UnitType::RepairItem;
    // A refusal or a crowded top row leaves the countdown below zero: next frame tries again.
    std::unique_ptr<Unit> unit = CreateUnit(field, pictures, type);
    if (!unit) return;
    if (!FindFreeSpot(field, *unit)) return;
    field.objects.push_back(std::move(unit));

    // The gaps between objects narrow with distance, down to none from 80000000 on.
    const int gap = 8000 - static_cast<int>(advance.distance / 10000u);
    // At distance 40000000 the gap is drawn from 0 to 4000. The floor of zero keeps the random
    // range from turning negative further on.
    field.objectCountdown = kit::RandomUpTo(std::max(0, gap));
}

void SpawnRepairItem(Field& field, const BattlePictures& pictures, const Advance& advance) {
    field.itemCountdown -= Truncated(advance.speed);
    if (field.itemCountdown >= 0) return;

    std::unique_ptr<Unit> item = CreateUnit(field, pictures, UnitType::RepairItem);
    if (!item) return;  // the countdown stays below zero
    // Between 530 and 800 pixels across, in whole pixels, with no test for overlap.
    item->hit.posX = (kit::RandomUpTo(270) + 530) * 100;
    item->hit.posY = kSpawnRowY;
    field.objects.push_back(std::move(item));
    // Items grow rarer with distance: at 1000000 the next one is 260000 away, which is 2600 pixels
    // of scrolling.
    field.itemCountdown = static_cast<int>(advance.distance / 100u) + 250000;
}

void LaunchTroops(Field& field, const BattlePictures& pictures, const Advance& advance,
                  const Golem& golem) {
    // Bomb soldiers grow more common with distance, up to 31 in 101 draws.
    const int soldierThreshold = std::max(70, 100 - static_cast<int>(advance.distance / 200000u));
    const int pauseCut = static_cast<int>(advance.distance / 50000u);
    // New troops go into the other list, so this loop over the objects stays valid while it
    // launches.
    for (const std::unique_ptr<Unit>& producer : field.objects) {
        Unit& u = *producer;
        const bool launcher = u.type == UnitType::Fortress || u.type == UnitType::Castle ||
                              u.state == UnitState::Active;
        if (!launcher) continue;
        // MoveUnits also takes one from this timer, so a pause runs down twice as fast when both
        // are called each frame.
        u.timer -= 1;
        if (u.timer >= 0) continue;

        const UnitType type = kit::RandomUpTo(100) < soldierThreshold ? UnitType::Soldier : UnitType::BombSoldier;
        std::unique_ptr<Unit> troop = CreateUnit(field, pictures, type);
        // A refused troop still costs the producer its turn, since the pause below is set either
        // way.
        if (troop) {
            // The position comes before the heading, because the angle to the golem is measured
            // from it.
            troop->hit.posX = u.hit.posX;
            troop->hit.posY = u.hit.posY;
            // Toward the golem, turned by up to 20 degrees either way.
            troop->heading = TurnByDegrees(AngleBetween(golem.hit, troop->hit), kit::RandomUpTo(40) - 20);
            field.troops.push_back(std::move(troop));
        }
        // At distance 5000000 the cut is 100, so the draw spans -50 to 100 and anything under 20
        // is raised to 20. From 9000000 on the pause is always 20.
        const int pause = kit::RandomUpTo(150) + 50 - pauseCut;
        u.timer = std::max(20, pause);
    }
}

void MoveUnits(Field& field, const Advance& advance) {
    // The same truncated speed drives the spawn countdowns, so gaps between objects match what has
    // scrolled past.
    const int scroll = Truncated(advance.speed);
    auto move = [scroll](Unit& u) {
        u.timer -= 1;
        // The world scrolls left and down by the same amount.
        u.hit.posX -= scroll;
        u.hit.posY += scroll;
        // A flying unit covers 15 pixels a frame along its heading, on top of the scroll, until
        // its timer drops below zero. It is then only marked Gone and stays in its list here.
        if (u.state == UnitState::Flying) {
            u.hit.posX += static_cast<int>(std::cos(u.heading) * 15 * 100);
            u.hit.posY += static_cast<int>(std::sin(u.heading) * 15 * 100);
            if (u.timer < 0) u.state = UnitState::Gone;
        }
    };
    for (const std::unique_ptr<Unit>& u : field.objects) move(*u);
    for (const std::unique_ptr<Unit>& u : field.troops) move(*u);

    // Troops walk straight on toward where the golem was when they set out.
    for (const std::unique_ptr<Unit>& troop : field.troops) {
        Unit& u = *troop;
        // Flying and Gone troops skip the walk, including one whose flight ended in the pass
        // above.
        if (u.state != UnitState::Active) continue;
        const double c = std::cos(u.heading);
        const double s = std::sin(u.heading);
        // Soldiers walk two pixels a frame and bomb soldiers one.
        if (u.type == UnitType::Soldier) {
            u.hit.posX += static_cast<int>((c + c) * 100);
            u.hit.posY += static_cast<int>((s + s) * 100);
        } else if (u.type == UnitType::BombSoldier) {
            u.hit.posX += static_cast<int>(c * 100);
            u.hit.posY += static_cast<int>(s * 100);
        }
    }
}
