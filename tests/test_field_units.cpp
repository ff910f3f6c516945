// Field units: the type table, the unit limit, spawning, the free-spot search, launches, movement.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include "battle/battle_draw.h"
#include "battle/battle_phases.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "records/hit_circle.h"
#include "tests/support/battle_fixture.h"
#include "units/field_units.h"

namespace {

// This is the float nearest to pi, widened to double. The heading test compares doubles for
// equality, so its expected values have to use this rounded pi; std::numbers::pi differs from the
// eighth digit on.
constexpr double kPiFloat = 3.1415927410125732;

// Index of the first draw of RandomUpTo(max) after SeedRandom(0) that satisfies the test.
template <typename Test>
int FindDraw(int max, Test test) {
    // Reseeding here makes the result an index from the start of the sequence, which is what
    // SkipToDraw counts from. The search leaves the sequence moved on, so SkipToDraw has to run
    // before the code under test.
    kit::SeedRandom(0);
    for (int i = 0; i < 2000000; ++i) {
        if (test(kit::RandomUpTo(max))) return i;
    }
    // The value never came up within two million draws. Callers assert that the index is not
    // negative, because SkipToDraw(-1) would skip nothing and the test would run on the wrong
    // draw.
    return -1;
}

// Restarts the sequence so that the next draw is the one at this index.
void SkipToDraw(int index) {
    kit::SeedRandom(0);
    // The maximum of 0 does not matter because the value is thrown away. This relies on RandomUpTo
    // moving the sequence on by one step whatever its maximum is.
    for (int i = 0; i < index; ++i) kit::RandomUpTo(0);
}

// Builds a unit by hand, around CreateUnit, so it uses no random draw and is not refused by the
// unit limit. Fields not set here, such as the timer and the radius, keep their defaults. As solid
// is tied to Active, a flying unit made here does not block a spot.
std::unique_ptr<Unit> MakeUnit(UnitType type, UnitState state, int posX, int posY) {
    auto u = std::make_unique<Unit>();
    u->type = type;
    u->state = state;
    u->hit.posX = posX;
    u->hit.posY = posY;
    u->hit.solid = state == UnitState::Active;
    return u;
}

// Units that take up room on the field and do nothing: flying mountains far off.
void FillField(BattleScene& scene, int objects, int troops) {
    for (int i = 0; i < objects; ++i) {
        // Flying matters here: a flying mountain launches no troops and is not solid, so the
        // filler changes the unit count without disturbing launches or the free-spot search.
        scene.field.objects.push_back(MakeUnit(UnitType::Mountain, UnitState::Flying, -900000, 0));
    }
    for (int i = 0; i < troops; ++i) {
        scene.field.troops.push_back(MakeUnit(UnitType::Soldier, UnitState::Flying, -900000, 0));
    }
}

using FieldUnits = PlayTest;

TEST_F(FieldUnits, CreateUnitGivesEachTypeItsShape) {
    // In these five rows the radius is the larger of the two centre values cut to a whole number:
    // the castle's 37.5 and 30 give 37, the fortress's 18 and 17.5 give 18.
    struct Case { UnitType type; int image; float scale, centerX, centerY; int radius; };
    const Case cases[] = {
        {UnitType::Fortress, 102, 1.0f, 18.0f, 17.5f, 18},
        {UnitType::Castle, 103, 1.0f, 37.5f, 30.0f, 37},
        {UnitType::Soldier, 104, 1.0f, 4.0f, 5.0f, 5},
        {UnitType::BombSoldier, 106, 1.0f, 10.0f, 13.0f, 13},
        {UnitType::RepairItem, 108, 2.0f, 23.0f, 28.0f, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const std::unique_ptr<Unit> u = CreateUnit(scene.field, scene.pictures, c.type);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->type, c.type);
        EXPECT_EQ(u->state, UnitState::Active);
        EXPECT_TRUE(u->hit.solid);
        EXPECT_TRUE(u->sprite.visible);
        EXPECT_EQ(u->sprite.image, c.image);
        EXPECT_EQ(u->sprite.scale, c.scale);
        EXPECT_EQ(u->hit.centerX, c.centerX);
        EXPECT_EQ(u->hit.centerY, c.centerY);
        EXPECT_EQ(u->hit.radius, c.radius);
        EXPECT_EQ(u->sprite.alpha, 255);
        EXPECT_EQ(u->timer, 0);
        // CreateUnit does not place the unit. FindFreeSpot or SpawnRepairItem sets the position
        // afterwards.
        EXPECT_EQ(u->hit.posX, 0);
    }
    // 6 and -1 belong to no unit type, so the answer must be null and not a half-filled unit.
    EXPECT_EQ(CreateUnit(scene.field, scene.pictures, static_cast<UnitType>(6)), nullptr);
    EXPECT_EQ(CreateUnit(scene.field, scene.pictures, static_cast<UnitType>(-1)), nullptr);
}

TEST_F(FieldUnits, MountainScaleIsDrawnFromOneToThree) {
    // The scale is 1 + draw / 100, so a draw of 200 gives 3.0. The centre is half of 115 by 95
    // times the scale: 3 * 57.5 = 172.5 and 3 * 47.5 = 142.5. The radius fits 64 times the scale,
    // cut to a whole number: 64.64 becomes 64 for a draw of 1.
    struct Case { int draw; float scale, centerX, centerY; int radius; };
    const Case cases[] = {
        {200, 3.0f, 172.5f, 142.5f, 192},
        {0, 1.0f, 57.5f, 47.5f, 64},
        {1, 1.01f, static_cast<float>(1.01 * 115 * 0.5), static_cast<float>(1.01 * 95 * 0.5), 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        const int index = FindDraw(200, [&](int r) { return r == c.draw; });
        ASSERT_GE(index, 0);
        // The scale is the first draw CreateUnit makes for a mountain, so stopping just before the
        // wanted draw fixes the scale.
        SkipToDraw(index);
        const std::unique_ptr<Unit> u = CreateUnit(scene.field, scene.pictures, UnitType::Mountain);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->sprite.image, 101);
        EXPECT_EQ(u->sprite.scale, c.scale);
        EXPECT_EQ(u->hit.centerX, c.centerX);
        EXPECT_EQ(u->hit.centerY, c.centerY);
        EXPECT_EQ(u->hit.radius, c.radius);
    }
}

TEST_F(FieldUnits, NoUnitBeyondTwoHundredAndOne) {
    FillField(scene, 150, 50);  // 200: one more may come
    // CreateUnit only returns the unit and leaves adding it to a list to its caller. This one is
    // dropped at once, so the count stays at 200 until the next line fills the last place.
    EXPECT_NE(CreateUnit(scene.field, scene.pictures, UnitType::Soldier), nullptr);
    FillField(scene, 0, 1);     // 201
    for (int t = static_cast<int>(UnitType::Mountain); t <= static_cast<int>(UnitType::RepairItem); ++t) {
        const auto type = static_cast<UnitType>(t);
        EXPECT_EQ(CreateUnit(scene.field, scene.pictures, type), nullptr) << t;
    }

    // The spawning steps keep their countdowns below zero and try again next frame.
    scene.advance.speed = 1.0f;
    // Each call takes the speed, cut to a whole number, off the countdown: 0 - 1 = -1 makes a unit
    // due. As none can be made, no new gap is set and the second call goes on to -2.
    SpawnTerrain(scene.field, scene.pictures, scene.advance);
    SpawnRepairItem(scene.field, scene.pictures, scene.advance);
    EXPECT_EQ(scene.field.objectCountdown, -1);
    EXPECT_EQ(scene.field.itemCountdown, -1);
    SpawnTerrain(scene.field, scene.pictures, scene.advance);
    SpawnRepairItem(scene.field, scene.pictures, scene.advance);
    EXPECT_EQ(scene.field.objectCountdown, -2);
    EXPECT_EQ(scene.field.itemCountdown, -2);
    EXPECT_EQ(scene.field.objects.size() + scene.field.troops.size(), 201u);

    // A producer's timer is reset as if it had launched.
    scene.field.objects.push_back(MakeUnit(UnitType::Fortress, UnitState::Active, 0, 0));
    // The fortress was pushed in directly, past the limit. Its timer drops from 0 to -1, so a
    // launch is due, but CreateUnit returns null and the troops stay at 50 + 1.
    LaunchTroops(scene.field, scene.pictures, scene.advance, scene.golem);
    EXPECT_EQ(scene.field.troops.size(), 51u);
    // With no distance covered the pause is 50 plus a draw, hence at least 50. Unlike the spawning
    // steps, a producer that failed waits out a whole pause before it tries again.
    EXPECT_GE(scene.field.objects.back()->timer, 50);
}

TEST_F(FieldUnits, FirstTerrainAndRepairItemComeInTheSecondPlayFrame) {
    // The speed grows by 0.5 a frame. In the first frame 0.5 is cut to 0, so both countdowns stay
    // at 0, which is not yet below zero; in the second, 1.0 takes them to -1 and both spawn.
    NextFrame(input, pacing, 0);
    UpdatePlayUnits(scene, input);
    EXPECT_EQ(scene.advance.speed, 0.5f);
    EXPECT_TRUE(scene.field.objects.empty());
    EXPECT_EQ(scene.field.objectCountdown, 0);
    EXPECT_EQ(scene.field.itemCountdown, 0);

    NextFrame(input, pacing, 0);
    UpdatePlayUnits(scene, input);
    ASSERT_EQ(scene.field.objects.size(), 2u);
    const Unit& item = *scene.field.objects[1];
    EXPECT_EQ(item.type, UnitType::RepairItem);
    EXPECT_EQ(item.hit.posY, -20000 + 1);  // placed, then scrolled by trunc(1.0)
    EXPECT_GE(item.hit.posX, 53000 - 1);
    EXPECT_LE(item.hit.posX, 80000 - 1);
    // The item is placed on a whole pixel, a multiple of 100, and then scrolled one unit left:
    // 53000 becomes 52999, which leaves 99.
    EXPECT_EQ(item.hit.posX % 100, 99);
    EXPECT_EQ(scene.field.itemCountdown, 250000);  // distance 1 / 100 + 250000
    EXPECT_GE(scene.field.objectCountdown, 0);
    EXPECT_LE(scene.field.objectCountdown, 8000);
    EXPECT_EQ(scene.field.objects[0]->hit.posY, -20000 + 1);
    // A new object launches in the frame it is made; troops are born at its corner.
    ASSERT_EQ(scene.field.troops.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The launch sets a pause of at least 20, then the move in the same frame takes one off.
        // The newborn troop's timer goes from 0 to -1 in the same way.
        EXPECT_GE(scene.field.objects[i]->timer, 20 - 1);
        EXPECT_EQ(scene.field.troops[i]->timer, -1);
    }
}

TEST_F(FieldUnits, TerrainTypeFollowsTheDrawThresholds) {
    // The draw runs from 0 to 10000 with both ends included. Each threshold is tested on its last
    // value below and its first value above, so a shift by one or a changed comparison shows up.
    struct Case { int draw; UnitType type; };
    const Case cases[] = {
        {0, UnitType::Mountain},       {8999, UnitType::Mountain},   {9000, UnitType::Fortress},
        {9749, UnitType::Fortress},    {9750, UnitType::Castle},     {9989, UnitType::Castle},
        {9990, UnitType::RepairItem},  {10000, UnitType::RepairItem},
    };
    scene.advance.speed = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        // The last round's object could block the new spot, and its spawn has set a new gap.
        // Without both resets the next call might add nothing.
        scene.field.objects.clear();
        scene.field.objectCountdown = 0;
        const int index = FindDraw(10000, [&](int r) { return r == c.draw; });
        ASSERT_GE(index, 0);
        SkipToDraw(index);
        SpawnTerrain(scene.field, scene.pictures, scene.advance);
        ASSERT_EQ(scene.field.objects.size(), 1u);
        EXPECT_EQ(scene.field.objects[0]->type, c.type);
        EXPECT_EQ(scene.field.objects[0]->hit.posY, -20000);
    }
}

