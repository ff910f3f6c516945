// Combat: fists and body against every unit type, the speed thresholds, dashes and repairs.
#include <gtest/gtest.h>
#include <optional>
#include "battle/battle_phases.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "records/hit_circle.h"
#include "tests/support/battle_fixture.h"
#include "units/combat.h"
#include "units/field_units.h"

namespace {

// Puts units of known type and place under the golem's body or a fist, runs ResolveCombat once,
// and compares the unit, the golem, the speed, the effects and the sounds with worked-out values.
// Place and SetFist build the overlap in whole pixels. Where a heading is checked, the random
// generator is seeded, read ahead and seeded again, so KnockHeading can predict the result. Fists
// are resolved before the body, and objects before troops; several tests rest on that order. The
// last test reaches the same code through mouse input and play frames.
constexpr double kPiFloat = 3.1415927410125732;
// The golem's centre in whole pixels at its play position: (-90 + 187, 336 + 112).
constexpr int kGolemCenterX = 97;
constexpr int kGolemCenterY = 448;
// A fist out in the field, well away from the body: centre (545, 145).
constexpr int kFistCenterX = 545;
// About 541 pixels from the golem's centre. Even the largest mountain here, radius 192, cannot
// touch both this point and the body of radius 82.
constexpr int kFistCenterY = 145;

const char* const kExplosion = "04_se_explosion.wav";
const char* const kDamage = "05_se_damage.wav";
const char* const kRepair = "08_se_repair.wav";

// Decides which list a unit belongs in: troops or objects.
bool IsTroop(UnitType type) { return type == UnitType::Soldier || type == UnitType::BombSoldier; }

double KnockHeading(const HitCircle& unit, const HitCircle& from, int draw) {
    // Turns the angle by draw - 60 degrees: a draw of 60 leaves it alone, 90 adds 30 degrees, 0
    // takes away 60. The tests compare headings exactly, so both the order of operations and pi
    // rounded to float precision matter; a more precise pi would change the last digits.
    return (AngleBetween(unit, from) * 180 / kPiFloat + (draw - 60)) / 180 * kPiFloat;
}

class Combat : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // Makes the speed thresholds easy to read: 100 is 20 % and 150 is 30 %. It is set after
        // the base SetUp so that it stands.
        scene.advance.maxSpeed = 500;
        // -1 means no tint is running, so a hit that starts one shows as a change.
        scene.golem.damageTintTimer = -1;
        scene.golem.repairTintTimer = -1;
    }

    // A unit of the type with its whole-pixel centre at (cx, cy), added to its list.
    Unit& Place(UnitType type, int cx, int cy, float mountainScale = 1.0f) {
        std::unique_ptr<Unit> u = CreateUnit(scene.field, scene.pictures, type);
        // Gives the mountain a chosen size by setting scale, centre and radius together. At scale
        // 2 the centre is (115, 95) and the radius 128; changing one without the others would make
        // picture and hit circle disagree.
        if (type == UnitType::Mountain) {
            const double s = mountainScale;
            u->sprite.scale = mountainScale;
            u->hit.centerX = static_cast<float>(s * 115 * 0.5);
            u->hit.centerY = static_cast<float>(s * 95 * 0.5);
            u->hit.radius = static_cast<int>(s * 64);
        }
        // The position is the top left corner in hundredths of a pixel. A mountain of scale 1 has
        // its centre at 57.5, cut to 57, so cx = 97 gives posX = 4000; the true centre 97.5 is cut
        // back to 97.
        u->hit.posX = (cx - static_cast<int>(u->hit.centerX)) * 100;
        u->hit.posY = (cy - static_cast<int>(u->hit.centerY)) * 100;
        UnitList& list = IsTroop(type) ? scene.field.troops : scene.field.objects;
        list.push_back(std::move(u));
        // The list holds pointers, so this reference survives later additions to it, but not
        // clearing the list.
        return *list.back();
    }

    void SetFist(int arm, int cx, int cy) {
        HitCircle& fist = scene.golem.arms[arm].fistHit;
        fist.centerX = 45.0f;
        fist.centerY = 45.0f;
        fist.radius = 45;
        fist.posX = (cx - 45) * 100;
        fist.posY = (cy - 45) * 100;
        fist.solid = true;
    }

    // Expects an effect that has just been spawned: timer 0 and still Waiting. Call it after
    // ResolveCombat and before any further frame. The radius comes from the caller because body
    // hits and fist hits size it differently.
    void ExpectExplosion(const Effect& e, const Unit& u, int radius) {
        EXPECT_EQ(e.x, static_cast<int>(u.hit.posX / 100 + static_cast<double>(u.hit.centerX)));
        EXPECT_EQ(e.y, static_cast<int>(u.hit.posY / 100 + static_cast<double>(u.hit.centerY)));
        EXPECT_EQ(e.maxRadius, radius);
        EXPECT_EQ(e.growFrames, 10);
        EXPECT_EQ(e.timer, 0);
        EXPECT_EQ(e.alpha, 200);
        EXPECT_EQ(e.sound, scene.sounds.explosionSound);
        EXPECT_EQ(e.state, EffectState::Waiting);
    }
};

