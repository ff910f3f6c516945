// The window host under SDL's dummy video and audio drivers: sound channels, music failures,
// window messages, the full-screen keys, the pointer read once per pass, the watch mode's scripted input, and
// refusing to start without a display.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "tests/support/kit_test_files.h"

namespace {

// Runs the window host against real SDL and SDL_mixer with dummy drivers, so that tests can push
// events and ask the mixer what is playing without a screen or speakers. The fixture starts the
// kit before each of its tests and puts back the plain window host afterwards. Sound tests collect
// the channels that stop through a mixer callback, which fills a list shared under this lock. The
// last test works without the fixture, since it needs the display settings taken away.
std::mutex finishedLock;
// Channel numbers in the order they stopped; read or change it only while holding finishedLock.
std::vector<int> finishedChannels;

// SDL_mixer may call this from its audio thread, so it takes the lock and does no more than note
// the number.
void OnChannelFinished(int channel) {
    std::lock_guard<std::mutex> hold(finishedLock);
    finishedChannels.push_back(channel);
}

// Swaps the list for an empty one in a single locked step, so no channel is lost or reported twice
// between reading and clearing.
std::vector<int> TakeFinished() {
    std::lock_guard<std::mutex> hold(finishedLock);
    return std::exchange(finishedChannels, {});
}

class KitWindow : public ::testing::Test {
protected:
    // The drivers must be set before PlatformInit, because SDL reads these variables when it
    // starts video and audio. The last argument of 1 replaces a value already in the environment.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        kit::UseWindowKit();
        kit::SetWindowTitle("StoneStomp");
        ASSERT_EQ(kit::PlatformInit(), 0) << kit::PlatformError();
        EXPECT_STREQ(kit::PlatformError(), "");
    }
    // Choosing the window host again undoes the switch to scripted input made by the watch mode
    // test.
    void TearDown() override {
        kit::PlatformEnd();
        kit::UseWindowKit();
    }
    TempFolder folder;
};

