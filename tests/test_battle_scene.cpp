// Battle scene loading and destruction: the start state, shared pictures, the best score, and
// destroying a scene in the middle of play with units and effects alive.
#include <gtest/gtest.h>
#include "battle/battle_phases.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "tests/support/battle_test_support.h"
#include "units/effects.h"

namespace {

class SceneTest : public BattleKitTest {
protected:
    BattleWorkDir dir_;
};

TEST_F(SceneTest, CreationHoldsTheDefaults) {
    const BattleScene scene;
    EXPECT_EQ(scene.golem.sprite.alpha, 255);
    EXPECT_EQ(scene.golem.sprite.scale, 1.0f);
    EXPECT_TRUE(scene.arms[1].parts[2].visible);
    EXPECT_EQ(scene.hp, 0);
    EXPECT_EQ(scene.phase, BattlePhase::Start);
    EXPECT_TRUE(scene.objects.empty());
    EXPECT_TRUE(scene.effects.empty());
}

TEST_F(SceneTest, LoadingPutsTheGolemBelowTheScreenAndTheHudToTheRight) {
    BattleScene scene;
    LoadBattleScene(scene);
    // Every picture and sound of the battle is there.
    for (int handle : {scene.golem.sprite.image, scene.arms[0].parts[0].image, scene.cursors[1].image,
                       scene.hpGaugeBack.image, scene.numberTiles[0], scene.numberTiles[10],
                       scene.groundImage, scene.itemImage, scene.soldierImages[1],
                       scene.bombSoldierImages[0], scene.frameTop.image, scene.newRecordMark.image,
                       scene.startSound1, scene.explosionSound, scene.repairSound}) {
        EXPECT_GT(handle, 0);
    }
    EXPECT_EQ(scene.golem.hit.posX / 100, -254);
    EXPECT_EQ(scene.golem.hit.posY / 100, 500);
    EXPECT_EQ(scene.golem.hit.radius, 82);
    EXPECT_EQ(scene.golem.hit.centerX, 187.0f);
    EXPECT_EQ(scene.golem.hit.centerY, 112.0f);
    EXPECT_TRUE(scene.golem.hit.solid);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scene.arms[0].parts[i].image, scene.arms[1].parts[i].image);
        EXPECT_EQ(scene.arms[1].parts[i].scale, 1.5f);
    }
    EXPECT_EQ(scene.arms[0].pose.x2, 7000);
    EXPECT_EQ(scene.arms[1].pose.y2, -6000);
    EXPECT_EQ(scene.arms[0].fistScaleMax, 3.0f);
    EXPECT_TRUE(scene.arms[1].ready);
    EXPECT_EQ(scene.frameTop.image, scene.frameBottom.image);
    EXPECT_EQ(scene.distanceSign.image, scene.numberTiles[10]);
    EXPECT_EQ(scene.resultSign.image, scene.numberTiles[10]);
    EXPECT_NE(scene.numberTiles[0], scene.numberTiles[1]);
    EXPECT_NE(scene.soldierImages[0], scene.soldierImages[1]);
    EXPECT_EQ(scene.hpGaugeBack.x, 652);
    EXPECT_EQ(scene.speedNeedle.x, 921);
    EXPECT_FALSE(scene.cursorVisible);
    EXPECT_FALSE(scene.startBand.visible);
    EXPECT_EQ(scene.startBand.alpha, 0);
    EXPECT_FALSE(scene.newRecordMark.visible);
    EXPECT_EQ(scene.hp, 5000);
    EXPECT_EQ(scene.maxSpeed, 500);
    EXPECT_EQ(scene.cruiseAccel, 0.5f);
    EXPECT_EQ(scene.reachLimit, 250u);
    EXPECT_EQ(kit::ScriptCurrentMusic(), "") << "the start sequence starts the music";
    // No score file: the default best, written for next time.
    EXPECT_EQ(scene.bestScore, 3000000u);
    EXPECT_EQ(ReadScoreFileValue(), 3000000);
    DestroyBattleScene(scene);
}

TEST_F(SceneTest, MissingFilesLeaveInvalidHandlesAndTheGameRuns) {
    BattleWorkDir empty(false);
    BattleScene scene;
    LoadBattleScene(scene);
    EXPECT_EQ(scene.golem.sprite.image, -1);
    EXPECT_EQ(scene.numberTiles[10], -1);
    EXPECT_EQ(scene.explosionSound, -1);
    for (int frame = 0; frame < 300; ++frame) RunBattleFrame(scene);
    EXPECT_EQ(scene.phase, BattlePhase::Play);
    DestroyBattleScene(scene);
}

// Escape during play: the scene goes with units and effects alive. Run under valgrind or ASan.
TEST_F(SceneTest, DestroyingMidPlayLeavesNothingBehind) {
    auto scene = std::make_unique<BattleScene>();
    LoadBattleScene(*scene);
    scene->phase = BattlePhase::Play;
    for (int frame = 0; frame < 120; ++frame) RunBattleFrame(*scene);
    for (int i = 0; i < 5; ++i) {
        scene->objects.push_back(std::make_unique<Unit>());
        scene->troops.push_back(std::make_unique<Unit>());
        scene->objects.back()->state = UnitState::Active;
        scene->troops.back()->state = UnitState::Flying;
        SpawnEffect(scene->effects, i * 10, 100, 100, 50, 10, scene->explosionSound, 200);
    }
    RunBattleFrame(*scene);
    ASSERT_FALSE(scene->objects.empty());
    ASSERT_FALSE(scene->effects.empty());
    DestroyBattleScene(*scene);
    EXPECT_TRUE(scene->objects.empty());
    EXPECT_TRUE(scene->troops.empty());
    EXPECT_TRUE(scene->effects.empty());
    EXPECT_EQ(scene->objects.capacity(), 0u);
    EXPECT_EQ(scene->effects.capacity(), 0u);
    scene.reset();
}

}  // namespace