TEST_F(FieldUnits, TerrainDrawsInOrderAndTheGapNarrowsWithDistance) {
    // The largest gap is 8000 less a ten-thousandth of the distance, held at 0: 25000000 gives
    // 8000 - 2500 = 5500, while 90000000 would give -1000 and is held at 0.
    struct Case { std::uint32_t distance; int gapMax; };
    const Case cases[] = {{0, 8000}, {25000000, 5500}, {80000000, 0}, {90000000, 0}};
    scene.advance.speed = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        scene.field.objects.clear();
        scene.field.objectCountdown = 0;
        scene.advance.distance = c.distance;
        // The type, the mountain's scale, one spot on an empty field, then the gap.
        kit::SeedRandom(0);
        const int r = kit::RandomUpTo(10000);
        // Only a mountain draws a scale. The draw has to be copied here, or the spot and the gap
        // below would be read one step too early.
        if (r < 9000) kit::RandomUpTo(200);
        const int spot = kit::RandomUpTo(108000);
        const int gap = kit::RandomUpTo(c.gapMax);
        // Back to the start, so that SpawnTerrain uses the very draws just recorded. An added,
        // dropped or reordered draw in it would break the two comparisons below.
        kit::SeedRandom(0);
        SpawnTerrain(scene.field, scene.pictures, scene.advance);
        ASSERT_EQ(scene.field.objects.size(), 1u);
        EXPECT_EQ(scene.field.objects[0]->hit.posX, spot);
        EXPECT_EQ(scene.field.objectCountdown, gap);
    }
}

