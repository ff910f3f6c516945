// The title's loading and states: intro timing and skip, menu areas, manual pages, leaving.
#include <gtest/gtest.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "records/input_state.h"
#include "tests/support/kit_test_files.h"
#include "tests/support/temp_dir.h"
#include "title/title_scene.h"
#include "title/title_update.h"

namespace {
// Steps the title through its states by calling the update function of each state directly, one
// call per frame, with button states made by hand. The fixture loads a scene in a folder without
// pictures, and the scripted kit supplies the pointer and reports the sounds and music started.
// The tests pin exact frame counts and area edges, so a change of speed or layout shows up as a
// shifted number. Taking the sounds empties the kit's list, so each check hears only what came
// after the last one.
const std::string kClick = "sound/07_se_crick.wav";
const std::string kMusic = "sound/00_bgm_title.mp3";

// A click is a button that is down now and was up the frame before; the same button with both
// values set is merely held.
InputState Buttons(int left, int leftPrev, int right = 0, int rightPrev = 0) {
    InputState in;
    in.mouseLeft = left;
    in.mouseLeftPrev = leftPrev;
    in.mouseRight = right;
    in.mouseRightPrev = rightPrev;
    return in;
}
const InputState kIdle = Buttons(0, 0);
const InputState kLeftPress = Buttons(1, 0);
const InputState kLeftHeld = Buttons(1, 1);
const InputState kRightPress = Buttons(0, 0, 2, 0);

// A loaded title in a working folder of its own, with a click sound and title music to play.
class TitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory("sound");
        WriteWav("sound/07_se_crick.wav", 10);
        WriteText("sound/00_bgm_title.mp3", "the scripted kit only asks that the music exists");
        kit::UseScriptedKit({.drawPixels = false, .recordDrawCalls = true});
        kit::PlatformInit();
        // Has to follow the writing of the sound files, or the click would have no valid handle.
        // It also creates the score file that a later test overwrites.
        LoadTitleScene(scene);
        // Throws away anything heard while loading, so the tests can count sounds from zero.
        kit::ScriptTakeSounds();
    }
    void TearDown() override { kit::PlatformEnd(); }

    // Calls the intro update whatever the state is, so running past the end is the caller's
    // concern.
    void Intro(int frames, const InputState& in = kIdle) {
        for (int i = 0; i < frames; ++i) UpdateTitleIntro(scene, in);
    }
    // The layout both the intro's end and a skip leave behind.
    void ExpectFinalLayout() {
        EXPECT_EQ(scene.frameTop.y, -64);
        EXPECT_EQ(scene.frameBottom.y, 380);
        EXPECT_EQ(scene.golem.alpha, 255);
        EXPECT_EQ(scene.fadeIn.alpha, 0);
        EXPECT_EQ(scene.logo.x, 180);
        EXPECT_EQ(scene.logo.y, 60);
        for (const Sprite* entry : {&scene.menuStart, &scene.menuManual, &scene.menuQuit}) {
            EXPECT_EQ(entry->x, 120);
            EXPECT_TRUE(entry->visible);
        }
        EXPECT_TRUE(scene.golem.visible);
        EXPECT_TRUE(scene.logo.visible);
    }

    TempWorkDir dir;
    TitleScene scene;
};

using TitleLoad = TitleTest;
using TitleIntro = TitleTest;
using TitleMenu = TitleTest;
using TitleManual = TitleTest;
using TitleLeaving = TitleTest;
}  // namespace

TEST_F(TitleLoad, StartsTheIntroFromItsOpeningLayout) {
    EXPECT_EQ(scene.state, TitleState::Intro);
    EXPECT_EQ(scene.step, TitleStep::Appear);
    EXPECT_EQ(scene.frameTop.y, -128);
    EXPECT_EQ(scene.frameBottom.y, 444);
    EXPECT_EQ(scene.golem.alpha, 0);
    // The logo has 640 - 180 = 460 pixels to travel and the menu entries 120 + 340 = 460, so at
    // the same speed they arrive in the same frame.
    EXPECT_EQ(scene.logo.x, 640);
    EXPECT_EQ(scene.menuQuit.x, -340);
    EXPECT_EQ(scene.menuQuit.alpha, 127);
    EXPECT_FLOAT_EQ(scene.menuQuit.scale, 1.5f);
    EXPECT_FALSE(scene.ground.visible);
    EXPECT_EQ(scene.fadeIn.alpha, 255);
    EXPECT_EQ(scene.fadeOut.alpha, 0);
    // The panel counts as visible from the start and is hidden only by its alpha of 0.
    EXPECT_TRUE(scene.manualPanel.visible);
    EXPECT_EQ(scene.manualPanel.alpha, 0);
    // No pictures in this folder: every picture handle is the failure handle.
    EXPECT_EQ(scene.golem.image, -1);
    EXPECT_EQ(scene.menuStart.image, -1);
    EXPECT_EQ(scene.numberTiles[10], -1);
    EXPECT_EQ(scene.manualPages[4], -1);
    EXPECT_GT(scene.clickSound, 0);
    EXPECT_EQ(scene.bestScore, 3000000) << "a first run shows the default best";
    // Loading does more than read: when no score file is there, it writes one.
    EXPECT_TRUE(std::filesystem::exists("Data/Score.dat"));
}

