// Keyboard play merged into the pass's snapshot, the key configuration's bindings, and M's mute.
#include <gtest/gtest.h>
#include <SDL_mixer.h>
#include <string>
#include <vector>
#include "platform/kit/kit.h"
#include "platform/hosts/play_keys.h"
#include "platform/kit/sound_mute.h"

namespace {
// Binds a list of key codes with SetPlayKeys, turns held keys into pad flags with BoundKeysDown
// and lets MergePlayKeys join them to the mouse, then checks the resulting snapshot; the last test
// sends presses to NoteKeyPress and reads the mixer's volumes. Bindings and mute are shared state
// that outlives a call, so the tests set their bindings before using them. A code's place in the
// list decides what its key does: up, right, down, left, then the buttons worth 1, 2 and 4.
const std::vector<int> kDefaults = {200, 205, 208, 203, 44, 45, 42};

struct Frame {
    InputSnapshot merged;
    bool moved;
};

// One frame of a fresh pad: the mouse as read, the previous pass's position, the keys down.
Frame Merge(const std::vector<int>& codes, const std::vector<SDL_Scancode>& held, InputSnapshot mouse,
            InputSnapshot previous) {
    kit::SetPlayKeys(codes.data(), static_cast<int>(codes.size()));
    std::vector<Uint8> keyboard(SDL_NUM_SCANCODES, 0);
    for (const SDL_Scancode key : held) keyboard[key] = 1;
    bool down[kPadKeys];
    BoundKeysDown(keyboard.data(), down);
    // MergePlayKeys changes mouse in place, so it must finish before the return. Inside the
    // braces, which evaluate left to right, mouse would be copied before the keys joined it.
    const bool moved = MergePlayKeys(mouse, previous, down);
    return {mouse, moved};
}
}  // namespace

TEST(PlayKeys, KeysJoinTheMouseInTheSnapshot) {
    struct Case {
        const char* name;
        std::vector<int> codes;
        std::vector<SDL_Scancode> held;
        int mouseButtons, previousX, previousY;
        int buttons, x, y;  // the snapshot; the mouse stands at 100, 50 unless the keys moved it
        // True also when opposite arrows cancel: the pointer then stays at the previous 300, 200
        // and does not jump to the mouse.
        bool moved;
    };
    // Buttons are joined by bits, not added: the right button with Z gives 2 | 1 = 3, and 7 with
    // all three keys stays 7. An arrow steps 2 from the previous position and the result is
    // clamped to 0..639 and 0..479, so -50, 700 with Right held ends at 0, 479.
    const Case cases[] = {
        {"no keys", kDefaults, {}, 2, 300, 200, 2, 100, 50, false},
        {"Z with the right button", kDefaults, {SDL_SCANCODE_Z}, 2, 300, 200, 3, 100, 50, false},
        {"X and Left Shift", kDefaults, {SDL_SCANCODE_X, SDL_SCANCODE_LSHIFT}, 0, 300, 200, 6, 100, 50, false},
        {"all three buttons held twice", kDefaults, {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_LSHIFT}, 7, 0, 0,
         7, 100, 50, false},
        {"Right moves from the previous pass", kDefaults, {SDL_SCANCODE_RIGHT}, 0, 300, 200, 0, 302, 200, true},
        {"Down with Z", kDefaults, {SDL_SCANCODE_DOWN, SDL_SCANCODE_Z}, 4, 300, 200, 5, 300, 202, true},
        {"Up and Down cancel but hold the pointer", kDefaults, {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN}, 0, 300, 200, 0,
         300, 200, true},
        {"Up Left stops at the corner", kDefaults, {SDL_SCANCODE_UP, SDL_SCANCODE_LEFT}, 0, 1, 1, 0, 0, 0, true},
        {"Right Down stops at the far corner", kDefaults, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN}, 0, 639, 479, 0,
         639, 479, true},
        {"a pointer outside comes back onto the picture", kDefaults, {SDL_SCANCODE_RIGHT}, 0, -50, 700, 0, 0, 479,
         true},
        {"keys not bound do nothing", kDefaults, {SDL_SCANCODE_SPACE, SDL_SCANCODE_M, SDL_SCANCODE_C}, 0, 300, 200, 0,
         100, 50, false},
        {"two codes bind the first two keys", {200, 205}, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_Z}, 0, 300, 200, 0, 302,
         200, true},
        {"an eighth code binds nothing", {200, 205, 208, 203, 44, 45, 42, 57}, {SDL_SCANCODE_SPACE}, 0, 300, 200, 0,
         100, 50, false},
        {"the dash moved to C", {200, 205, 208, 203, 44, 45, 46}, {SDL_SCANCODE_C}, 0, 300, 200, 4, 100, 50, false},
        {"and Left Shift no longer dashes", {200, 205, 208, 203, 44, 45, 46}, {SDL_SCANCODE_LSHIFT}, 0, 300, 200, 0,
         100, 50, false},
        {"unknown codes bind nothing", {0, -1, 0x54, 999, 44, 45, 0x7fffffff}, {SDL_SCANCODE_Z, SDL_SCANCODE_UNKNOWN},
         0, 300, 200, 1, 100, 50, false},
        {"no codes", {}, {SDL_SCANCODE_UP, SDL_SCANCODE_Z}, 0, 300, 200, 0, 100, 50, false},
    };
    for (const Case& c : cases) {
        const Frame f = Merge(c.codes, c.held, {100, 50, c.mouseButtons, false}, {c.previousX, c.previousY, 0, false});
        EXPECT_EQ(f.merged.buttons, c.buttons) << c.name;
        EXPECT_EQ(f.merged.x, c.x) << c.name;
        EXPECT_EQ(f.merged.y, c.y) << c.name;
        EXPECT_EQ(f.moved, c.moved) << c.name;
    }
    // A null list must bind nothing whatever count comes with it, here 7.
    kit::SetPlayKeys(nullptr, 7);
    EXPECT_EQ(BoundKeyCode(0), 0) << "no list binds nothing";
}