TEST_F(FieldUnits, FreeSpotSearchTriesTenSpotsAgainstObjectsOnly) {
    kit::SeedRandom(0);
    // Ten draws for the ten tries, and an eleventh that shows where the sequence stands after a
    // failed search.
    int draws[11];
    for (int& d : draws) d = kit::RandomUpTo(108000);
    const std::unique_ptr<Unit> fort = CreateUnit(scene.field, scene.pictures, UnitType::Fortress);

    // A blocker over the first spot only (the fortress's centre is 18, 17 from its corner).
    ASSERT_GE(std::abs(draws[1] / 100 - draws[0] / 100), 19);
    // Positions are in hundredths of a pixel. The fortress's corner is at height -20000, so its
    // centre is near -200 + 17 = -183 pixels, which is -18300 here.
    auto blocker = MakeUnit(UnitType::Mountain, UnitState::Active, (draws[0] / 100 + 18) * 100, -18300);
    // Radius 1 and the fortress's 18 add up to 19 pixels, the distance the assertion above
    // requires between the first two spots. So the first spot is blocked and the second is free.
    blocker->hit.radius = 1;
    scene.field.objects.push_back(std::move(blocker));
    kit::SeedRandom(0);
    EXPECT_TRUE(FindFreeSpot(scene.field, *fort));
    EXPECT_EQ(fort->hit.posX, draws[1]);
    EXPECT_EQ(fort->hit.posY, -20000);

    // A blocker over the whole top row: ten tries, then give up.
    scene.field.objects.clear();
    auto wall = MakeUnit(UnitType::Mountain, UnitState::Active, 54000, -20000);
    // The radius is in pixels. From x = 540 it reaches past both ends of the row of spots, which
    // runs from 0 to 1080.
    wall->hit.radius = 1000;
    scene.field.objects.push_back(std::move(wall));
    kit::SeedRandom(0);
    EXPECT_FALSE(FindFreeSpot(scene.field, *fort));
    // The next value is the eleventh draw, which proves that the failed search used exactly ten.
    EXPECT_EQ(kit::RandomUpTo(108000), draws[10]);

    // Not solid: no obstacle.
    scene.field.objects[0]->hit.solid = false;
    kit::SeedRandom(0);
    EXPECT_TRUE(FindFreeSpot(scene.field, *fort));
    EXPECT_EQ(fort->hit.posX, draws[0]);

    // Troops never block a spot.
    scene.field.objects.clear();
    auto crowd = MakeUnit(UnitType::Soldier, UnitState::Active, 54000, -20000);
    crowd->hit.radius = 1000;
    scene.field.troops.push_back(std::move(crowd));
    kit::SeedRandom(0);
    EXPECT_TRUE(FindFreeSpot(scene.field, *fort));
    EXPECT_EQ(fort->hit.posX, draws[0]);
}

