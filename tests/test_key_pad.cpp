// Keyboard play: the key configuration's codes, the pointer's pace and the three buttons.
#include <gtest/gtest.h>
#include "platform/hosts/key_codes.h"
#include "platform/hosts/key_pad.h"

TEST(KeyPad, DirectionKeysSpeedUpWhileHeldAndStopAtOnce) {
    KeyPad pad;
    // Slots run up, right, down, left, then the Z, X and shift buttons; the other arrays here rely
    // on the same order.
    const bool right[kPadKeys] = {false, true, false, false, false, false, false};
    const bool none[kPadKeys] = {};
    std::vector<int> steps;
    for (int frame = 0; frame < 12; ++frame) steps.push_back(StepKeyPad(pad, right).dx);
    // The pace starts at 2, gains 1 for each frame held and stays at 10 from the ninth frame on.
    // It lives in the pad, so every call must pass the same one.
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10}));
    const PadStep released = StepKeyPad(pad, none);
    EXPECT_FALSE(released.moved);
    EXPECT_EQ(released.dx, 0);
    EXPECT_EQ(StepKeyPad(pad, right).dx, 2) << "a new press starts slow again";

    const bool upLeft[kPadKeys] = {true, false, false, true, false, false, false};
    const bool upDown[kPadKeys] = {true, false, true, false, false, false, false};
    // A new pad, because the first has just counted a frame of right held and the diagonal must
    // start at 2 on both axes.
    KeyPad fresh;
    const PadStep diagonal = StepKeyPad(fresh, upLeft);
    EXPECT_EQ(diagonal.dx, -2);
    EXPECT_EQ(diagonal.dy, -2);
    const PadStep opposite = StepKeyPad(fresh, upDown);
    EXPECT_EQ(opposite.dy, 0) << "opposite keys cancel";
}

TEST(KeyPad, ButtonKeysAreLeftRightMiddle) {
    KeyPad pad;
    struct Case {
        bool z, x, shift;
        int buttons;
    };
    // The buttons add up as bits, 1 + 2 + 4 = 7. One pad serves all cases, so the last also shows
    // that no button stays down after its release.
    for (const Case c : {Case{true, false, false, 1}, Case{false, true, false, 2}, Case{false, false, true, 4},
                         Case{true, true, true, 7}, Case{false, false, false, 0}}) {
        const bool down[kPadKeys] = {false, false, false, false, c.z, c.x, c.shift};
        EXPECT_EQ(StepKeyPad(pad, down).buttons, c.buttons);
    }
}

TEST(KeyCodes, ConfigurationCodesNameTheirKeys) {
    struct Case {
        int code;
        SDL_Scancode scancode;
        const char* name;
    };
    // The last four rows are codes without a key: zero, negative, an unassigned 0x54 and the
    // largest int.
    const Case cases[] = {
        {200, SDL_SCANCODE_UP, "Up"},          {205, SDL_SCANCODE_RIGHT, "Right"},
        {208, SDL_SCANCODE_DOWN, "Down"},      {203, SDL_SCANCODE_LEFT, "Left"},
        {44, SDL_SCANCODE_Z, "Z"},             {45, SDL_SCANCODE_X, "X"},
        {42, SDL_SCANCODE_LSHIFT, "Left Shift"}, {0x39, SDL_SCANCODE_SPACE, "Space"},
        {0x1E, SDL_SCANCODE_A, "A"},           {0x11, SDL_SCANCODE_W, "W"},
        {0, SDL_SCANCODE_UNKNOWN, ""},         {-1, SDL_SCANCODE_UNKNOWN, ""},
        {0x54, SDL_SCANCODE_UNKNOWN, ""},      {2147483647, SDL_SCANCODE_UNKNOWN, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScancodeOfKeyCode(c.code), c.scancode) << c.code;
        // An unknown code must give an empty name, since a null pointer would not match "" here.
        EXPECT_STREQ(NameOfKeyCode(c.code), c.name) << c.code;
    }
}
