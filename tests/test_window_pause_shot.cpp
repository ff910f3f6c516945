// The window host behind other windows (the pause, its picture, its sound, and who never pauses)
// and F12's screenshots: equal to the replay tool's picture of the same pass, and a folder that
// cannot be written said and survived.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include "app/run_game.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "tests/support/kit_test_files.h"
#include "tests/support/temp_dir.h"
#include "tools/replay/replay_run.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {
namespace fs = std::filesystem;

// SDL_PushEvent copies the event into its queue, so the local can go out of scope. Everything but
// the type and the window event code stays zero, so the event carries no window id, and the real
// window never moves or loses focus.
void Push(Uint8 windowEvent) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = windowEvent;
    SDL_PushEvent(&event);
}

// Queues a key down with no matching key up. Only the key symbol is set; the scancode and the
// repeat flag stay zero.
void PressKey(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

// The PNG's pixels as 0xRRGGBB, row by row; empty when it cannot be read.
std::vector<std::uint32_t> ReadPng(const fs::path& file, int* width, int* height) {
    int channels = 0;
    // The last argument asks for three channels whatever the file holds, so the loop can step
    // three bytes a pixel. Callers start width and height at 0, so a failed read shows up in their
    // size check.
    unsigned char* data = stbi_load(file.string().c_str(), width, height, &channels, 3);
    std::vector<std::uint32_t> pixels;
    if (data == nullptr) return pixels;
    for (int i = 0; i < *width * *height; ++i) {
        const unsigned char* p = data + i * 3;
        pixels.push_back(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
    }
    stbi_image_free(data);
    return pixels;
}

std::vector<fs::path> Screenshots() {
    std::vector<fs::path> files;
    std::error_code error;
    // With the error_code form a missing folder gives an empty list instead of an exception. The
    // order of the entries is unspecified.
    for (const auto& entry : fs::directory_iterator("Screenshots", error)) files.push_back(entry.path());
    return files;
}

// Reads the window with SDL id 1, the id SDL gives the first window. No surface, or a point past
// the right or lower edge, gives 0, which looks the same as black.
std::uint32_t WindowPixel(int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(1));
    if (surface == nullptr || x >= surface->w || y >= surface->h) return 0;
    // The pitch is in bytes and the pixels are four bytes wide, hence the division; the mask drops
    // the unused top byte.
    return static_cast<const std::uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFFFFFFu;
}

// Runs the window host on SDL's dummy drivers, so no display or sound device is needed. Tests call
// PlatformInit themselves, because the kit and the pause setting are chosen before it.
class WindowHost : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        kit::UseWindowKit();
        // At scale 1 a window pixel is a picture pixel, so WindowPixel can be given picture
        // coordinates.
        kit::SetDisplayChoice(1, kit::ScreenChoice::Window);
    }
    // Runs even when an ASSERT ended the test early, and puts back the process-wide choices so
    // that the next test does not inherit them.
    void TearDown() override {
        kit::PlatformEnd();
        kit::SetBackgroundPause(true);
        kit::SetDisplayChoice(0, kit::ScreenChoice::AsGameAsks);
        kit::UseWindowKit();
    }
    // A red picture with a white pixel at its top left, shown, and the back buffer cleared as
    // the frame step does.
    void ShowRedPicture() {
        kit::DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, kit::MakeColor(200, 0, 0), kit::Fill::Filled);
        kit::DrawBox(0, 0, 1, 1, kit::MakeColor(255, 255, 255), kit::Fill::Filled);
        kit::PresentFrame();
        kit::StartPass();
    }
    TempWorkDir work;
};

// Away and back again, from another thread after a known time: true when PumpMessages waited.
bool WaitsWhileAway(Uint8 away, Uint8 back, std::atomic<int>* pausedChannels = nullptr) {
    // Queued before PumpMessages is called, so that call is the one that meets it.
    Push(away);
    std::atomic<bool> sent{false};
    std::thread helper([&] {
        // The delay separates the two outcomes: a pump that does not wait has to return within
        // these 100 ms, while sent is still false.
        SDL_Delay(100);
        if (pausedChannels != nullptr) *pausedChannels = Mix_Paused(-1);
        // Set before the event is pushed: a pump woken by that event then surely finds it true.
        sent = true;
        Push(back);
    });
    const int result = kit::PumpMessages();
    // Read before the join, after which it would be true in every case.
    const bool waited = sent;
    helper.join();
    EXPECT_EQ(result, 0);
    // A pump that did not wait leaves the second event to come, so the queue is emptied here
    // before the next case.
    while (kit::PumpMessages() == 0 && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    }
    return waited;
}