TEST_F(Combat, BodyOutsideADash) {
    struct Case {
        const char* what;
        UnitType type;
        float scale;          // mountains only
        float speed;
        int hp;
        int hpAfter;
        float speedAfter;
        int damageTint, repairTint;
        std::vector<std::string> sounds;
        // Left empty when the hit must spawn no effect.
        std::optional<int> explosion;  // radius, when one is spawned
    };
    // A mountain takes scale * 250 off the speed, here about 400 - 252.5 = 147.5. It is worked out
    // in double and then narrowed, since the speeds are compared exactly.
    const float slowedByThinMountain = static_cast<float>(400.0 - static_cast<double>(1.01f) * 250);
    // Mountains slow the golem at any speed, down to 0 at the least: 450 - 1.5 * 250 = 75, while
    // scale 3 would take 750 from 500. From 20 % of full speed they also cost 500 HP and explode
    // with radius scale * 100. Soldiers hurt below 30 %, not above. Bomb soldiers cost 100 HP and
    // 10 speed, and a repair item gives 1000 HP up to 5000.
    const Case cases[] = {
        {"mountain at 19 %", UnitType::Mountain, 1.0f, 99.9f, 5000, 5000, 0.0f, -1, -1, {}, {}},
        {"mountain at 20 %", UnitType::Mountain, 1.0f, 100.0f, 5000, 4500, 0.0f, 10, -1, {kDamage}, 100},
        {"mountain 3.00 at full speed", UnitType::Mountain, 3.0f, 500.0f, 5000, 4500, 0.0f, 10, -1, {kDamage}, 300},
        {"mountain 2.00 at full speed", UnitType::Mountain, 2.0f, 500.0f, 5000, 4500, 0.0f, 10, -1, {kDamage}, 200},
        {"mountain 1.50", UnitType::Mountain, 1.5f, 450.0f, 5000, 4500, 75.0f, 10, -1, {kDamage}, 150},
        // The float scale 1.01 is a hair under 1.01: 100.9999 truncates to 100.
        {"mountain 1.01", UnitType::Mountain, 1.01f, 400.0f, 5000, 4500, slowedByThinMountain, 10, -1, {kDamage}, 100},
        {"mountain at standstill", UnitType::Mountain, 1.0f, 0.0f, 5000, 5000, 0.0f, -1, -1, {}, {}},
        {"fortress", UnitType::Fortress, 1.0f, 0.0f, 5000, 5000, 0.0f, -1, -1, {}, {}},
        {"castle", UnitType::Castle, 1.0f, 450.0f, 5000, 5000, 450.0f, -1, -1, {}, {}},
        {"soldier at 30 %", UnitType::Soldier, 1.0f, 150.0f, 5000, 5000, 150.0f, -1, -1, {}, {}},
        {"soldier at 29 %", UnitType::Soldier, 1.0f, 149.9f, 5000, 4950, 149.9f, 1, -1, {}, 5},
        {"soldier at standstill", UnitType::Soldier, 1.0f, 0.0f, 5000, 4950, 0.0f, 1, -1, {}, 5},
        {"bomb soldier slow", UnitType::BombSoldier, 1.0f, 5.0f, 5000, 4900, 0.0f, 10, -1, {}, 80},
        {"bomb soldier fast", UnitType::BombSoldier, 1.0f, 300.0f, 5000, 4900, 290.0f, 10, -1, {}, 80},
        {"repair item", UnitType::RepairItem, 1.0f, 300.0f, 3000, 4000, 300.0f, -1, 10, {kRepair}, {}},
        {"repair item near full", UnitType::RepairItem, 1.0f, 300.0f, 4500, 5000, 300.0f, -1, 10, {kRepair}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One scene serves all the rows, so whatever the last row changed is put back first.
        scene.field.objects.clear();
        scene.field.troops.clear();
        scene.effects.clear();
        scene.golem.damageTintTimer = -1;
        scene.golem.repairTintTimer = -1;
        scene.advance.speed = c.speed;
        scene.golem.hp = c.hp;
        Unit& u = Place(c.type, kGolemCenterX, kGolemCenterY, c.scale);
        ResolveCombat(scene);
        // Even a castle or fortress that does nothing to the golem is used up by the touch.
        EXPECT_EQ(u.state, UnitState::Gone);
        EXPECT_FALSE(u.hit.solid);
        EXPECT_EQ(scene.golem.hp, c.hpAfter);
        EXPECT_EQ(scene.advance.speed, c.speedAfter);
        EXPECT_EQ(scene.golem.damageTintTimer, c.damageTint);
        EXPECT_EQ(scene.golem.repairTintTimer, c.repairTint);
        // Soldier and bomb rows list no sound although they explode: the explosion's sound travels
        // with the effect and is not played by the hit itself.
        EXPECT_EQ(TakeSoundNames(), c.sounds);
        if (c.explosion) {
            // Must be an ASSERT: the next line reads the first effect.
            ASSERT_EQ(scene.effects.size(), 1u);
            ExpectExplosion(*scene.effects[0], u, *c.explosion);
        } else {
            EXPECT_TRUE(scene.effects.empty());
        }
    }
}

TEST_F(Combat, DashKnocksEveryTypeAwayUnharmed) {
    // Walks the enum by value, so it depends on the types being numbered without gaps from
    // Mountain to RepairItem.
    for (int t = static_cast<int>(UnitType::Mountain); t <= static_cast<int>(UnitType::RepairItem); ++t) {
        const auto type = static_cast<UnitType>(t);
        SCOPED_TRACE(t);
        scene.field.objects.clear();
        scene.field.troops.clear();
        scene.golem.dashing = true;
        scene.advance.speed = 320.0f;
        // Below the full 5000, so an unwanted repair would show as well as unwanted damage.
        scene.golem.hp = 4000;
        // Slightly off the golem's centre, so that the knock has a real direction.
        Unit& u = Place(type, kGolemCenterX + 3, kGolemCenterY - 2, 2.0f);
        u.timer = -1;  // a troop's timer: it keeps it and is gone in the next movement
        // Reads the first draw ahead and seeds again, so ResolveCombat gets the same number. This
        // comes after Place so that a draw made while creating the unit could not shift the
        // sequence.
        kit::SeedRandom(0);
        const int draw = kit::RandomUpTo(120);
        kit::SeedRandom(0);
        ResolveCombat(scene);
        EXPECT_EQ(u.state, UnitState::Flying);
        EXPECT_FALSE(u.hit.solid);
        EXPECT_EQ(u.timer, -1);
        EXPECT_EQ(u.heading, KnockHeading(u.hit, scene.golem.hit, draw));
        EXPECT_EQ(scene.golem.hp, 4000);
        EXPECT_EQ(scene.advance.speed, 320.0f);
        EXPECT_EQ(scene.golem.damageTintTimer, -1);
        EXPECT_EQ(scene.golem.repairTintTimer, -1);
        EXPECT_TRUE(scene.effects.empty());
        // A dash plays the explosion sound at once and spawns no effect, the reverse of a punch.
        EXPECT_EQ(TakeSoundNames(), std::vector<std::string>{kExplosion});
    }
}

TEST_F(Combat, FistKnocksEveryTypeAway) {
    struct Case { UnitType type; int hp, hpAfter, repairTint; };
    // Punching a mountain gives 150 HP, capped at 5000: 4000 becomes 4150, 4900 becomes 5000. The
    // other types leave the HP alone, the repair item included.
    const Case cases[] = {
        {UnitType::Mountain, 4000, 4150, 10},
        {UnitType::Mountain, 4900, 5000, 10},
        {UnitType::Mountain, 5000, 5000, 10},  // full HP still tints cyan
        {UnitType::Fortress, 4000, 4000, -1},
        {UnitType::Castle, 4000, 4000, -1},
        {UnitType::Soldier, 4000, 4000, -1},
        {UnitType::BombSoldier, 4000, 4000, -1},
        {UnitType::RepairItem, 4000, 4000, -1},
    };
    SetFist(0, kFistCenterX, kFistCenterY);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " hp " << c.hp);
        scene.field.objects.clear();
        scene.field.troops.clear();
        scene.effects.clear();
        scene.golem.repairTintTimer = -1;
        scene.golem.hp = c.hp;
        scene.advance.speed = 100.0f;
        Unit& u = Place(c.type, kFistCenterX - 5, kFistCenterY + 7, 3.0f);
        // An arbitrary value that the punch must replace with 60; a dash leaves the timer as it
        // was.
        u.timer = 33;
        kit::SeedRandom(0);
        const int draw = kit::RandomUpTo(120);
        kit::SeedRandom(0);
        ResolveCombat(scene);
        EXPECT_EQ(u.state, UnitState::Flying);
        EXPECT_FALSE(u.hit.solid);
        EXPECT_EQ(u.timer, 60);
        EXPECT_EQ(u.heading, KnockHeading(u.hit, scene.golem.arms[0].fistHit, draw));
        EXPECT_EQ(scene.golem.hp, c.hpAfter);
        EXPECT_EQ(scene.golem.repairTintTimer, c.repairTint);
        EXPECT_EQ(scene.golem.damageTintTimer, -1);
        EXPECT_EQ(scene.advance.speed, 100.0f);
        ASSERT_EQ(scene.effects.size(), 1u);
        // A punch uses the unit's own hit radius: 192 for this mountain of scale 3, where walking
        // into it would give 300.
        ExpectExplosion(*scene.effects[0], u, u.hit.radius);
        EXPECT_TRUE(TakeSoundNames().empty());  // the explosion sounds when the effect shows
    }
}