TEST_F(TitleLoad, ReadsTheStoredBestAndSharesTheBandPicture) {
    std::filesystem::create_directory("image");
    WriteBmp("image/18_tg_frame.bmp", 4, 4, std::vector<std::uint32_t>(16, 0x808080));
    // Low byte first: 40 E2 01 00 is 0x0001E240. The folder is already there because the load in
    // SetUp made it.
    WriteBytes("Data/Score.dat", {0x40, 0xE2, 0x01, 0x00});  // 123456

    // The fixture's own scene was loaded before these two files were written, so a second one is
    // needed to see them.
    TitleScene fresh;
    LoadTitleScene(fresh);
    EXPECT_EQ(fresh.bestScore, 123456);
    EXPECT_GT(fresh.frameTop.image, 0);
    // Equal handles mean the two bands share one loaded picture.
    EXPECT_EQ(fresh.frameBottom.image, fresh.frameTop.image);
    EXPECT_EQ(fresh.scoreSign.image, fresh.numberTiles[10]);
}

// Milestones of the undisturbed intro: frames run so far, and what holds after them.
TEST_F(TitleIntro, LastsTwoHundredSixtyEightFrames) {
    Intro(1);
    EXPECT_EQ(scene.step, TitleStep::BandsSlideIn);
    EXPECT_TRUE(scene.ground.visible && scene.rut.visible && scene.fadeIn.visible);
    EXPECT_TRUE(scene.cursors[0].visible && scene.cursors[1].visible);

    // Four pixels a frame: -128 + 15 * 4 = -68, one step short of the -64 where the bands stop.
    Intro(15);
    EXPECT_EQ(scene.frameTop.y, -68);
    EXPECT_EQ(scene.step, TitleStep::BandsSlideIn);
    Intro(1);  // 17
    EXPECT_EQ(scene.frameTop.y, -64);
    EXPECT_EQ(scene.frameBottom.y, 380);
    EXPECT_TRUE(scene.golem.visible);
    EXPECT_EQ(scene.step, TitleStep::GolemFadesIn);

    // The golem gains 5 of alpha a frame, so 255 / 5 = 51 frames take it from clear to solid.
    Intro(51);  // 68
    EXPECT_EQ(scene.golem.alpha, 255);
    EXPECT_EQ(scene.step, TitleStep::Brighten);

    // The cover loses 3 a frame: 255 - 84 * 3 = 3, so it is gone in the 85th frame and the music
    // must not have started before that.
    Intro(84);  // 152
    EXPECT_EQ(scene.fadeIn.alpha, 3);
    EXPECT_EQ(kit::ScriptCurrentMusic(), "");
    EXPECT_EQ(scene.step, TitleStep::Brighten);
    Intro(1);  // 153
    EXPECT_EQ(scene.fadeIn.alpha, 0);
    EXPECT_EQ(kit::ScriptCurrentMusic(), kMusic);
    EXPECT_EQ(scene.step, TitleStep::MenuSlidesIn);
    EXPECT_TRUE(scene.logo.visible && scene.menuStart.visible && scene.menuQuit.visible);

    // Again four pixels a frame: 640 - 114 * 4 = 184, with one frame left to reach 180.
    Intro(114);  // 267
    EXPECT_EQ(scene.state, TitleState::Intro);
    EXPECT_EQ(scene.logo.x, 184);
    Intro(1);  // 268
    EXPECT_EQ(scene.state, TitleState::Menu);
    EXPECT_EQ(scene.step, TitleStep::IntroDone);
    ExpectFinalLayout();
    // An intro left to itself makes no click sound; only a skip does.
    EXPECT_TRUE(kit::ScriptTakeSounds().empty());
}

