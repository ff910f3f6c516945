// Battle phases: the start sequence, the end of play, game over with the best score, the result
// screen and the fade, frame by frame with their sounds and music.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include "battle/battle_phases.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "tests/support/battle_test_support.h"
#include "units/effects.h"

namespace {

constexpr const char* kBattleMusic = "sound/01_bgm_game.mp3";
constexpr const char* kGameOverMusic = "sound/02_bgm_game_over.mp3";

class PhasesTest : public BattleKitTest {
protected:
    void TearDown() override {
        DestroyBattleScene(scene_);
        BattleKitTest::TearDown();
    }
    void Load() {
        LoadBattleScene(scene_);
        kit::ScriptTakeSounds();
    }
    // The sounds of one frame, as short file names ("04_se_explosion.wav").
    static std::vector<std::string> ShortNames(const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (const std::string& name : names) {
            out.push_back(std::filesystem::path(name).filename().string());
        }
        return out;
    }
    BattleWorkDir dir_;
    BattleScene scene_;
};

TEST_F(PhasesTest, StartSequenceTakes217FramesWithItsMusicSoundsAndGolemWalk) {
    Load();
    std::vector<std::pair<int, std::string>> sounds;
    int musicFrame = -1;
    for (int frame = 1; frame <= 217; ++frame) {
        ASSERT_EQ(scene_.sequence.phase, BattlePhase::Start) << "frame " << frame;
        RunBattleFrame(scene_);
        for (const std::string& name : ShortNames(kit::ScriptTakeSounds())) sounds.emplace_back(frame, name);
        if (musicFrame < 0 && SoundIs(kit::ScriptCurrentMusic(), kBattleMusic)) musicFrame = frame;
        if (frame == 1) { EXPECT_EQ(scene_.sequence.fadeAlpha, 255); }
        if (frame == 2) { EXPECT_EQ(scene_.sequence.fadeAlpha, 250); }
        if (frame == 53) {
            EXPECT_EQ(scene_.sequence.fadeAlpha, 0);
            EXPECT_EQ(scene_.golem.hit.posX, -25400) << "the walk starts in the next frame";
        }
        if (frame == 54) {
            EXPECT_EQ(scene_.golem.hit.posX, -25000);
            EXPECT_EQ(scene_.golem.hit.posY, 49600);
        }
        if (frame == 116) { EXPECT_TRUE(scene_.sequence.startBand.visible); }
        if (frame == 129) {
            EXPECT_EQ(scene_.sequence.startBand.alpha, 255);
            EXPECT_TRUE(scene_.sequence.goAheadLogo.visible);
        }
        if (frame == 160) { EXPECT_EQ(scene_.sequence.goAheadLogo.x, 120); }
    }
    EXPECT_EQ(scene_.sequence.phase, BattlePhase::Play);
    EXPECT_EQ(musicFrame, 53);
    const std::vector<std::pair<int, std::string>> expected = {
        {160, "00_se_game_start1.wav"}, {201, "01_se_game_start2.wav"}};
    EXPECT_EQ(sounds, expected);

    // The golem walked 164 pixels right and up; the HUD slid 320 pixels in.
    EXPECT_EQ(scene_.golem.hit.posX, -9000);
    EXPECT_EQ(scene_.golem.hit.posY, 33600);
    EXPECT_EQ(scene_.hud.hpGaugeBack.x, 332);
    EXPECT_EQ(scene_.hud.hpGauge.x, 332);
    EXPECT_EQ(scene_.hud.hpCover.x, 348);
    EXPECT_EQ(scene_.hud.speedNeedle.x, 601);
    EXPECT_EQ(scene_.hud.distanceDigit.x, 365);
    EXPECT_EQ(scene_.hud.distanceSign.x, 525);
    EXPECT_TRUE(scene_.hud.cursorVisible);
    EXPECT_FALSE(scene_.sequence.startBand.visible);
    EXPECT_FALSE(scene_.sequence.goAheadLogo.visible);
}

TEST_F(PhasesTest, PlayEndsAfterTheFrameInWhichHpIsZeroOrBelow) {
    const struct { int hp; BattlePhase phase; } cases[] = {
        {1, BattlePhase::Play}, {0, BattlePhase::GameOver}, {-40, BattlePhase::GameOver}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hp);
        BattleScene scene;
        LoadBattleScene(scene);
        scene.sequence.phase = BattlePhase::Play;
        scene.golem.hp = c.hp;
        RunBattleFrame(scene);
        EXPECT_EQ(scene.sequence.phase, c.phase);
        EXPECT_EQ(scene.sequence.step, BattleStep::Explode);
        DestroyBattleScene(scene);
    }
}

