// A gamepad's reading as the pointer's move and the game's buttons.
#include <gtest/gtest.h>
#include "platform/hosts/pad_stick.h"

// Checks how gamepad readings become pointer moves in pixels and button bits. StepPadReading turns
// one pad's reading into a step for one frame, using a KeyPad that carries the D-pad's speed from
// frame to frame. AddPadStep then joins the steps of several pads. The tests cover single frames,
// a held D-pad and the sum over pads, with a top speed of 10.
TEST(PadStick, OneFrameOfAFreshPad) {
    struct Case {
        const char* name;
        PadReading reading;
        // Buttons are bits: 1 for left, 2 for right and 4 for the dash, so A, B and X together
        // give 7.
        int dx, dy, buttons;
        // Tells whether the pointer moved; buttons alone leave it false.
        bool moved;
    };
    const auto stick = [](int x, int y) {
        PadReading r;
        r.stickX = x;
        r.stickY = y;
        return r;
    };
    // Starts from a default reading and lets the case change only the fields it is about.
    const auto with = [](auto set) {
        PadReading r;
        set(r);
        return r;
    };
    // The limit applies to the length of the move, not to each axis: the full diagonal gives (7,
    // 7), about 9.9 long. D-pad and stick both pushed down stay at 10, though the D-pad alone
    // would already add 2.
    const Case cases[] = {
        {"centred", {}, 0, 0, 0, false},
        {"resting inside the dead zone", stick(6000, -4000), 0, 0, 0, false},
        {"just past the dead zone moves one pixel", stick(8400, 0), 1, 0, 0, true},
        {"half way", stick(20383, 0), 5, 0, 0, true},
        {"full right", stick(32767, 0), 10, 0, 0, true},
        {"full left (one step further than right)", stick(-32768, 0), -10, 0, 0, true},
        {"full up", stick(0, -32768), 0, -10, 0, true},
        {"a full diagonal is no faster than straight", stick(32767, 32767), 7, 7, 0, true},
        {"D-pad right starts slow, like the keys", with([](PadReading& r) { r.right = true; }), 2, 0, 0, true},
        {"D-pad and stick together stay within the top speed",
         with([](PadReading& r) { r.down = true; r.stickY = 32767; }), 0, 10, 0, true},
        {"A is the left button", with([](PadReading& r) { r.a = true; }), 0, 0, 1, false},
        {"B is the right button", with([](PadReading& r) { r.b = true; }), 0, 0, 2, false},
        {"X dashes", with([](PadReading& r) { r.x = true; }), 0, 0, 4, false},
        {"left shoulder: rear arm", with([](PadReading& r) { r.leftShoulder = true; }), 0, 0, 1, false},
        {"right shoulder: front arm", with([](PadReading& r) { r.rightShoulder = true; }), 0, 0, 2, false},
        {"triggers held from a quarter of their travel",
         with([](PadReading& r) { r.leftTrigger = kTriggerHeld; r.rightTrigger = 32767; }), 0, 0, 3, false},
        {"a trigger barely touched holds nothing", with([](PadReading& r) { r.rightTrigger = kTriggerHeld - 1; }), 0,
         0, 0, false},
        {"everything at once", with([](PadReading& r) { r.a = r.b = r.x = true; r.stickX = -32768; }), -10, 0, 7,
         true},
    };
    for (const Case& c : cases) {
        // A new KeyPad for each case, as one used before could carry over its speed.
        KeyPad dpad;
        const PadStep step = StepPadReading(dpad, c.reading);
        EXPECT_EQ(step.dx, c.dx) << c.name;
        EXPECT_EQ(step.dy, c.dy) << c.name;
        EXPECT_EQ(step.buttons, c.buttons) << c.name;
        EXPECT_EQ(step.moved, c.moved) << c.name;
    }
}

// The D-pad speeds up while held, as the arrow keys do; the stick's speed is its tilt alone.
TEST(PadStick, TheDPadSpeedsUpWhileHeldAndStartsAgainAfterABreak) {
    KeyPad dpad;
    PadReading held;
    held.left = true;
    std::vector<int> moves;
    for (int frame = 0; frame < 12; ++frame) moves.push_back(StepPadReading(dpad, held).dx);
    // The speed starts at 2 and grows by 1 a frame, reaching 10 on the ninth and staying there.
    EXPECT_EQ(moves, (std::vector<int>{-2, -3, -4, -5, -6, -7, -8, -9, -10, -10, -10, -10}));
    // One frame with the D-pad released is enough to drop the speed back to 2.
    EXPECT_FALSE(StepPadReading(dpad, PadReading{}).moved);
    EXPECT_EQ(StepPadReading(dpad, held).dx, -2);
}

// Two pads at once: moves add up but never past the top speed; buttons join.
TEST(PadStick, SeveralPadsAddUpWithinTheTopSpeed) {
    PadStep all;
    AddPadStep(all, PadStep{6, -3, 1, true});
    AddPadStep(all, PadStep{7, 0, 4, true});
    AddPadStep(all, PadStep{0, 0, 0, false});
    // 6 + 7 is 13, cut to 10. The buttons 1 and 4 join to 5, and the idle third pad does not clear
    // moved.
    EXPECT_EQ(all.dx, 10);
    EXPECT_EQ(all.dy, -3);
    EXPECT_EQ(all.buttons, 5);
    EXPECT_TRUE(all.moved);
}