TEST_F(TitleIntro, ALeftClickSkipsToTheFinalLayoutAtAnyStep) {
    // Frames run before the click: first frame, bands, golem, fade, slide, the slide's last
    // unfinished frame.
    for (int before : {0, 5, 30, 100, 200, 266}) {
        SCOPED_TRACE(before);
        TitleScene fresh;
        LoadTitleScene(fresh);
        // Each round starts from the opening layout, not from where the round before left the
        // scene.
        scene = fresh;
        // Silences what the round before started, so the music check below can only be met by this
        // round.
        kit::StopMusic();
        Intro(before);
        kit::ScriptTakeSounds();
        // The skip puts the whole layout in place and starts the music if the intro had not got
        // that far, for instance after 0 or 100 frames. After 200 it is already playing and must
        // still be on.
        UpdateTitleIntro(scene, kLeftPress);
        EXPECT_EQ(kit::ScriptTakeSounds(), std::vector<std::string>{kClick});
        EXPECT_EQ(kit::ScriptCurrentMusic(), kMusic);
        // The skip does not enter the menu itself. It leaves the last step to be finished by the
        // next update, so the press that skips cannot also choose an entry.
        EXPECT_EQ(scene.state, TitleState::Intro);
        EXPECT_EQ(scene.step, TitleStep::MenuSlidesIn);
        ExpectFinalLayout();
        EXPECT_TRUE(scene.frameTop.visible && scene.frameBottom.visible && scene.ground.visible);

        // The button still down: the next frame finishes the intro, with nothing more to hear.
        UpdateTitleIntro(scene, kLeftHeld);
        EXPECT_EQ(scene.state, TitleState::Menu);
        ExpectFinalLayout();
        EXPECT_TRUE(kit::ScriptTakeSounds().empty());
    }
}

TEST_F(TitleIntro, AClickInTheFrameItEndsByItselfIsNotSeen) {
    kit::ScriptSetMouse(100, 210);  // on the Start entry
    // One frame short of the end, so the press below falls into the very frame that finishes the
    // intro.
    Intro(267);
    kit::ScriptTakeSounds();
    UpdateTitleIntro(scene, kLeftPress);
    EXPECT_EQ(scene.state, TitleState::Menu);
    // No click sound: finishing the intro wins over the press, even with the pointer on Start.
    EXPECT_TRUE(kit::ScriptTakeSounds().empty());
    // Next frame the button is held, not pressed: the menu chooses nothing.
    UpdateTitleMenu(scene, kLeftHeld);
    EXPECT_EQ(scene.state, TitleState::Menu);
    EXPECT_TRUE(kit::ScriptTakeSounds().empty());
    // A fresh press does.
    UpdateTitleMenu(scene, Buttons(1, 0));
    EXPECT_EQ(scene.state, TitleState::Leaving);
}

