// Battle scene loading and destruction: the start state, shared pictures, the best score, and
// destroying a scene in the middle of play with units and effects alive.
#include <gtest/gtest.h>
#include "battle/battle_phases.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "tests/support/battle_test_support.h"
#include "units/effects.h"

namespace {

// Follows a battle scene from default construction through LoadBattleScene and RunBattleFrame to
// DestroyBattleScene. The tests build their own scene on top of the fixture's work directory, so
// nothing carries over from one to the next. Loading turns the bare defaults into the start state,
// with pictures and sounds as integer handles and a best score read or created on disk. Frames
// then move the phase from Start to Play, and destroying must empty the scene whatever is alive in
// it.
class SceneTest : public BattleKitTest {
protected:
    BattleWorkDir dir_;
};

TEST_F(SceneTest, CreationHoldsTheDefaults) {
    const BattleScene scene;
    EXPECT_EQ(scene.golem.sprite.alpha, 255);
    EXPECT_EQ(scene.golem.sprite.scale, 1.0f);
    EXPECT_TRUE(scene.golem.arms[1].parts[2].visible);
    EXPECT_EQ(scene.golem.hp, 0);
    EXPECT_EQ(scene.sequence.phase, BattlePhase::Start);
    EXPECT_TRUE(scene.field.objects.empty());
    EXPECT_TRUE(scene.effects.empty());
}

TEST_F(SceneTest, LoadingPutsTheGolemBelowTheScreenAndTheHudToTheRight) {
    BattleScene scene;
    LoadBattleScene(scene);
    // Every picture and sound of the battle is there.
    for (int handle : {scene.golem.sprite.image, scene.golem.arms[0].parts[0].image, scene.hud.cursors[1].image,
                       scene.hud.hpGaugeBack.image, scene.pictures.numberTiles[0], scene.pictures.numberTiles[10],
                       scene.pictures.groundImage, scene.pictures.itemImage, scene.pictures.soldierImages[1],
                       scene.pictures.bombSoldierImages[0], scene.sequence.frameTop.image, scene.sequence.newRecordMark.image,
                       scene.sounds.startSound1, scene.sounds.explosionSound, scene.sounds.repairSound}) {
        // A picture or sound that fails to load leaves -1, as the missing-files test shows; this
        // check rules out 0 as well.
        EXPECT_GT(handle, 0);
    }
    // Positions are kept in hundredths of a pixel, so dividing by 100 gives whole pixels. With the
    // centre offset, the golem's middle starts at (-254 + 187, 500 + 112) = (-67, 612).
    EXPECT_EQ(scene.golem.hit.posX / 100, -254);
    EXPECT_EQ(scene.golem.hit.posY / 100, 500);
    EXPECT_EQ(scene.golem.hit.radius, 82);
    EXPECT_EQ(scene.golem.hit.centerX, 187.0f);
    EXPECT_EQ(scene.golem.hit.centerY, 112.0f);
    EXPECT_TRUE(scene.golem.hit.solid);
    for (int i = 0; i < 3; ++i) {
        // Equal handles mean both arms use the same pictures, not copies loaded twice.
        EXPECT_EQ(scene.golem.arms[0].parts[i].image, scene.golem.arms[1].parts[i].image);
        EXPECT_EQ(scene.golem.arms[1].parts[i].scale, 1.5f);
    }
    EXPECT_EQ(scene.golem.arms[0].pose.x2, 7000);
    EXPECT_EQ(scene.golem.arms[1].pose.y2, -6000);
    EXPECT_EQ(scene.golem.arms[0].fistScaleMax, 3.0f);
    EXPECT_TRUE(scene.golem.arms[1].ready);
    EXPECT_EQ(scene.sequence.frameTop.image, scene.sequence.frameBottom.image);
    EXPECT_EQ(scene.hud.distanceSign.image, scene.pictures.numberTiles[10]);
    EXPECT_EQ(scene.sequence.resultSign.image, scene.pictures.numberTiles[10]);
    EXPECT_NE(scene.pictures.numberTiles[0], scene.pictures.numberTiles[1]);
    EXPECT_NE(scene.pictures.soldierImages[0], scene.pictures.soldierImages[1]);
    EXPECT_EQ(scene.hud.hpGaugeBack.x, 652);
    EXPECT_EQ(scene.hud.speedNeedle.x, 921);
    EXPECT_FALSE(scene.hud.cursorVisible);
    EXPECT_FALSE(scene.sequence.startBand.visible);
    EXPECT_EQ(scene.sequence.startBand.alpha, 0);
    EXPECT_FALSE(scene.sequence.newRecordMark.visible);
    EXPECT_EQ(scene.golem.hp, 5000);
    EXPECT_EQ(scene.advance.maxSpeed, 500);
    EXPECT_EQ(scene.advance.cruiseAccel, 0.5f);
    EXPECT_EQ(scene.golem.reachLimit, 250u);
    EXPECT_EQ(kit::ScriptCurrentMusic(), "") << "the start sequence starts the music";
    // No score file: the default best, written for next time.
    EXPECT_EQ(scene.sequence.bestScore, 3000000u);
    // Read before the scene is destroyed, so the file must have been written by loading and not by
    // the teardown.
    EXPECT_EQ(ReadScoreFileValue(), 3000000);
    DestroyBattleScene(scene);
}

TEST_F(SceneTest, MissingFilesLeaveInvalidHandlesAndTheGameRuns) {
    // Built after dir_ and destroyed before it, so the two directories nest.
    BattleWorkDir empty(false);
    BattleScene scene;
    LoadBattleScene(scene);
    EXPECT_EQ(scene.golem.sprite.image, -1);
    EXPECT_EQ(scene.pictures.numberTiles[10], -1);
    EXPECT_EQ(scene.sounds.explosionSound, -1);
    // The start sequence has to finish within these 300 frames even with invalid handles: the
    // phase may not wait for a picture or sound.
    for (int frame = 0; frame < 300; ++frame) RunBattleFrame(scene);
    EXPECT_EQ(scene.sequence.phase, BattlePhase::Play);
    DestroyBattleScene(scene);
}

// Escape during play: the scene goes with units and effects alive. Run under valgrind or ASan.
TEST_F(SceneTest, DestroyingMidPlayLeavesNothingBehind) {
    auto scene = std::make_unique<BattleScene>();
    LoadBattleScene(*scene);
    // Skips the start sequence, so the 120 frames begin in Play.
    scene->sequence.phase = BattlePhase::Play;
    for (int frame = 0; frame < 120; ++frame) RunBattleFrame(*scene);
    // Added just before the last frame so that both lists and the effects hold something at
    // destruction, whatever the earlier frames left.
    for (int i = 0; i < 5; ++i) {
        scene->field.objects.push_back(std::make_unique<Unit>());
        scene->field.troops.push_back(std::make_unique<Unit>());
        scene->field.objects.back()->state = UnitState::Active;
        scene->field.troops.back()->state = UnitState::Flying;
        SpawnEffect(scene->effects, i * 10, 100, 100, 50, 10, scene->sounds.explosionSound, 200);
    }
    RunBattleFrame(*scene);
    ASSERT_FALSE(scene->field.objects.empty());
    ASSERT_FALSE(scene->effects.empty());
    DestroyBattleScene(*scene);
    EXPECT_TRUE(scene->field.objects.empty());
    EXPECT_TRUE(scene->field.troops.empty());
    EXPECT_TRUE(scene->effects.empty());
    // clear() would empty a vector but keep its storage; a capacity of 0 demands that the memory
    // is given back too.
    EXPECT_EQ(scene->field.objects.capacity(), 0u);
    EXPECT_EQ(scene->effects.capacity(), 0u);
    // Runs the destructor inside the test, after DestroyBattleScene has already emptied the scene,
    // so a memory checker sees both steps.
    scene.reset();
}

}  // namespace