TEST_F(PhasesTest, GameOverSequenceTakes235FramesWithExplosionsFlashAndResult) {
    Load();
    ASSERT_EQ(RunUntilPhaseChanges(scene_, 300), 217);
    ASSERT_TRUE(SoundIs(kit::ScriptCurrentMusic(), kBattleMusic));
    kit::ScriptTakeSounds();
    scene_.golem.hp = 0;
    RunBattleFrame(scene_);  // the last play frame
    ASSERT_EQ(scene_.sequence.phase, BattlePhase::GameOver);
    kit::ScriptTakeSounds();

    std::vector<std::pair<int, std::string>> sounds;
    int musicFrame = -1;
    for (int frame = 1; frame <= 235; ++frame) {
        ASSERT_EQ(scene_.sequence.phase, BattlePhase::GameOver) << "frame " << frame;
        RunBattleFrame(scene_);
        for (const std::string& name : ShortNames(kit::ScriptTakeSounds())) sounds.emplace_back(frame, name);
        const std::string music = kit::ScriptCurrentMusic();
        if (frame < 173) { EXPECT_EQ(music, "") << "frame " << frame; }
        if (musicFrame < 0 && SoundIs(music, kGameOverMusic)) musicFrame = frame;
        if (frame == 1) {
            // Centred on the body circle (97, 448), 75 pixels off diagonally.
            ASSERT_EQ(scene_.effects.size(), 4u);
            EXPECT_EQ(scene_.effects[0]->x, 22);
            EXPECT_EQ(scene_.effects[0]->y, 373);
            EXPECT_EQ(scene_.effects[1]->x, 172);
            EXPECT_EQ(scene_.effects[1]->y, 523);
        }
        if (frame == 52) {
            EXPECT_EQ(scene_.effects.back()->maxRadius, 800);
            EXPECT_EQ(scene_.effects.back()->x, 97);
        }
        if (frame == 173) { EXPECT_EQ(scene_.sequence.flashAlpha, 1); }
        if (frame == 174) { EXPECT_EQ(scene_.sequence.flashAlpha, 255); }
    }
    EXPECT_EQ(scene_.sequence.phase, BattlePhase::Result);
    EXPECT_EQ(musicFrame, 173);
    const std::string boom = "04_se_explosion.wav";
    const std::vector<std::pair<int, std::string>> expected = {
        {1, boom}, {1, boom}, {16, boom}, {31, boom}, {46, boom}, {52, boom},
        {235, "06_se_game_over.wav"}};
    EXPECT_EQ(sounds, expected);

    EXPECT_EQ(scene_.sequence.frameTop.y, -59);
    EXPECT_EQ(scene_.sequence.frameBottom.y, 375);
    EXPECT_EQ(scene_.sequence.gameOverLogo.x, 110);
    EXPECT_EQ(scene_.sequence.newRecordMark.x, 129);
    EXPECT_EQ(scene_.sequence.resultDigit.x, 144);
    EXPECT_EQ(scene_.sequence.resultSign.x, 464);
    EXPECT_TRUE(scene_.sequence.gameOverLogo.visible);
    EXPECT_TRUE(scene_.sequence.resultDigit.visible);
    EXPECT_TRUE(scene_.sequence.resultSign.visible);
}