TEST_F(FieldUnits, TerrainWithoutAFreeSpotIsDroppedAndRetried) {
    auto wall = MakeUnit(UnitType::Mountain, UnitState::Active, 54000, -20000);
    wall->hit.radius = 1000;
    scene.field.objects.push_back(std::move(wall));
    scene.advance.speed = 1.0f;
    // No seed is needed: the wall covers the row for whatever type is drawn. The new unit is
    // thrown away and no gap is set, so the countdown stays below zero and the next call starts
    // over with a new type.
    SpawnTerrain(scene.field, scene.pictures, scene.advance);
    EXPECT_EQ(scene.field.objects.size(), 1u);
    EXPECT_EQ(scene.field.objectCountdown, -1);
    SpawnTerrain(scene.field, scene.pictures, scene.advance);
    EXPECT_EQ(scene.field.objects.size(), 1u);
    EXPECT_EQ(scene.field.objectCountdown, -2);
}

TEST_F(FieldUnits, RepairItemComesAtItsCountdownWithoutOverlapTest) {
    auto wall = MakeUnit(UnitType::Mountain, UnitState::Active, 54000, -20000);
    wall->hit.radius = 1000;
    scene.field.objects.push_back(std::move(wall));
    scene.advance.speed = 300.9f;
    // 300.9 is cut to 300, so the first call ends at exactly 0. An item is due only below zero,
    // which the second call reaches.
    scene.field.itemCountdown = 300;
    SpawnRepairItem(scene.field, scene.pictures, scene.advance);
    EXPECT_EQ(scene.field.itemCountdown, 0);  // not yet
    EXPECT_EQ(scene.field.objects.size(), 1u);

    scene.advance.distance = 1234567;
    kit::SeedRandom(0);
    const int draw = kit::RandomUpTo(270);
    kit::SeedRandom(0);
    SpawnRepairItem(scene.field, scene.pictures, scene.advance);
    ASSERT_EQ(scene.field.objects.size(), 2u);
    EXPECT_EQ(scene.field.objects[1]->type, UnitType::RepairItem);
    EXPECT_EQ(scene.field.objects[1]->hit.posX, (draw + 530) * 100);
    EXPECT_EQ(scene.field.objects[1]->hit.posY, -20000);
    // The distance is divided by 100 and cut: 1234567 gives 12345. The new countdown replaces the
    // old one, so the 300 by which it had run below zero are not carried over.
    EXPECT_EQ(scene.field.itemCountdown, 12345 + 250000);
}