TEST_F(WindowHost, BehindAnotherWindowOrMinimisedNoPassRunsUnlessAskedToRunOn) {
    struct Case {
        const char* name;
        Uint8 away, back;
        bool pause;   // SetBackgroundPause
        bool watch;   // the replay tool's watch mode
        bool waits;
    };
    // The last row leaves the background pause on and still expects no wait: scripted input alone
    // keeps the game running.
    const Case cases[] = {
        {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, true, false, true},
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, true, false, true},
        {"--no-pause runs on", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, false, false, false},
        {"--no-pause minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, false, false, false},
        {"a watched recording runs on", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, true, true, false},
    };
    for (const Case& c : cases) {
        kit::SetBackgroundPause(c.pause);
        if (c.watch) kit::UseWindowKitWithScriptedInput();
        else kit::UseWindowKit();
        ASSERT_EQ(kit::PlatformInit(), 0) << kit::PlatformError();
        EXPECT_EQ(WaitsWhileAway(c.away, c.back), c.waits) << c.name;
        kit::PlatformEnd();
    }
}

// The paused window shows the last picture at half brightness with the word over it; the game's
// back buffer keeps what the game left there, the sound waits and goes on afterwards.
TEST_F(WindowHost, ThePausedPictureIsTheHostsAndTheSoundWaits) {
    ASSERT_EQ(kit::PlatformInit(), 0) << kit::PlatformError();
    TempFolder folder;
    WriteWav(folder.File("long.wav"), 3000);
    kit::PlaySound(kit::LoadSound(folder.File("long.wav").c_str(), 3), kit::PlayType::Once);
    ASSERT_EQ(Mix_Playing(-1), 1);
    ShowRedPicture();
    EXPECT_EQ(WindowPixel(5, 5), 0xC80000u);
    std::atomic<int> paused{-1};
    EXPECT_TRUE(WaitsWhileAway(SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, &paused));
    // Mix_Paused(-1) counts paused channels; the helper thread took this number just before it
    // sent the focus back.
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(Mix_Paused(-1), 0);
    // Mix_Playing counts paused channels too, so together with the zero above this means the sound
    // has resumed and not run out.
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(WindowPixel(5, 5), 0x640000u);  // half of 200
    // 255 halves to 127, which is 0x7F, rounded down.
    EXPECT_EQ(WindowPixel(0, 0), 0x7F7F7Fu);
    int white = 0;
    // The picture's one white pixel is at the top left and dimmed, so full white on this row can
    // only come from the lettering.
    for (int x = 200; x < 440; ++x) white += WindowPixel(x, 240) == 0xFFFFFFu;
    EXPECT_GT(white, 20) << "the word Paused across the middle";
    // ShowRedPicture left the back buffer cleared, so dimming or lettering drawn into it would
    // show here.
    EXPECT_EQ(kit::ScriptPixel(5, 5) & 0xFFFFFFu, 0u) << "the game's picture is left alone";
}