// The best score is written only for a strictly greater distance, and only once.
TEST_F(PhasesTest, NewRecordIsMarkedAndWrittenOnceOnlyWhenStrictlyGreater) {
    constexpr std::uint32_t kBest = 500000;
    constexpr std::int64_t kUntouched = 7;
    const struct { const char* name; std::uint32_t distance; bool writable; bool mark; std::int64_t file; } cases[] = {
        {"equal", kBest, true, false, kUntouched},
        {"lower", kBest - 1, true, false, kUntouched},
        {"greater", kBest + 1, true, true, kBest + 1},
        {"greater, write fails", 4294967295u, false, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteScoreFileValue(kBest);
        BattleScene scene;
        LoadBattleScene(scene);
        EXPECT_EQ(scene.sequence.bestScore, kBest);
        WriteScoreFileValue(static_cast<std::uint32_t>(kUntouched));  // shows whether a write happens
        if (!c.writable) std::filesystem::remove_all("Data");
        scene.advance.distance = c.distance;
        scene.sequence.phase = BattlePhase::GameOver;
        scene.sequence.step = BattleStep::Explode;
        EXPECT_EQ(RunUntilPhaseChanges(scene, 300), 235);
        EXPECT_EQ(scene.sequence.newRecordMark.visible, c.mark);
        EXPECT_EQ(ReadScoreFileValue(), c.file);
        EXPECT_EQ(scene.sequence.bestScore, kBest);

        // Nothing more is written while the result waits and the screen fades.
        if (c.writable) WriteScoreFileValue(9);
        for (int i = 0; i < 20; ++i) RunBattleFrame(scene);
        InputState click;
        click.mouseLeft = 1;
        RunBattleFrame(scene, click);
        EXPECT_EQ(RunUntilPhaseChanges(scene, 100), 61);
        EXPECT_EQ(ReadScoreFileValue(), c.writable ? 9 : -1);
        if (!c.writable) {
            EXPECT_FALSE(std::filesystem::exists("Data")) << "the game never creates the folder";
        }
        DestroyBattleScene(scene);
        std::filesystem::create_directory("Data");
    }
}

TEST_F(PhasesTest, ResultWaitsForAFreshLeftClickThenFadesFor61Frames) {
    Load();
    kit::PlayMusic(kGameOverMusic, kit::PlayType::Loop);
    scene_.sequence.phase = BattlePhase::Result;

    InputState held;  // held since play: not a press
    held.mouseLeft = 1;
    held.mouseLeftPrev = 1;
    InputState right;
    right.mouseRight = 2;
    for (int i = 0; i < 5; ++i) {
        RunBattleFrame(scene_, held);
        RunBattleFrame(scene_, right);
    }
    EXPECT_EQ(scene_.sequence.phase, BattlePhase::Result);
    EXPECT_TRUE(kit::ScriptTakeSounds().empty());

    InputState press;
    press.mouseLeft = 1;
    RunBattleFrame(scene_, press);
    EXPECT_EQ(scene_.sequence.phase, BattlePhase::FadeOut);
    EXPECT_EQ(scene_.sequence.fadeAlpha, 1);
    EXPECT_EQ(ShortNames(kit::ScriptTakeSounds()), std::vector<std::string>{"07_se_crick.wav"});

    for (int frame = 1; frame <= 61; ++frame) {
        RunBattleFrame(scene_, held);
        const bool last = frame == 61;
        ASSERT_EQ(scene_.sequence.phase, last ? BattlePhase::Done : BattlePhase::FadeOut) << "frame " << frame;
        EXPECT_EQ(kit::ScriptCurrentMusic().empty(), last) << "frame " << frame;
    }
    EXPECT_EQ(scene_.sequence.fadeAlpha, 489);
    RunBattleFrame(scene_, press);
    EXPECT_EQ(scene_.sequence.phase, BattlePhase::Done) << "Done runs no phase update";
}

TEST_F(PhasesTest, RemoveGoneUnitsDropsGoneAndFallenUnitsKeepingOrder) {
    auto add = [](UnitList& list, int tag, UnitState state, std::int32_t posY) {
        auto unit = std::make_unique<Unit>();
        unit->hit.posX = tag;
        unit->state = state;
        unit->hit.posY = posY;
        list.push_back(std::move(unit));
    };
    add(scene_.field.objects, 1, UnitState::Active, 0);
    add(scene_.field.objects, 2, UnitState::Gone, 0);
    add(scene_.field.objects, 3, UnitState::Active, 48000);  // still on the last row
    add(scene_.field.objects, 4, UnitState::Flying, 48001);
    add(scene_.field.objects, 5, UnitState::Flying, -90000);
    add(scene_.field.troops, 6, UnitState::Gone, 100);
    add(scene_.field.troops, 7, UnitState::Active, 100);
    RemoveGoneUnits(scene_.field);
    auto tags = [](const UnitList& list) {
        std::vector<int> out;
        for (const auto& unit : list) out.push_back(unit->hit.posX);
        return out;
    };
    EXPECT_EQ(tags(scene_.field.objects), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(tags(scene_.field.troops), (std::vector<int>{7}));
}

}  // namespace