TEST_F(Combat, FistTakesEveryUnitItReachesInListOrder) {
    SetFist(1, kFistCenterX, kFistCenterY);
    Unit& soldier = Place(UnitType::Soldier, kFistCenterX + 10, kFistCenterY);
    Unit& castle = Place(UnitType::Castle, kFistCenterX - 10, kFistCenterY);
    // 200 pixels from the fist's centre, out of its reach, so it has to stay Active.
    Unit& far = Place(UnitType::Fortress, kFistCenterX + 200, kFistCenterY);
    kit::SeedRandom(0);
    // Two units are hit, so two draws are read ahead, in the order they will be used.
    const int first = kit::RandomUpTo(120);
    const int second = kit::RandomUpTo(120);
    kit::SeedRandom(0);
    ResolveCombat(scene);
    // Objects before troops: the castle draws first.
    EXPECT_EQ(castle.heading, KnockHeading(castle.hit, scene.golem.arms[1].fistHit, first));
    EXPECT_EQ(soldier.heading, KnockHeading(soldier.hit, scene.golem.arms[1].fistHit, second));
    EXPECT_EQ(far.state, UnitState::Active);
    ASSERT_EQ(scene.effects.size(), 2u);
    // The effects follow the same order as the draws: castle first with radius 37, then the
    // soldier with 5.
    EXPECT_EQ(scene.effects[0]->maxRadius, 37);
    EXPECT_EQ(scene.effects[1]->maxRadius, 5);
}