TEST_F(FieldUnits, LaunchPicksTroopAndPauseByDistance) {
    // The threshold falls by 1 for each 200000 of distance and stops at 70: 1000000 gives 95, and
    // 9000000 would give 55. The pause is cut by 1 for each 50000, so 9000000 gives 180.
    struct Case { std::uint32_t distance; int threshold; int pauseCut; };
    const Case cases[] = {
        {0, 100, 0}, {1000000, 95, 20}, {6000000, 70, 120}, {9000000, 70, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        scene.field.objects.clear();
        scene.field.troops.clear();
        scene.advance.distance = c.distance;
        scene.field.objects.push_back(MakeUnit(UnitType::Castle, UnitState::Active, 50000, 10000));
        kit::SeedRandom(0);
        // LaunchTroops makes these three draws in this order: troop kind, turn, pause. The reseed
        // below lets it repeat them.
        const int kind = kit::RandomUpTo(100);
        const int turn = kit::RandomUpTo(40);
        const int pause = kit::RandomUpTo(150);
        kit::SeedRandom(0);
        LaunchTroops(scene.field, scene.pictures, scene.advance, scene.golem);
        ASSERT_EQ(scene.field.troops.size(), 1u);
        const Unit& troop = *scene.field.troops[0];
        EXPECT_EQ(troop.type, kind < c.threshold ? UnitType::Soldier : UnitType::BombSoldier);
        EXPECT_EQ(troop.hit.posX, 50000);
        EXPECT_EQ(troop.hit.posY, 10000);
        const double toGolem = AngleBetween(scene.golem.hit, troop.hit);
        // The turn of 0 to 40 less 20 is an error of up to 20 degrees either way. The comparison
        // is exact, so the order of the operations matters: a rearranged formula may round
        // differently.
        EXPECT_EQ(troop.heading, (toGolem * 180 / kPiFloat + (turn - 20)) / 180 * kPiFloat);
        EXPECT_LE(std::abs(troop.heading - toGolem), 20.0 / 180 * kPiFloat + 1e-9);
        // The pause never falls under 20. At 9000000 even the largest draw gives 150 + 50 - 180 =
        // 20, so all producers there launch at the fastest rate.
        EXPECT_EQ(scene.field.objects[0]->timer, std::max(20, pause + 50 - c.pauseCut));
    }
}

TEST_F(FieldUnits, BombSoldiersFromTheThresholdOn) {
    scene.advance.distance = 6000000;  // threshold 70
    const std::pair<int, UnitType> cases[] = {{69, UnitType::Soldier}, {70, UnitType::BombSoldier}};
    for (const auto& [draw, type] : cases) {
        SCOPED_TRACE(draw);
        scene.field.objects.clear();
        scene.field.troops.clear();
        scene.field.objects.push_back(MakeUnit(UnitType::Fortress, UnitState::Active, 0, 0));
        const int index = FindDraw(100, [&](int r) { return r == draw; });
        ASSERT_GE(index, 0);
        SkipToDraw(index);
        LaunchTroops(scene.field, scene.pictures, scene.advance, scene.golem);
        ASSERT_EQ(scene.field.troops.size(), 1u);
        EXPECT_EQ(scene.field.troops[0]->type, type);
    }
}

TEST_F(FieldUnits, ActiveObjectsAndFlyingFortressesLaunch) {
    struct Case { UnitType type; UnitState state; bool launches; };
    const Case cases[] = {
        {UnitType::Mountain, UnitState::Active, true},
        {UnitType::Mountain, UnitState::Flying, false},
        {UnitType::Fortress, UnitState::Flying, true},
        {UnitType::Castle, UnitState::Flying, true},
        {UnitType::RepairItem, UnitState::Active, true},
        {UnitType::RepairItem, UnitState::Flying, false},
    };
    int x = 0;
    // Each object gets its own x, so that a troop, born at its producer's position, can be matched
    // to it below.
    for (const Case& c : cases) scene.field.objects.push_back(MakeUnit(c.type, c.state, x += 1000, 500));
    LaunchTroops(scene.field, scene.pictures, scene.advance, scene.golem);

    std::size_t launched = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Unit& u = *scene.field.objects[i];
        if (!cases[i].launches) {
            // An object that may not launch is passed over altogether: its timer is not even
            // counted down.
            EXPECT_EQ(u.timer, 0);
            continue;
        }
        EXPECT_GE(u.timer, 20);
        ASSERT_LT(launched, scene.field.troops.size());
        EXPECT_EQ(scene.field.troops[launched]->hit.posX, u.hit.posX);  // in list order
        ++launched;
    }
    EXPECT_EQ(scene.field.troops.size(), launched);

    // A timer that is not yet below zero only counts down.
    scene.field.troops.clear();
    // 1 goes to 0, which does not launch yet. The other producers still hold the pause of at least
    // 20 set by the first call, so no troop may appear.
    scene.field.objects[0]->timer = 1;
    const int before = scene.field.objects[2]->timer;
    LaunchTroops(scene.field, scene.pictures, scene.advance, scene.golem);
    EXPECT_EQ(scene.field.objects[0]->timer, 0);
    EXPECT_EQ(scene.field.objects[2]->timer, before - 1);
    EXPECT_TRUE(scene.field.troops.empty());
}