TEST_F(TitleMenu, AreasHighlightAndChooseUpToTheirEdges) {
    // The order matters: Start, Manual and Quit are 1 to 3, one more than their index in the
    // entries array below. None is 0 and so matches no entry.
    enum Hover { None, Start, Manual, Quit };
    struct Case { int x, y; Hover hover; TitleState chosen; };
    // Each area is tried on its first and last pixel and one pixel beyond: Start takes x from 20
    // to 221 and y from 192 to 231. The golem, x 300 to 579 and y 184 to 383, starts the game like
    // Start but lights no entry. The clamped points land on x = 0 and x = 640, outside both.
    const Case cases[] = {
        {20, 192, Start, TitleState::Leaving},    {221, 231, Start, TitleState::Leaving},
        {19, 210, None, TitleState::Menu},        {222, 210, None, TitleState::Menu},
        {100, 191, None, TitleState::Menu},       {100, 232, None, TitleState::Menu},
        {300, 184, None, TitleState::Leaving},    {579, 383, None, TitleState::Leaving},  // golem
        {299, 250, None, TitleState::Menu},       {580, 250, None, TitleState::Menu},
        {400, 183, None, TitleState::Menu},       {400, 384, None, TitleState::Menu},
        {20, 268, Manual, TitleState::Manual},    {221, 307, Manual, TitleState::Manual},
        {100, 267, None, TitleState::Menu},       {100, 308, None, TitleState::Menu},
        {20, 334, Quit, TitleState::Quit},        {221, 373, Quit, TitleState::Quit},
        {100, 333, None, TitleState::Menu},       {100, 374, None, TitleState::Menu},
        {-50, 210, None, TitleState::Menu},       {700, 250, None, TitleState::Menu},  // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // An earlier case may have left the menu or opened the manual, so state, step and panel
        // are put back by hand.
        scene.state = TitleState::Menu;
        scene.step = TitleStep::IntroDone;
        scene.manualPanel.visible = false;
        kit::ScriptSetMouse(c.x, c.y);

        // Resting the pointer on an entry is enough to light it, and an entry lit by the case
        // before must go dim again here.
        UpdateTitleMenu(scene, kIdle);
        EXPECT_EQ(scene.state, TitleState::Menu);
        const Sprite* entries[] = {&scene.menuStart, &scene.menuManual, &scene.menuQuit};
        for (int e = 0; e < 3; ++e) {
            const bool lit = c.hover == e + 1;
            EXPECT_EQ(entries[e]->alpha, lit ? 255 : 127) << "entry " << e;
            EXPECT_FLOAT_EQ(entries[e]->scale, lit ? 2.0f : 1.5f) << "entry " << e;
        }

        UpdateTitleMenu(scene, kLeftHeld);  // held is not a click
        EXPECT_EQ(scene.state, TitleState::Menu);
        EXPECT_TRUE(kit::ScriptTakeSounds().empty());

        UpdateTitleMenu(scene, kLeftPress);
        EXPECT_EQ(scene.state, c.chosen);
        // One click sound for a choice, none for a press on empty ground.
        EXPECT_EQ(kit::ScriptTakeSounds().size(), c.chosen == TitleState::Menu ? 0u : 1u);
        if (c.chosen == TitleState::Leaving) {
            EXPECT_EQ(scene.step, TitleStep::DotAppears);
        }
        if (c.chosen == TitleState::Manual) {
            EXPECT_TRUE(scene.manualPanel.visible);
            EXPECT_EQ(scene.manualPanel.alpha, 255);
        }
    }
}