// A held arrow speeds up from pass to pass; each pass starts where the game left the pointer.
TEST(PlayKeys, HeldArrowSpeedsUpFromWhereThePointerWasLeft) {
    kit::SetPlayKeys(kDefaults.data(), static_cast<int>(kDefaults.size()));
    std::vector<Uint8> keyboard(SDL_NUM_SCANCODES, 0);
    keyboard[SDL_SCANCODE_LEFT] = 1;
    bool down[kPadKeys];
    BoundKeysDown(keyboard.data(), down);
    InputSnapshot previous{400, 240, 0, false};
    std::vector<int> xs;
    for (int pass = 0; pass < 4; ++pass) {
        // The mouse reads 0, 0 in every pass, so values near 400 can only come from previous.
        InputSnapshot input{0, 0, 0, false};
        MergePlayKeys(input, previous, down);
        xs.push_back(input.x);
        previous = input;
    }
    // The step grows by one pixel a pass: 400 - 2 = 398, then 3, 4 and 5 less give 395, 391 and
    // 386.
    EXPECT_EQ(xs, (std::vector<int>{398, 395, 391, 386}));
}

// SDL's silent output stands in for a sound device: the volumes are the mixer's own.
TEST(SoundMute, MSilencesEverySoundAndTheMusicUntilPressedAgain) {
    // SDL picks its audio driver when the subsystem starts, so the hint has to come first.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    kit::SetPlayKeys(kDefaults.data(), static_cast<int>(kDefaults.size()));
    struct Step {
        const char* name;
        SDL_Scancode key;
        bool muted;
    };
    // The steps run in order on one mute state, so each expectation depends on the presses before
    // it.
    const Step steps[] = {
        {"M mutes", SDL_SCANCODE_M, true},
        {"another key leaves it", SDL_SCANCODE_N, true},
        {"M again unmutes", SDL_SCANCODE_M, false},
        {"M mutes once more", SDL_SCANCODE_M, true},
        {"and unmutes", SDL_SCANCODE_M, false},
    };
    for (const Step& s : steps) {
        NoteKeyPress(s.key);
        EXPECT_EQ(SoundMuted(), s.muted) << s.name;
        // A volume of -1 only asks for the current value and changes nothing.
        EXPECT_EQ(Mix_MasterVolume(-1), s.muted ? 0 : MIX_MAX_VOLUME) << s.name;
        EXPECT_EQ(Mix_VolumeMusic(-1), s.muted ? 0 : MIX_MAX_VOLUME) << s.name;
    }
    // Channels made while muted are silent too: the master volume covers every channel.
    NoteKeyPress(SDL_SCANCODE_M);
    Mix_AllocateChannels(40);
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    // Back to unmuted, so that a press of the bound M below would show if it still muted.
    NoteKeyPress(SDL_SCANCODE_M);

    // The code 0x32 puts M in the seventh place, the dash, and a key bound for play must not
    // toggle the mute.
    const std::vector<int> mBound = {200, 205, 208, 203, 44, 45, 0x32};
    kit::SetPlayKeys(mBound.data(), static_cast<int>(mBound.size()));
    NoteKeyPress(SDL_SCANCODE_M);
    EXPECT_FALSE(SoundMuted()) << "M bound for play dashes instead";
    // The mixer closes before SDL's audio shuts down, and the hint is cleared so that it does not
    // reach later tests in this process.
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}