TEST_F(FieldUnits, MoveScrollsWalksAndFlies) {
    // Scroll and step are each cut toward zero, then added. A soldier walks 200 a frame: at
    // heading 0.5 that is 175.5 and 95.9, cut to 175 and 95. Adding first would give 175.5 - 100.9
    // = 74.6 and so 74 where 75 is expected.
    struct Case { UnitType type; UnitState state; int timer; double heading; int dx, dy; UnitState state2; };
    // Speed 100.9 scrolls 100 left and 100 down.
    const Case cases[] = {
        {UnitType::Fortress, UnitState::Active, 0, 0.0, -100, 100, UnitState::Active},
        {UnitType::Soldier, UnitState::Active, 5, 0.0, -100 + 200, 100, UnitState::Active},
        {UnitType::Soldier, UnitState::Active, 5, std::numbers::pi, -100 - 200, 100, UnitState::Active},
        {UnitType::Soldier, UnitState::Active, 5, 0.5, -100 + 175, 100 + 95, UnitState::Active},
        {UnitType::Soldier, UnitState::Active, 5, 2.0, -100 - 83, 100 + 181, UnitState::Active},
        {UnitType::BombSoldier, UnitState::Active, 5, std::numbers::pi / 2, -100, 100 + 100, UnitState::Active},
        {UnitType::BombSoldier, UnitState::Active, 5, 2.0, -100 - 41, 100 + 90, UnitState::Active},
        // Flying: 15 pixels along the heading, no walking; Gone once the timer is below zero.
        {UnitType::Mountain, UnitState::Flying, 5, std::numbers::pi / 2, -100, 100 + 1500, UnitState::Flying},
        {UnitType::Soldier, UnitState::Flying, 0, 0.0, -100 + 1500, 100, UnitState::Gone},
        {UnitType::BombSoldier, UnitState::Flying, 3, 2.0, -100 - 624, 100 + 1363, UnitState::Flying},
        {UnitType::Castle, UnitState::Flying, 3, 0.5, -100 + 1316, 100 + 719, UnitState::Flying},
    };
    for (const Case& c : cases) {
        const bool troop = c.type == UnitType::Soldier || c.type == UnitType::BombSoldier;
        auto u = MakeUnit(c.type, c.state, 10000, 20000);
        u->timer = c.timer;
        u->heading = c.heading;
        (troop ? scene.field.troops : scene.field.objects).push_back(std::move(u));
    }
    scene.advance.speed = 100.9f;
    MoveUnits(scene.field, scene.advance);
    std::size_t nextObject = 0, nextTroop = 0;
    for (const Case& c : cases) {
        const bool troop = c.type == UnitType::Soldier || c.type == UnitType::BombSoldier;
        // MoveUnits only marks a unit Gone and leaves it in its list, so walking both lists in the
        // order of the cases still finds the right unit.
        const Unit& u = troop ? *scene.field.troops[nextTroop++] : *scene.field.objects[nextObject++];
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " heading " << c.heading);
        EXPECT_EQ(u.hit.posX, 10000 + c.dx);
        EXPECT_EQ(u.hit.posY, 20000 + c.dy);
        EXPECT_EQ(u.state, c.state2);
        // This step is on top of the one LaunchTroops takes off a producer's timer. An active unit
        // at 0 goes to -1 and stays Active; the timer ends only flying units.
        EXPECT_EQ(u.timer, c.timer - 1);
    }
}

