// Battle drawing: the layers in order, the HUD and result layouts, digits, needle, ground,
// HP cover, shake, fade and the golem tint, read from the scripted kit's record of draw calls.
#include <cstdint>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "battle/battle_draw.h"
#include "battle/battle_phases.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "tests/support/battle_test_support.h"
#include "units/effects.h"

namespace {

// Distinct stand-in handles, so each call shows which picture it drew.
enum Handle : int {
    kGolem = 101, kUpper, kLower, kFist, kCursor1, kCursor2, kGauge, kGaugeBack, kGround,
    kMountain, kFortress, kCastle, kItem, kSoldier, kBombSoldier, kGoAhead, kGameOver, kFrame,
    kNewRecord, kDigit0 = 200, kSign = 210
};

class DrawTest : public BattleKitTest {
protected:
    bool RecordDrawCalls() const override { return true; }
    void SetUp() override {
        BattleKitTest::SetUp();
        LoadBattleScene(scene_);
        scene_.golem.sprite.image = kGolem;
        for (GolemArm& arm : scene_.golem.arms) {
            arm.parts[0].image = kUpper;
            arm.parts[1].image = kLower;
            arm.parts[2].image = kFist;
        }
        scene_.hud.cursors[0].image = kCursor1;
        scene_.hud.cursors[1].image = kCursor2;
        scene_.hud.hpGauge.image = kGauge;
        scene_.hud.hpGaugeBack.image = kGaugeBack;
        for (int i = 0; i < 11; ++i) scene_.pictures.numberTiles[i] = kDigit0 + i;
        scene_.hud.distanceSign.image = kSign;
        scene_.sequence.resultSign.image = kSign;
        scene_.pictures.groundImage = kGround;
        scene_.pictures.mountainImage = kMountain;
        scene_.sequence.goAheadLogo.image = kGoAhead;
        scene_.sequence.gameOverLogo.image = kGameOver;
        scene_.sequence.frameTop.image = kFrame;
        scene_.sequence.frameBottom.image = kFrame;
        scene_.sequence.newRecordMark.image = kNewRecord;
    }
    void TearDown() override {
        DestroyBattleScene(scene_);
        BattleKitTest::TearDown();
    }
    // The HUD where the start sequence leaves it.
    void SlideHudIn() {
        for (Sprite* s : {&scene_.hud.hpGaugeBack, &scene_.hud.hpGauge, &scene_.hud.hpCover, &scene_.hud.speedNeedle,
                          &scene_.hud.distanceDigit, &scene_.hud.distanceSign}) {
            s->x -= 320;
        }
    }
    std::vector<kit::DrawCall> Draw() {
        kit::StartPass();
        DrawBattleScene(scene_);
        return kit::ScriptDrawCalls();
    }
    void AddUnit(UnitList& list, UnitType type, int image, std::int32_t posX, std::int32_t posY) {
        auto unit = std::make_unique<Unit>();
        unit->type = type;
        unit->sprite.image = image;
        unit->hit.posX = posX;
        unit->hit.posY = posY;
        list.push_back(std::move(unit));
    }
    BattleWorkDir dir_{false};
    BattleScene scene_;
};

struct Rect {
    int x1, y1, x2, y2;
    bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2 << ")";
}
Rect RectOf(const kit::DrawCall& c) { return {c.x, c.y, c.x2, c.y2}; }

// Stretched calls of one picture, or of the number tiles at one digit width.
std::vector<kit::DrawCall> Stretched(const std::vector<kit::DrawCall>& calls, int image) {
    std::vector<kit::DrawCall> out;
    for (const kit::DrawCall& c : calls) {
        if (c.op == kit::DrawOp::Stretched && c.image == image) out.push_back(c);
    }
    return out;
}
std::vector<kit::DrawCall> Digits(const std::vector<kit::DrawCall>& calls, int width) {
    std::vector<kit::DrawCall> out;
    for (const kit::DrawCall& c : calls) {
        if (c.op == kit::DrawOp::Stretched && c.image >= kDigit0 && c.image < kSign && c.x2 - c.x == width) {
            out.push_back(c);
        }
    }
    return out;
}
std::vector<kit::DrawCall> OfOp(const std::vector<kit::DrawCall>& calls, kit::DrawOp op) {
    std::vector<kit::DrawCall> out;
    for (const kit::DrawCall& c : calls) {
        if (c.op == op) out.push_back(c);
    }
    return out;
}

TEST_F(DrawTest, LayersComeInTheirOrder) {
    SlideHudIn();
    scene_.golem.hit.posX = -9000;
    scene_.golem.hit.posY = 33600;
    scene_.golem.sprite.green = 0;
    AddUnit(scene_.field.objects, UnitType::Mountain, kMountain, 12345, 6789);
    AddUnit(scene_.field.objects, UnitType::RepairItem, kItem, 0, 0);
    AddUnit(scene_.field.troops, UnitType::Soldier, kSoldier, -150, 10000);
    SpawnEffect(scene_.effects, 0, 50, 60, 10, 10, -1, 200);
    UpdateEffects(scene_.effects);
    scene_.hud.cursorVisible = true;
    scene_.hud.cursorAngles[0] = 90;
    scene_.sequence.startBand.visible = true;
    scene_.sequence.startBand.scale = 20.0f;
    scene_.sequence.startBand.alpha = 120;
    scene_.sequence.goAheadLogo.visible = true;
    scene_.sequence.flashAlpha = 100;
    for (Sprite* s : {&scene_.sequence.frameTop, &scene_.sequence.frameBottom, &scene_.sequence.gameOverLogo, &scene_.sequence.resultDigit,
                      &scene_.sequence.resultSign, &scene_.sequence.newRecordMark}) {
        s->visible = true;
    }

    const std::vector<kit::DrawCall> calls = Draw();
    std::vector<std::pair<kit::DrawOp, int>> expected(1271, {kit::DrawOp::Image, kGround});
    const auto add = [&](kit::DrawOp op, int image, int times = 1) {
        for (int i = 0; i < times; ++i) expected.emplace_back(op, image);
    };
    const kit::DrawOp S = kit::DrawOp::Stretched;
    add(S, kMountain); add(S, kItem); add(S, kSoldier);
    add(S, kFist); add(S, kLower); add(S, kUpper);       // rear arm
    add(S, kGolem);
    add(S, kFist); add(S, kLower); add(S, kUpper);       // front arm
    add(S, kGaugeBack); add(kit::DrawOp::Box, 0); add(kit::DrawOp::Line, 0, 2); add(S, kGauge);
    add(S, kDigit0, 10); add(S, kSign);
    add(kit::DrawOp::Rotated, kCursor1); add(kit::DrawOp::Rotated, kCursor2);
    add(kit::DrawOp::Circle, 0);
    add(kit::DrawOp::Box, 0);                                  // start band
    add(S, kGoAhead);
    add(kit::DrawOp::Box, 0);                                  // flash
    add(S, kFrame, 2); add(S, kGameOver); add(S, kDigit0, 10); add(S, kSign); add(S, kNewRecord);
    add(kit::DrawOp::Box, 0);                                  // fade
    std::vector<std::pair<kit::DrawOp, int>> actual;
    for (const kit::DrawCall& c : calls) actual.emplace_back(c.op, c.image);
    ASSERT_EQ(actual, expected);

    // Units at their pixel positions with their type's base size.
    EXPECT_EQ(RectOf(calls[1271]), (Rect{123, 67, 238, 162}));
    EXPECT_EQ(RectOf(calls[1272]), (Rect{0, 0, 28, 28}));
    EXPECT_EQ(RectOf(calls[1273]), (Rect{-1, 100, 7, 110}));
    // Rear fist, golem and front upper arm, at scale 1.5 and no shake.
    EXPECT_EQ(RectOf(calls[1274]), (Rect{-60, 246, 30, 336}));
    EXPECT_EQ(RectOf(calls[1277]), (Rect{-90, 336, 240, 666}));
    EXPECT_EQ(calls[1277].green, 0) << "the golem carries its tint";
    EXPECT_EQ(calls[1277].blendParam, 255);
    EXPECT_EQ(RectOf(calls[1280]), (Rect{137, 399, 182, 444}));
    // Cursor: both pictures on the aim point with the first one's alpha.
    const std::vector<kit::DrawCall> rotated = OfOp(calls, kit::DrawOp::Rotated);
    EXPECT_EQ(rotated[0].x, 320);
    EXPECT_EQ(rotated[0].y, 240);
    EXPECT_NEAR(rotated[0].angle, 1.5707963, 1e-6);
    EXPECT_EQ(rotated[1].angle, 0.0);
    EXPECT_EQ(rotated[1].blendParam, 200);
    EXPECT_EQ(rotated[0].mirror, 0);
    // Effect, band and flash.
    const kit::DrawCall circle = OfOp(calls, kit::DrawOp::Circle)[0];
    EXPECT_EQ(RectOf(circle), (Rect{50, 60, 0, 0}));
    EXPECT_EQ(circle.blendParam, 200);
    EXPECT_EQ(circle.colour, kit::MakeColor(255, 255, 255));
    const std::vector<kit::DrawCall> boxes = OfOp(calls, kit::DrawOp::Box);
    EXPECT_EQ(RectOf(boxes[1]), (Rect{0, 250, kit::kScreenWidth, 210}));
    EXPECT_EQ(boxes[1].blendParam, 120);
    EXPECT_EQ(boxes[2].blendParam, 100);
    EXPECT_EQ(boxes[2].colour, kit::MakeColor(255, 255, 255));
    EXPECT_EQ(RectOf(boxes[3]), (Rect{0, 0, kit::kScreenWidth, kit::kScreenHeight}));
    EXPECT_EQ(boxes[3].colour, kit::MakeColor(0, 0, 0));
    // Nothing is left blending or tinted for whatever draws next.
    EXPECT_EQ(calls.back().red, 255);
}

TEST_F(DrawTest, HudAfterTheStartSequenceAndResultAfterGameOver) {
    for (int frame = 0; frame < 217; ++frame) RunBattleFrame(scene_);
    ASSERT_EQ(scene_.sequence.phase, BattlePhase::Play);
    std::vector<kit::DrawCall> calls = kit::ScriptDrawCalls();  // the drawing of the start's last frame
    EXPECT_EQ(RectOf(Stretched(calls, kGaugeBack).at(0)), (Rect{332, 356, 642, 480}));
    EXPECT_EQ(RectOf(Stretched(calls, kGauge).at(0)), (Rect{332, 356, 642, 480}));
    const std::vector<kit::DrawCall> boxes = OfOp(calls, kit::DrawOp::Box);
    EXPECT_EQ(RectOf(boxes.at(0)), (Rect{348, 430, 348, 465})) << "full HP: no cover";
    const std::vector<kit::DrawCall> lines = OfOp(calls, kit::DrawOp::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(RectOf(lines[0]), (Rect{601, 417, 576, 417}));
    EXPECT_EQ(RectOf(lines[1]), (Rect{601, 418, 576, 418}));
    std::vector<kit::DrawCall> digits = Digits(calls, 16);
    ASSERT_EQ(digits.size(), 10u);
    for (int k = 0; k < 10; ++k) { EXPECT_EQ(RectOf(digits[k]), (Rect{365 + 16 * k, 389, 381 + 16 * k, 415})); }
    EXPECT_EQ(RectOf(Stretched(calls, kSign).at(0)), (Rect{525, 389, 541, 415}));
    EXPECT_EQ(OfOp(calls, kit::DrawOp::Rotated).size(), 2u) << "the cursor shows from the start's end";

    scene_.advance.distance = 4294967295u;
    scene_.sequence.phase = BattlePhase::GameOver;
    scene_.sequence.step = BattleStep::Explode;
    for (int frame = 0; frame < 235; ++frame) RunBattleFrame(scene_);
    ASSERT_EQ(scene_.sequence.phase, BattlePhase::Result);
    calls = kit::ScriptDrawCalls();
    digits = Digits(calls, 32);
    ASSERT_EQ(digits.size(), 10u);
    for (int k = 0; k < 10; ++k) { EXPECT_EQ(RectOf(digits[k]), (Rect{144 + 32 * k, 300, 176 + 32 * k, 352})); }
    const std::vector<kit::DrawCall> signs = Stretched(calls, kSign);
    ASSERT_EQ(signs.size(), 2u);
    EXPECT_EQ(RectOf(signs[1]), (Rect{464, 300, 496, 352}));
    EXPECT_EQ(RectOf(Stretched(calls, kGameOver).at(0)), (Rect{110, 146, 534, 210}));
    EXPECT_EQ(RectOf(Stretched(calls, kNewRecord).at(0)), (Rect{129, 226, 513, 290}));
    const std::vector<kit::DrawCall> frames = Stretched(calls, kFrame);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(RectOf(frames[0]), (Rect{0, -59, 640, 85}));
    EXPECT_EQ(RectOf(frames[1]), (Rect{0, 375, 640, 519}));
}

TEST_F(DrawTest, TenDigitsWithLeadingZerosForHudAndResult) {
    SlideHudIn();
    scene_.sequence.resultDigit.visible = true;
    const struct { std::uint32_t distance; int digits[10]; } cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {199, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {123456789, {0, 0, 0, 1, 2, 3, 4, 5, 6, 7}},
        {4294967295u, {0, 0, 4, 2, 9, 4, 9, 6, 7, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        scene_.advance.distance = c.distance;
        const std::vector<kit::DrawCall> calls = Draw();
        for (int width : {16, 32}) {
            const std::vector<kit::DrawCall> digits = Digits(calls, width);
            ASSERT_EQ(digits.size(), 10u);
            for (int k = 0; k < 10; ++k) { EXPECT_EQ(digits[k].image, kDigit0 + c.digits[k]) << "digit " << k; }
        }
    }
}

TEST_F(DrawTest, NeedleTipsAtStandstillHalfThreeQuartersAndFullSpeed) {
    SlideHudIn();
    const struct { float speed; int dx, dy; } cases[] = {
        {0.0f, -25, 0}, {250.0f, 0, -25}, {375.0f, 18, -18}, {500.0f, 26, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        scene_.advance.speed = c.speed;
        const std::vector<kit::DrawCall> lines = OfOp(Draw(), kit::DrawOp::Line);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(RectOf(lines[0]), (Rect{601, 417, 601 + c.dx, 417 + c.dy}));
        EXPECT_EQ(RectOf(lines[1]), (Rect{601, 418, 601 + c.dx, 418 + c.dy}));
        EXPECT_EQ(lines[0].colour, kit::MakeColor(255, 255, 255));
    }
}

TEST_F(DrawTest, GroundShiftsWithTheDistance) {
    const struct { std::uint32_t distance; int offset; } cases[] = {
        {0, 0}, {99, 0}, {150, 1}, {1500, 15}, {1599, 15}, {1600, 0}, {4294967295u, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        scene_.advance.distance = c.distance;
        const std::vector<kit::DrawCall> tiles = OfOp(Draw(), kit::DrawOp::Image);
        EXPECT_EQ(scene_.advance.groundOffset, c.offset);
        ASSERT_EQ(tiles.size(), 1271u);
        EXPECT_EQ(RectOf(tiles.front()), (Rect{-c.offset, c.offset - 16, 0, 0}));
        EXPECT_EQ(RectOf(tiles[1]), (Rect{-c.offset, c.offset, 0, 0})) << "rows within a column";
        EXPECT_EQ(RectOf(tiles.back()), (Rect{640 - c.offset, 464 + c.offset, 0, 0}));
    }
}

TEST_F(DrawTest, HpCoverGrowsFromTheBarsLeftEnd) {
    SlideHudIn();
    const struct { int hp; int width; } cases[] = {{5000, 0}, {2500, 141}, {0, 282}, {-100, 287}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hp);
        scene_.golem.hp = c.hp;
        const kit::DrawCall cover = OfOp(Draw(), kit::DrawOp::Box).at(0);
        EXPECT_EQ(RectOf(cover), (Rect{348, 430, 348 + c.width, 465}));
        EXPECT_EQ(cover.colour, kit::MakeColor(0, 0, 0));
        EXPECT_EQ(cover.blendMode, 1);
        EXPECT_EQ(cover.blendParam, 255);
    }
}

// The shake's ranges, and that it always takes exactly two numbers, x first.
TEST_F(DrawTest, ShakeRangesFollowDamageAndSpeed) {
    const struct { int hp; float speed; int rangeX, rangeY; } cases[] = {
        {5000, 0.0f, 0, 0}, {5000, 500.0f, 0, 8}, {0, 0.0f, 6, 0}, {0, 500.0f, 70, 8},
        {2500, 250.0f, 19, 4},
        {5000, 325.0f, 0, 6},  // k just under 6 rounds up to 6.0 as a float
        {0, 325.0f, 48, 6},    // and b * k just under 48 likewise
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hp " << c.hp << " speed " << c.speed);
        scene_.golem.hp = c.hp;
        scene_.advance.speed = c.speed;
        std::vector<std::pair<int, int>> got, want;
        kit::SeedRandom(0);
        for (int i = 0; i < 40; ++i) {
            const Shake s = ComputeShake(scene_);
            got.emplace_back(s.x, s.y);
        }
        const int nextGot = kit::RandomUpTo(1000000);
        kit::SeedRandom(0);
        for (int i = 0; i < 40; ++i) {
            const int x = kit::RandomUpTo(c.rangeX) - c.rangeX / 2;
            want.emplace_back(x, kit::RandomUpTo(c.rangeY) - c.rangeY / 2);
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(nextGot, kit::RandomUpTo(1000000));

        // The drawing shakes the golem and its arms, not the stored position.
        scene_.golem.hit.posX = -9000;
        scene_.golem.hit.posY = 33600;
        kit::SeedRandom(7);
        const std::vector<kit::DrawCall> calls = Draw();
        kit::SeedRandom(7);
        const int sx = kit::RandomUpTo(c.rangeX) - c.rangeX / 2;
        const int sy = kit::RandomUpTo(c.rangeY) - c.rangeY / 2;
        const kit::DrawCall golem = Stretched(calls, kGolem).at(0);
        EXPECT_EQ(golem.x, -90 + sx);
        EXPECT_EQ(golem.y, 336 + sy);
        EXPECT_EQ(scene_.golem.sprite.x, -90);
        EXPECT_EQ(scene_.golem.arms[0].parts[0].x, 137 + sx);
        EXPECT_EQ(scene_.golem.arms[0].parts[0].y, 399 + sy);
    }
}

TEST_F(DrawTest, GolemTintRepairOverDamageOverDash) {
    const struct { bool dashing; int damage, repair; int r, g, b; } cases[] = {
        {false, -1, -1, 255, 255, 255}, {true, -1, -1, 255, 125, 125}, {true, 0, -1, 255, 0, 0},
        {true, 3, 0, 125, 255, 255}, {false, 0, 0, 125, 255, 255},  // the first frame of a battle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dashing << " " << c.damage << " " << c.repair);
        scene_.golem.dashing = c.dashing;
        scene_.golem.damageTintTimer = c.damage;
        scene_.golem.repairTintTimer = c.repair;
        UpdateGolemTint(scene_.golem);
        EXPECT_EQ(scene_.golem.damageTintTimer, c.damage - 1);
        EXPECT_EQ(scene_.golem.repairTintTimer, c.repair - 1);
        for (const Sprite* s : {&scene_.golem.sprite, &scene_.golem.arms[0].parts[2], &scene_.golem.arms[1].parts[0]}) {
            EXPECT_EQ(s->red, c.r);
            EXPECT_EQ(s->green, c.g);
            EXPECT_EQ(s->blue, c.b);
        }
    }
}

class FadePixelsTest : public DrawTest {
protected:
    bool DrawPixels() const override { return true; }
};

TEST_F(FadePixelsTest, FadeIsDrawnEveryFrameAndClampedByTheKit) {
    scene_.sequence.flashAlpha = 255;  // a white screen under the fade
    const struct { int fade; std::uint32_t rgb; } cases[] = {
        {-50, 0xFFFFFF}, {0, 0xFFFFFF}, {255, 0x000000}, {489, 0x000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fade);
        scene_.sequence.fadeAlpha = c.fade;
        const std::vector<kit::DrawCall> calls = Draw();
        EXPECT_EQ(kit::ScriptPixel(320, 240) & 0xFFFFFFu, c.rgb);
        EXPECT_EQ(kit::ScriptPixel(639, 0) & 0xFFFFFFu, c.rgb);
        EXPECT_EQ(calls.back().op, kit::DrawOp::Box);
    }
}

}  // namespace
