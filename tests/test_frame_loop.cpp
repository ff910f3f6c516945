// The frame loop's ending rules, run through the scripted kit.
#include <gtest/gtest.h>
#include "app/run_game.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "tests/support/temp_dir.h"

namespace {
// Plays the whole game loop on the scripted kit and checks at which pass it stops. RunUntilEnd
// gives RunGame one LoopLog as the hooks' context: BeforePass reads the two trigger passes from
// it, and AfterPass writes the latest pass number back, which becomes the result. Passes count
// from 1, so a trigger left at 0 does not fire, and a test has to set one of them to script an
// ending.
struct LoopLog {
    long closeAtPass = 0;  // close the window before this pass
    long escapeAtPass = 0; // hold Escape from this pass on
    long passesSeen = 0;
};

void BeforePass(void* context, long pass) {
    auto& log = *static_cast<LoopLog*>(context);
    if (pass == log.closeAtPass) kit::ScriptCloseWindow();
    if (pass == log.escapeAtPass) kit::ScriptSetEscape(true);
}

void AfterPass(void* context, long pass, const InputState&, const TitleScene*, const BattleScene*) {
    static_cast<LoopLog*>(context)->passesSeen = pass;
}

long RunUntilEnd(LoopLog& log) {
    kit::UseScriptedKit({.drawPixels = false});
    RunHooks hooks;
    hooks.context = &log;
    hooks.beforePass = BeforePass;
    hooks.afterPass = AfterPass;
    // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which does not compile in
    // a function returning long.
    EXPECT_EQ(RunGame(hooks), 0);
    return log.passesSeen;
}
}  // namespace

TEST(FrameLoop, EscapeHeldAtStartEndsAfterTheFirstPass) {
    TempWorkDir dir;
    LoopLog log;
    log.escapeAtPass = 1;
    EXPECT_EQ(RunUntilEnd(log), 1);
}

TEST(FrameLoop, ClosingTheWindowFinishesThatPassThenEnds) {
    TempWorkDir dir;
    LoopLog log;
    log.closeAtPass = 5;
    EXPECT_EQ(RunUntilEnd(log), 5);
}

TEST(FrameLoop, StartUpWritesTheKeyFileAndTheDefaultBest) {
    TempWorkDir dir;
    LoopLog log;
    log.closeAtPass = 1;
    RunUntilEnd(log);
    EXPECT_EQ(ReadBytes("Data/KeyConfig.dat").size(), 32u);
    EXPECT_EQ(ReadBytes("Data/Score.dat"), (std::vector<unsigned char>{0xc0, 0xc6, 0x2d, 0x00}));
}