TEST_F(FieldUnits, LongPlayStaysWithinTheLimits) {
    // A golem that never dies, punching, charging and dashing in a fixed rhythm far along.
    scene.advance.distance = 60000000;
    std::size_t most = 0;
    // This far along, the terrain gap is at most 2000 and each launch pause is 20, so the field
    // gets crowded enough to test the limit.
    for (int frame = 0; frame < 6000; ++frame) {
        // The pointer sweeps from -30 upwards on both axes, so aiming at negative positions is
        // covered too.
        kit::ScriptSetMouse((frame * 37) % 700 - 30, (frame * 53) % 540 - 30);
        // The three bits change in different rhythms, of 21, 22 and 400 frames, so they meet in
        // many combinations over the run.
        const int mask = ((frame / 7) % 3 == 0 ? 2 : 0) | ((frame / 11) % 2 == 0 ? 1 : 0) |
                         (frame % 400 == 0 ? 4 : 0);
        NextFrame(input, pacing, mask);
        UpdateBattleScene(scene, input);
        DrawBattleScene(scene);
        ASSERT_EQ(scene.sequence.phase, BattlePhase::Play);
        // Refilled after each update, so only the damage of a single frame could end the Play
        // phase and fail the check above.
        scene.golem.hp = scene.golem.hpMax;
        most = std::max(most, scene.field.objects.size() + scene.field.troops.size());
        ASSERT_LE(scene.effects.size(), 101u);
    }
    EXPECT_EQ(most, 201u);  // the field fills up to the limit and no further
    for (const UnitList* list : {&scene.field.objects, &scene.field.troops}) {
        for (const std::unique_ptr<Unit>& u : *list) {
            // A unit marked Gone has to be out of its list by the end of the same update; the last
            // frame's lists show whether any was left.
            EXPECT_NE(u->state, UnitState::Gone);
            EXPECT_LE(u->hit.posY, 48000);
        }
    }
}

}  // namespace