TEST_F(Combat, UnitInBothFistsIsTakenByTheFrontArm) {
    // Both fists are 20 pixels from the unit and overlap it, so the order of the arms alone
    // decides.
    SetFist(0, kFistCenterX - 20, kFistCenterY);
    SetFist(1, kFistCenterX + 20, kFistCenterY);
    Unit& u = Place(UnitType::BombSoldier, kFistCenterX, kFistCenterY);
    kit::SeedRandom(0);
    const int draw = kit::RandomUpTo(120);
    kit::SeedRandom(0);
    ResolveCombat(scene);
    EXPECT_EQ(u.heading, KnockHeading(u.hit, scene.golem.arms[0].fistHit, draw));
    EXPECT_EQ(scene.effects.size(), 1u);
    // One turn drawn, not two.
    const int next = kit::RandomUpTo(120);
    // Replays the seed and skips one draw. The following number equals next if combat drew once; a
    // second draw would have moved the sequence on.
    kit::SeedRandom(0);
    kit::RandomUpTo(120);
    EXPECT_EQ(next, kit::RandomUpTo(120));
}

TEST_F(Combat, UnitAFistTookIsNotHitByTheBody) {
    // The fist lies right on the body, so both units touch both circles. The fist clears their
    // solid flag first, and that keeps the body from hitting them again.
    SetFist(0, kGolemCenterX, kGolemCenterY);
    scene.advance.speed = 300.0f;
    Unit& bomb = Place(UnitType::BombSoldier, kGolemCenterX, kGolemCenterY);
    Unit& mountain = Place(UnitType::Mountain, kGolemCenterX + 30, kGolemCenterY, 1.0f);
    ResolveCombat(scene);
    EXPECT_EQ(bomb.state, UnitState::Flying);
    EXPECT_EQ(mountain.state, UnitState::Flying);
    EXPECT_EQ(scene.golem.hp, 5000);  // +150 for the mountain, capped; no bomb, no walk-in
    // Walking into the bomb soldier would have taken 10 off the speed, the mountain another 250.
    EXPECT_EQ(scene.advance.speed, 300.0f);
    EXPECT_EQ(scene.effects.size(), 2u);
    EXPECT_EQ(scene.golem.damageTintTimer, -1);
    EXPECT_EQ(scene.golem.repairTintTimer, 10);
}