TEST_F(TitleMenu, PutsThePointerBackInsideTheWindow) {
    struct Case { int x, y, wantX, wantY; };
    constexpr int w = kit::kScreenWidth, h = kit::kScreenHeight;
    // The far limit is the width and height themselves, one past the last pixel, so {w, h} stays
    // put. Each axis is clamped alone: 900 becomes w while 200 is kept.
    const Case cases[] = {{-5, -7, 0, 0}, {w + 1, h + 1, w, h}, {w, h, w, h}, {900, 200, w, 200}};
    for (const Case& c : cases) {
        kit::ScriptSetMouse(c.x, c.y);
        UpdateTitleMenu(scene, kIdle);
        int x = -1;
        int y = -1;
        kit::GetMousePosition(&x, &y);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
}

TEST_F(TitleManual, LeftTurnsThroughAllFivePagesRightCloses) {
    kit::ScriptSetMouse(100, 290);
    UpdateTitleMenu(scene, kLeftPress);  // the Manual entry
    ASSERT_EQ(scene.state, TitleState::Manual);
    kit::ScriptTakeSounds();

    // Moves off the Manual entry but stays inside the panel, so the clicks still count and the
    // highlight check below means something.
    kit::ScriptSetMouse(320, 240);
    // The manual opened on page 0; five pages means that 4 is followed by 0, and the sixth press
    // shows that turning goes on after the wrap.
    for (int expected : {1, 2, 3, 4, 0, 1}) {
        UpdateTitleManual(scene, kLeftPress);
        EXPECT_EQ(scene.manualPage, expected);
        // Holding the button must not leaf on by itself, nor add to the six sounds counted below.
        UpdateTitleManual(scene, kLeftHeld);
        EXPECT_EQ(scene.manualPage, expected);
    }
    EXPECT_EQ(kit::ScriptTakeSounds().size(), 6u);
    EXPECT_EQ(scene.menuManual.alpha, 255) << "the entry keeps its highlight while the manual is open";

    UpdateTitleManual(scene, kRightPress);
    EXPECT_EQ(scene.state, TitleState::Menu);
    // Closing goes back to the first page, so the manual opens there next time.
    EXPECT_EQ(scene.manualPage, 0);
    EXPECT_FALSE(scene.manualPanel.visible);
    EXPECT_EQ(kit::ScriptTakeSounds().size(), 1u);
}

TEST_F(TitleManual, ClicksCountOnlyInsideThePanel) {
    struct Case { int x, y; bool inside; };
    // Both edges belong to the panel: x from 40 to 599 and y from 40 to 439, the same rectangle
    // the panel is drawn in.
    const Case cases[] = {
        {40, 40, true}, {599, 439, true}, {39, 240, false}, {600, 240, false},
        {320, 39, false}, {320, 440, false}, {-20, 900, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        scene.state = TitleState::Manual;
        scene.manualPanel.visible = true;
        // Neither the first page nor the last, so a turn to 3 and the reset to 0 cannot be
        // mistaken for the page left alone.
        scene.manualPage = 2;
        kit::ScriptSetMouse(c.x, c.y);
        // Left and right together: the page turns, then the manual closes, with two clicks.
        UpdateTitleManual(scene, Buttons(1, 0, 2, 0));
        // The page ends on 0 whether or not it turned first, so the two sounds are what proves
        // that both buttons were acted on.
        EXPECT_EQ(kit::ScriptTakeSounds().size(), c.inside ? 2u : 0u);
        EXPECT_EQ(scene.state, c.inside ? TitleState::Menu : TitleState::Manual);
        EXPECT_EQ(scene.manualPage, c.inside ? 0 : 2);
        EXPECT_EQ(scene.manualPanel.visible, !c.inside);
    }
}

TEST_F(TitleLeaving, EightySixUpdatesFromTheClickToTheGame) {
    Intro(1);
    UpdateTitleIntro(scene, kLeftPress);  // skip: the music plays
    // The skip only sets up the last step; this frame finishes it and reaches the menu.
    Intro(1);
    kit::ScriptSetMouse(100, 210);
    UpdateTitleMenu(scene, kLeftPress);
    ASSERT_EQ(scene.state, TitleState::Leaving);
    // Remembered because the golem's movement is checked as a distance from where it stood.
    const int golemX = scene.golem.x;
    const int golemY = scene.golem.y;

    // The dot gets one frame at alpha 0 before it shows, and the second update makes it solid and
    // sets the pause of 20.
    UpdateTitleLeaving(scene);  // 1
    EXPECT_TRUE(scene.golemDot.visible);
    EXPECT_EQ(scene.golemDot.alpha, 0);
    UpdateTitleLeaving(scene);  // 2
    EXPECT_EQ(scene.golemDot.alpha, 255);
    EXPECT_EQ(scene.leaveDelay, 20);
    // Uses up 19 of the 20, so the fade must not have begun yet.
    for (int i = 0; i < 19; ++i) UpdateTitleLeaving(scene);  // 21
    EXPECT_FALSE(scene.fadeOut.visible);
    UpdateTitleLeaving(scene);  // 22: the pause is over
    EXPECT_TRUE(scene.fadeOut.visible);
    EXPECT_EQ(scene.fadeOut.alpha, 0);
    // The update that ends the pause only switches the fade on; the golem starts moving with the
    // next one.
    EXPECT_EQ(scene.golem.x, golemX);

    // The fade gains 4 a frame: 63 * 4 = 252, still below 255, so the title is not left yet and
    // the music plays on.
    for (int i = 0; i < 63; ++i) UpdateTitleLeaving(scene);  // 85
    EXPECT_EQ(scene.state, TitleState::Leaving);
    EXPECT_EQ(scene.fadeOut.alpha, 252);
    EXPECT_EQ(kit::ScriptCurrentMusic(), kMusic);
    UpdateTitleLeaving(scene);  // 86
    EXPECT_EQ(scene.state, TitleState::StartGame);
    // The step from 252 goes past 255 and is not cut back. The 64th step is the last, and the same
    // update stops the music and hands over to the game.
    EXPECT_EQ(scene.fadeOut.alpha, 256);
    EXPECT_EQ(kit::ScriptCurrentMusic(), "");
    // Over those 64 frames the golem goes 2 left and 1 down each time: 64 * 2 = 128 and 64 * 1 =
    // 64.
    EXPECT_EQ(scene.golem.x, golemX - 128);
    EXPECT_EQ(scene.golem.y, golemY + 64);
    // The dot moves by the same amounts from its resting place at 369, 263, so it stays fixed on
    // the golem.
    EXPECT_EQ(scene.golemDot.x, 369 - 128);
    EXPECT_EQ(scene.golemDot.y, 263 + 64);
}