TEST_F(WindowHost, F12WritesThePictureShownAndAFolderThatCannotBeWrittenIsSaid) {
    ASSERT_EQ(kit::PlatformInit(), 0) << kit::PlatformError();
    ShowRedPicture();
    for (int shot = 0; shot < 2; ++shot) {
        testing::internal::CaptureStderr();
        PressKey(SDLK_F12);
        EXPECT_EQ(kit::PumpMessages(), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("screenshot saved to"), std::string::npos);
    }
    const std::vector<fs::path> files = Screenshots();
    ASSERT_EQ(files.size(), 2U) << "two within a second: two files";
    for (const fs::path& file : files) {
        EXPECT_EQ(file.extension(), ".png");
        EXPECT_EQ(file.filename().string().rfind("StoneStomp-20", 0), 0U) << file;
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = ReadPng(file, &width, &height);
        // An unreadable file gives 0 here and stops the test before the empty vector is indexed.
        ASSERT_EQ(width * height, kit::kScreenWidth * kit::kScreenHeight);
        // The back buffer is already cleared by now, so these colours can only come from the
        // picture that was presented.
        EXPECT_EQ(pixels[0], 0xFFFFFFu);
        EXPECT_EQ(pixels[1], 0xC80000u);
        EXPECT_EQ(pixels.back(), 0xC80000u);
    }

    // A plain file takes the folder's name, so the folder cannot be created.
    fs::remove_all("Screenshots");
    WriteText("Screenshots", "a file where the folder would be");
    testing::internal::CaptureStderr();
    PressKey(SDLK_F12);
    EXPECT_EQ(kit::PumpMessages(), 0) << "the game plays on";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not be written to Screenshots"), std::string::npos) << said;
    EXPECT_EQ(ReadText("Screenshots"), "a file where the folder would be");
}

// A whole game in the window: F12 at a pass gives, pixel for pixel, the replay tool's picture of
// the pass before (the picture that pass showed), from the game's own recording.
struct ShotGame {
    long f12Pass = 90, closePass = 95;
};

// The context must point to a ShotGame that outlives the run. The quit event is what ends the
// game, so closePass has to come after f12Pass.
void PressF12ThenClose(void* context, long pass) {
    const auto& game = *static_cast<ShotGame*>(context);
    if (pass == game.f12Pass) PressKey(SDLK_F12);
    if (pass == game.closePass) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

TEST_F(WindowHost, F12sPictureIsTheReplayToolsPictureOfThePassShown) {
    LinkGameFiles(work.path());
    const std::string recording = (work.path() / "game.txt").string();
    setenv("STONESTOMP_RECORD", recording.c_str(), 1);
    ShotGame game;
    RunHooks hooks;
    hooks.context = &game;
    hooks.beforePass = PressF12ThenClose;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(hooks), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // Cleared before the first ASSERT and before the replay, so neither the replay nor a later
    // test runs with it set.
    unsetenv("STONESTOMP_RECORD");
    const std::vector<fs::path> files = Screenshots();
    ASSERT_EQ(files.size(), 1U) << said;
    EXPECT_NE(said.find(fs::absolute(files[0]).string()), std::string::npos) << said;

    const ParsedScript script = ParseReplayScript(ReadText(recording));
    ASSERT_EQ(script.errorLine, 0) << script.error;
    ReplayOptions options;
    // F12 is queued before pass 90 draws, while the window still shows pass 89, so 90 - 1 = 89 is
    // the pass to compare.
    options.shots = {game.f12Pass - 1};
    options.shotDir = work.path().string();
    ASSERT_EQ(RunReplay(script, options).status, 0);
    // The name holds the pass number padded to six digits, so it has to change along with f12Pass.
    SDL_Surface* bmp = SDL_LoadBMP((work.path() / "frame-000089.bmp").string().c_str());
    ASSERT_NE(bmp, nullptr) << SDL_GetError();
    // Gives 32-bit pixels laid out as 0xRRGGBB, the form ReadPng returns. The conversion makes a
    // new surface, so the loaded one can be freed at once.
    SDL_Surface* replayed = SDL_ConvertSurfaceFormat(bmp, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(bmp);
    ASSERT_NE(replayed, nullptr);
    int width = 0, height = 0;
    const std::vector<std::uint32_t> shot = ReadPng(files[0], &width, &height);
    ASSERT_EQ(width, replayed->w);
    ASSERT_EQ(height, replayed->h);
    int different = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t want = static_cast<const std::uint32_t*>(replayed->pixels)[y * replayed->pitch / 4 + x];
            // The PNG's rows are packed, so they are indexed by width, while the surface goes by
            // its pitch. Counting gives one failure message instead of one for each pixel.
            different += (want & 0xFFFFFFu) != shot[static_cast<std::size_t>(y * width + x)];
        }
    }
    SDL_FreeSurface(replayed);
    EXPECT_EQ(different, 0);
}
}  // namespace