TEST_F(Combat, ResolvedFistsNeedToBeSolid) {
    SetFist(0, kFistCenterX, kFistCenterY);
    // Has to follow SetFist, which makes the fist solid.
    scene.golem.arms[0].fistHit.solid = false;
    Unit& u = Place(UnitType::Soldier, kFistCenterX, kFistCenterY);
    ResolveCombat(scene);
    EXPECT_EQ(u.state, UnitState::Active);
    EXPECT_TRUE(scene.effects.empty());
}

TEST_F(Combat, CollectHitsTakesSolidObjectsThenTroops) {
    HitCircle probe;
    // In hundredths of a pixel, so this is pixel 100.
    probe.posX = 10000;
    probe.posY = 10000;
    probe.radius = 50;
    probe.solid = true;
    Unit& troop = Place(UnitType::Soldier, 100, 100);
    Unit& object = Place(UnitType::Fortress, 110, 100);
    Unit& flying = Place(UnitType::Castle, 100, 110);
    // Within reach of the probe, but left out of the result because it is not solid.
    flying.hit.solid = false;
    Place(UnitType::Fortress, 300, 300);
    const std::vector<Unit*> hits = CollectHits(scene.field, probe);
    // The soldier was placed first, yet the fortress leads: objects are collected before troops.
    // The pointers refer to the units in the field itself.
    EXPECT_EQ(hits, (std::vector<Unit*>{&object, &troop}));
    probe.solid = false;
    EXPECT_TRUE(CollectHits(scene.field, probe).empty());
}

TEST_F(Combat, PunchThroughThePlayFrameRepairsOnAMountain) {
    scene.golem.hp = 3000;
    Unit& mountain = Place(UnitType::Mountain, 300, 300, 1.0f);
    kit::ScriptSetMouse(300, 300);
    NextFrame(input, pacing, 2);
    UpdatePlayUnits(scene, input);
    NextFrame(input, pacing, 2);
    UpdatePlayUnits(scene, input);
    NextFrame(input, pacing, 0);
    int frames = 0;
    // Gives the fist up to 10 frames to arrive; if it never does, the check after the loop fails
    // and the test does not hang.
    while (mountain.state == UnitState::Active && frames < 10) {
        // The first pass uses the release read just above. Reading another frame here before
        // updating would lose it.
        if (frames > 0) NextFrame(input, pacing, 0);
        UpdatePlayUnits(scene, input);
        ++frames;
    }
    EXPECT_EQ(mountain.state, UnitState::Flying);
    // The loop ends on the very frame the fist lands, so the timer still holds its full 60.
    EXPECT_EQ(mountain.timer, 60);
    // Comes to 3049: the mountain's 150 is added after 101 HP have gone during the punch.
    EXPECT_EQ(scene.golem.hp, 3000 - 1 - 100 + 150);
    EXPECT_EQ(scene.golem.repairTintTimer, 10);
}

}  // namespace
