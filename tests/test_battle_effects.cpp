// Explosion effects: the wait, the sound, the growth, the removal and the limit of 101.
#include <vector>
#include <gtest/gtest.h>
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "tests/support/battle_test_support.h"
#include "units/effects.h"

namespace {

constexpr const char* kExplosion = "sound/04_se_explosion.wav";

class EffectsTest : public BattleKitTest {
protected:
    void SetUp() override {
        BattleKitTest::SetUp();
        sound_ = kit::LoadSound(kExplosion, 3);
        ASSERT_NE(sound_, -1) << "the explosion sound should load from the game folder";
        kit::ScriptTakeSounds();
    }
    BattleWorkDir dir_;
    int sound_ = -1;
    EffectList effects_;
};

// What the first effect of the list looked like after one update.
struct Frame {
    bool present;
    bool visible;
    int radius;
    int sounds;
};

std::vector<Frame> RunOne(EffectList& effects, int updates) {
    std::vector<Frame> frames;
    for (int i = 0; i < updates; ++i) {
        UpdateEffects(effects);
        const int sounds = CountSound(kit::ScriptTakeSounds(), kExplosion);
        if (effects.empty()) {
            frames.push_back({false, false, -1, sounds});
        } else {
            frames.push_back({true, effects[0]->visible, effects[0]->radius, sounds});
        }
    }
    return frames;
}

TEST_F(EffectsTest, NoDelayShowsAndSoundsInTheSpawningFrameThenGrowsEvenly) {
    SpawnEffect(effects_, 0, 100, 200, 45, 10, sound_, 200);
    ASSERT_EQ(effects_.size(), 1u);
    EXPECT_FALSE(effects_[0]->visible);
    EXPECT_EQ(effects_[0]->alpha, 200);

    const std::vector<Frame> frames = RunOne(effects_, 12);
    const int radii[11] = {0, 4, 9, 13, 18, 22, 27, 31, 36, 40, 45};
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(frames[i].present);
        EXPECT_TRUE(frames[i].visible);
        EXPECT_EQ(frames[i].radius, radii[i]);
        EXPECT_EQ(frames[i].sounds, i == 0 ? 1 : 0);
    }
    EXPECT_FALSE(frames[11].present) << "deleted in update D + G + 2";
    EXPECT_EQ(frames[11].sounds, 0);
}

TEST_F(EffectsTest, DelayKeepsItInvisibleAndSilentUntilItRunsOut) {
    SpawnEffect(effects_, 15, 0, 0, 100, 25, sound_, 255);
    const std::vector<Frame> frames = RunOne(effects_, 16 + 25 + 1);
    for (int i = 0; i < 15; ++i) {
        EXPECT_FALSE(frames[i].visible) << "update " << i + 1;
        EXPECT_EQ(frames[i].sounds, 0) << "update " << i + 1;
    }
    EXPECT_TRUE(frames[15].visible);
    EXPECT_EQ(frames[15].radius, 0);
    EXPECT_EQ(frames[15].sounds, 1);
    EXPECT_EQ(frames[16 + 24].radius, 100);
    EXPECT_FALSE(frames[16 + 25].present);
}

TEST_F(EffectsTest, TheBigExplosionReachesFullSizeAndLives127Updates) {
    SpawnEffect(effects_, 0, 320, 240, 800, 125, sound_, 255);
    const std::vector<Frame> frames = RunOne(effects_, 127);
    EXPECT_EQ(frames[1].radius, 6);
    EXPECT_GE(frames[60].radius, 380);
    EXPECT_EQ(frames[125].radius, 800);
    EXPECT_FALSE(frames[126].present);
}

TEST_F(EffectsTest, HoldsAtMost101AndDropsTheRestSilently) {
    for (int i = 0; i < 100; ++i) SpawnEffect(effects_, 5, i, 0, 10, 10, sound_, 255);
    SpawnEffect(effects_, 5, 100, 0, 10, 10, sound_, 255);
    ASSERT_EQ(effects_.size(), 101u) << "the 101st still fits";

    SpawnEffect(effects_, 0, 999, 0, 10, 10, sound_, 255);
    ASSERT_EQ(effects_.size(), 101u);
    EXPECT_EQ(effects_.back()->x, 100);

    UpdateEffects(effects_);
    EXPECT_TRUE(kit::ScriptTakeSounds().empty()) << "a dropped explosion never sounds";
}

TEST_F(EffectsTest, RemovalKeepsTheOrderOfTheOthers) {
    SpawnEffect(effects_, 0, 1, 0, 10, 20, sound_, 255);
    SpawnEffect(effects_, 0, 2, 0, 10, 1, sound_, 255);  // gone after three updates
    SpawnEffect(effects_, 3, 3, 0, 10, 20, sound_, 255);
    for (int i = 0; i < 3; ++i) UpdateEffects(effects_);
    ASSERT_EQ(effects_.size(), 2u);
    EXPECT_EQ(effects_[0]->x, 1);
    EXPECT_EQ(effects_[1]->x, 3);
}

TEST_F(EffectsTest, AMissingSoundStillGrowsAndVanishes) {
    SpawnEffect(effects_, 0, 0, 0, 10, 2, -1, 255);
    const std::vector<Frame> frames = RunOne(effects_, 4);
    EXPECT_EQ(frames[0].sounds, 0);
    EXPECT_EQ(frames[2].radius, 10);
    EXPECT_FALSE(frames[3].present);
}

// No growth time must not divide by zero: it flashes for one frame and is gone.
TEST_F(EffectsTest, ZeroGrowthShowsOnceThenGoes) {
    SpawnEffect(effects_, 0, 0, 0, 30, 0, sound_, 255);
    const std::vector<Frame> frames = RunOne(effects_, 2);
    EXPECT_TRUE(frames[0].visible);
    EXPECT_EQ(frames[0].sounds, 1);
    EXPECT_FALSE(frames[1].present);
}

}  // namespace