// Two sounds of three channels need six: the first uses 0 to 2, the second starts at 3. The counts
// below hold only while the sounds are still playing, so the file has to outlast the checks.
TEST_F(KitWindow, EachSoundCyclesThroughItsOwnThreeChannels) {
    WriteWav(folder.File("a.wav"), 2000);
    const int first = kit::LoadSound(folder.File("a.wav").c_str(), 3);
    const int second = kit::LoadSound(folder.File("A.WAV").c_str(), 3);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    EXPECT_EQ(kit::LoadSound(folder.File("missing.wav").c_str(), 3), -1);
    ASSERT_GE(Mix_AllocateChannels(-1), 6);
    Mix_ChannelFinished(OnChannelFinished);
    // Drops anything noted earlier, so the list holds only channels stopped by the calls below.
    TakeFinished();

    kit::PlaySound(first, kit::PlayType::Once);
    EXPECT_EQ(Mix_Playing(0), 1);
    EXPECT_EQ(Mix_Playing(1), 0);
    kit::PlaySound(first, kit::PlayType::Once);
    kit::PlaySound(first, kit::PlayType::Once);
    for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(Mix_Playing(channel), 1) << channel;
    EXPECT_TRUE(TakeFinished().empty());

    kit::PlaySound(first, kit::PlayType::Once);  // the fourth start cuts off the oldest
    // The fourth start goes round to channel 0 again, which is reported as finished because its
    // sound was cut off. Channel 3 stays silent: a sound does not borrow from its neighbour.
    EXPECT_EQ(TakeFinished(), std::vector<int>{0});
    EXPECT_EQ(Mix_Playing(3), 0);
    kit::PlaySound(second, kit::PlayType::Once);
    EXPECT_EQ(Mix_Playing(3), 1);
    kit::PlaySound(0, kit::PlayType::Once);
    kit::PlaySound(-1, kit::PlayType::Once);
    kit::PlaySound(second + 1, kit::PlayType::Once);
    // Three channels of the first sound and one of the second make 4; the handles 0, -1 and second
    // + 1 started nothing.
    EXPECT_EQ(Mix_Playing(-1), 4);

    kit::FreeAllSounds();
    // The callback is removed only after the sounds are freed, and before the fixture ends the
    // kit.
    Mix_ChannelFinished(nullptr);
    EXPECT_EQ(Mix_Playing(-1), 0);
    kit::PlaySound(first, kit::PlayType::Once);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(KitWindow, MusicThatCannotBeLoadedLeavesNoMusic) {
    WriteText(folder.File("noise.mp3"), "not music at all");
    EXPECT_EQ(kit::PlayMusic(folder.File("missing.mp3").c_str(), kit::PlayType::Loop), -1);
    EXPECT_EQ(kit::PlayMusic(folder.File("noise.mp3").c_str(), kit::PlayType::Loop), -1);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(kit::ScriptCurrentMusic(), "");
    // Stopping when no music is loaded has to be harmless.
    kit::StopMusic();
}

TEST_F(KitWindow, ClosingIsReportedFromThenOnAndTheNextRunStartsOpen) {
    EXPECT_EQ(kit::PumpMessages(), 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(kit::PumpMessages(), -1);
    // The queue held a single quit event, so this second -1 shows that the kit remembers the
    // closing itself.
    EXPECT_EQ(kit::PumpMessages(), -1);
    kit::PlatformEnd();
    ASSERT_EQ(kit::PlatformInit(), 0);
    EXPECT_EQ(kit::PumpMessages(), 0);
}

// PumpMessages blocks the calling thread while the focus is away, so the event that ends the wait
// has to come from a second thread.
TEST_F(KitWindow, InTheBackgroundMessagesWaitForTheFocus) {
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    std::atomic<bool> sent{false};
    std::thread helper([&sent] {
        SDL_Delay(50);
        // The flag is set before the event is pushed. If PumpMessages waits for that event, the
        // flag must be true when it returns; the delay gives the main thread time to begin
        // waiting.
        sent = true;
        SDL_Event gained{};
        gained.type = SDL_WINDOWEVENT;
        gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&gained);
    });
    EXPECT_EQ(kit::PumpMessages(), 0);
    EXPECT_TRUE(sent);  // it did not return before the focus came back
    // PumpMessages can return while the helper is still leaving SDL_PushEvent, and a thread must
    // be joined before its object goes.
    helper.join();
}

// F11 and Alt+Enter switch full screen and back; Enter alone, Ctrl+Enter, Alt+F4 and a held
// key's repeats do not.
TEST_F(KitWindow, F11AndAltEnterSwitchFullScreen) {
    // The test relies on the kit's window having SDL's window ID 1, and stops here if no window
    // has it.
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    // Sends one key event and pumps at once, so the effect of a step can be read before the next.
    // The result of 0 also shows that no key here, Alt+F4 included, closes the game by itself.
    const auto press = [](SDL_Keycode key, Uint16 mod, Uint8 repeat) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        event.key.repeat = repeat;
        SDL_PushEvent(&event);
        EXPECT_EQ(kit::PumpMessages(), 0);
    };
    const auto fullscreen = [window] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
    EXPECT_FALSE(fullscreen());
    struct Step {
        SDL_Keycode key;
        Uint16 mod;
        Uint8 repeat;
        // Whether the window is full screen once this step is done. It builds on the steps before,
        // so changing their order changes the expected values.
        bool after;
    };
    // F11 turns full screen on, its repeat leaves it on, and the next press turns it off. Left Alt
    // with Enter turns it on again and right Alt with the keypad's Enter turns it off, after which
    // the last two steps leave it off.
    const Step steps[] = {
        {SDLK_F11, KMOD_NONE, 0, true},     {SDLK_F11, KMOD_NONE, 1, true},  // a repeat is no new press
        {SDLK_F11, KMOD_NONE, 0, false},    {SDLK_RETURN, KMOD_NONE, 0, false},
        {SDLK_RETURN, KMOD_LALT, 0, true},  {SDLK_KP_ENTER, KMOD_RALT, 0, false},
        {SDLK_F4, KMOD_LALT, 0, false},     {SDLK_RETURN, KMOD_LCTRL, 0, false},
    };
    for (const Step& step : steps) {
        press(step.key, step.mod, step.repeat);
        EXPECT_EQ(fullscreen(), step.after) << SDL_GetKeyName(step.key) << " mod " << step.mod;
    }
    // The picture still goes to the window, whatever its size now.
    kit::PresentFrame();
}

