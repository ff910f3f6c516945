// FrameStep on the virtual clock: pacing, the clock's wrap, and the button snapshot.
#include <gtest/gtest.h>
#include "app/frame_step.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"

namespace {
// Runs FrameStep on a clock the tests move by hand and checks how long it sleeps, what stamp it
// keeps and what it reads of the buttons and the window. A fresh fixture for each test starts
// `input` and `pacing` at their defaults, and both then carry state from one FrameStep to the
// next. Step measures a single call as the growth of the kit's running sleep total.
class FrameStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::UseScriptedKit({.drawPixels = false});
        kit::PlatformInit();
    }
    void TearDown() override { kit::PlatformEnd(); }

    // One FrameStep; returns how long it slept.
    long long Step() {
        const long long before = kit::ScriptTotalSleep();
        FrameStep(input, pacing);
        return kit::ScriptTotalSleep() - before;
    }

    InputState input;
    FramePacing pacing;
};
}  // namespace

TEST_F(FrameStepTest, SleepsOnlyToTopUpSixteenMilliseconds) {
    kit::ScriptSetClock(100);
    EXPECT_EQ(Step(), 0) << "first frame: elapsed is the clock reading itself";
    EXPECT_EQ(pacing.lastFrameStamp, 100);

    kit::ScriptAdvanceClock(4);  // 4 ms of work after a frame that did not sleep
    EXPECT_EQ(Step(), 12);
    EXPECT_EQ(pacing.lastFrameStamp, 104) << "the stamp is the reading before the sleep";

    kit::ScriptAdvanceClock(4);  // the sleep counts toward this frame's elapsed time
    // The 12 ms sleep took the clock to 116 and the work to 120, so 120 - 104 = 16 fills the
    // frame. A stamp taken after the sleep would give 4 and another sleep of 12.
    EXPECT_EQ(Step(), 0);

    kit::ScriptAdvanceClock(30);
    EXPECT_EQ(Step(), 0);

    kit::ScriptAdvanceClock(15);
    EXPECT_EQ(Step(), 1);
}

TEST_F(FrameStepTest, FirstFrameOnAnEarlyClockSleeps) {
    kit::ScriptSetClock(5);
    EXPECT_EQ(Step(), 11);
}

TEST_F(FrameStepTest, ClockWrapSleepsAtMostOneFrame) {
    kit::ScriptSetClock(2147483647 - 5);
    Step();
    kit::ScriptAdvanceClock(10);  // wraps to 4
    EXPECT_EQ(kit::ScriptClock(), 4);
    // Plain subtraction gives 4 - 2147483642, a huge negative elapsed time; topping that up to 16
    // would sleep for about 24 days.
    const long long slept = Step();
    EXPECT_GE(slept, 0);
    EXPECT_LE(slept, 16);
    EXPECT_EQ(pacing.lastFrameStamp, 4);
    kit::ScriptAdvanceClock(20);
    EXPECT_EQ(Step(), 0) << "pacing goes on normally after the wrap";
}

TEST_F(FrameStepTest, ButtonsArePressedOnceThenHeldThenReleased) {
    kit::ScriptSetButtons(1 | 2);
    FrameStep(input, pacing);
    EXPECT_TRUE(Pressed(input.mouseLeft, input.mouseLeftPrev));
    EXPECT_TRUE(Pressed(input.mouseRight, input.mouseRightPrev));
    EXPECT_EQ(input.mouseLeft, 1);
    // Each field holds its button's own bit, so a pressed right button reads 2, not 1.
    EXPECT_EQ(input.mouseRight, 2);
    EXPECT_EQ(input.mouseMiddle, 0);

    kit::ScriptSetButtons(1 | 4);
    FrameStep(input, pacing);
    EXPECT_TRUE(Held(input.mouseLeft, input.mouseLeftPrev));
    EXPECT_FALSE(Pressed(input.mouseLeft, input.mouseLeftPrev));
    EXPECT_TRUE(Released(input.mouseRight, input.mouseRightPrev));
    EXPECT_TRUE(Pressed(input.mouseMiddle, input.mouseMiddlePrev));
    EXPECT_EQ(input.mouseMiddle, 4);

    kit::ScriptSetButtons(0);
    FrameStep(input, pacing);
    EXPECT_TRUE(Released(input.mouseLeft, input.mouseLeftPrev));
    EXPECT_FALSE(Held(input.mouseMiddle, input.mouseMiddlePrev));
}

TEST_F(FrameStepTest, ReportsTheClosedWindow) {
    EXPECT_EQ(FrameStep(input, pacing), 0);
    kit::ScriptCloseWindow();
    EXPECT_EQ(FrameStep(input, pacing), -1);
}