TEST_F(KitWindow, KeysButtonsAndClockReadTheRealDevices) {
    EXPECT_EQ(kit::GetMouseButtons(), 0);
    EXPECT_FALSE(kit::IsKeyDown(1));
    const int before = kit::GetMillis();
    kit::Sleep(2);
    // The clock is real here, so the test asks only that it does not run backwards, not that
    // exactly 2 have passed.
    EXPECT_GE(kit::GetMillis(), before);
    EXPECT_GE(before, 0);
}

// The pointer is read from the system once per pass: moves after the snapshot are seen only by
// the next one, and the confinement's move is seen at once.
TEST_F(KitWindow, ThePointerIsReadOncePerPassAndTheConfinementUpdatesIt) {
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    SDL_WarpMouseInWindow(window, 100, 50);
    kit::SnapshotInput();
    int x = 0, y = 0;
    kit::GetMousePosition(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    SDL_WarpMouseInWindow(window, 300, 200);  // the player moves on within the pass
    kit::GetMousePosition(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    // The position is clamped to (640, 0) and replaces the one from the snapshot, so it is read
    // back without a new SnapshotInput. The next snapshot then replaces it with the window's own
    // pointer.
    kit::SetMousePosition(700, -5);
    kit::GetMousePosition(&x, &y);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 0);
    SDL_WarpMouseInWindow(window, 12, 34);
    kit::SnapshotInput();
    kit::GetMousePosition(&x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
}

TEST_F(KitWindow, WatchModeTakesInputFromTheScriptButPlaysForReal) {
    // SetUp has already started the plain window host, so PlatformInit is called again to start
    // with the new choice.
    kit::UseWindowKitWithScriptedInput();
    ASSERT_EQ(kit::PlatformInit(), 0);
    kit::ScriptSetMouse(-30, 700);
    int x = 0, y = 0;
    kit::GetMousePosition(&x, &y);
    EXPECT_EQ(x, -30);
    EXPECT_EQ(y, 700);
    kit::SetMousePosition(x, y);
    kit::GetMousePosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 480);
    kit::ScriptSetButtons(1);
    kit::ScriptSetEscape(true);
    EXPECT_EQ(kit::GetMouseButtons(), 1);
    EXPECT_TRUE(kit::IsKeyDown(1));

    WriteWav(folder.File("a.wav"), 500);
    const std::string name = folder.File("a.wav");
    kit::PlaySound(kit::LoadSound(name.c_str(), 3), kit::PlayType::Once);
    // The sound really plays on mixer channel 0 and is also entered in the script's record by
    // name.
    EXPECT_EQ(Mix_Playing(0), 1);
    EXPECT_EQ(kit::ScriptTakeSounds(), std::vector<std::string>{name});

    EXPECT_EQ(kit::PumpMessages(), 0);
    kit::ScriptCloseWindow();
    EXPECT_EQ(kit::PumpMessages(), -1);
}

TEST(KitWindowNoDisplay, RefusesToRunInvisibleAndSaysWhy) {
    const char* keep[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    // The old values are kept as strings because unsetenv may invalidate the pointer from getenv.
    // The two lists run parallel to keep, and had tells a variable that was unset from one that
    // was empty.
    std::vector<std::string> saved;
    std::vector<bool> had;
    for (const char* name : keep) {
        const char* value = std::getenv(name);
        had.push_back(value != nullptr);
        saved.emplace_back(value != nullptr ? value : "");
        // SDL_VIDEODRIVER must go as well: the fixture sets it to dummy for the whole process, and
        // with it the kit would start without a display.
        unsetenv(name);
    }
    kit::UseWindowKit();
    EXPECT_EQ(kit::PlatformInit(), -1);
    EXPECT_NE(std::string(kit::PlatformError()), "");
    EXPECT_EQ(kit::PumpMessages(), -1);  // a game that goes on anyway ends at once
    EXPECT_EQ(kit::LoadImage("image/00_g_golem.bmp"), -1);
    kit::PlatformEnd();
    // Puts back only what was there before, so a variable that was unset stays unset for later
    // tests.
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (had[i]) setenv(keep[i], saved[i].c_str(), 1);
    }
}

}  // namespace
