// The settings screen with only a pad (SDL's virtual game controller) in the window host: Start
// opens it in the middle of a battle, the D-pad sets the effects to 30 % and the music to 0 and
// chooses the left arm's row, a key binds it, Start closes it. The mixer then plays at those
// volumes, the files hold them, and the game's recording replays to the same distance pass for pass.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include "app/run_game.h"
#include "battle/battle_scene.h"
#include "platform/hosts/play_keys.h"
#include "platform/hosts/player_settings.h"
#include "platform/hosts/scripted.h"
#include "platform/kit/kit.h"
#include "save/key_config.h"
#include "save/settings_file.h"
#include "tests/support/temp_dir.h"
#include "tools/replay/replay_run.h"

namespace {
// The values follow SDL's game controller numbering, gaps included, because the virtual pad is
// driven by raw index.
enum Button { kA, kB, kX, kStart = 6, kUp = 11, kDown = 12, kLeft = 13, kButtons = 15 };
enum Axis { kLeftX, kLeftY, kLeftTrigger = 4, kRightTrigger = 5, kAxes = 6 };
// A raw trigger axis rests at its minimum. Leaving it at 0 would mean a trigger pulled half way.
constexpr Sint16 kTriggerUp = -32768, kTriggerDown = 32767;
constexpr long kOpenPass = 480;  // in the battle
constexpr long kLastPass = 700;

struct PadGame {
    SDL_Joystick* pad = nullptr;
    // It must be joined before the struct goes, as destroying a joinable std::thread ends the
    // program.
    std::thread screen;               // the player's hands while the screen is open
    std::vector<std::uint32_t> distances;
    int musicAfter = -1, effectsAfter = -1;
    long passes = 0;
};

// Both the press and the release last 80 ms, so that code polling the pad sees each of them.
// Without the second wait, repeated presses could merge into one.
void Press(SDL_Joystick* pad, int button) {
    SDL_JoystickSetVirtualButton(pad, button, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    SDL_JoystickSetVirtualButton(pad, button, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
}

// This runs on a thread of its own because the game makes no passes while the screen is open, so
// Drive cannot press anything then.
void UseScreen(SDL_Joystick* pad) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Drive pressed Start and cannot release it now. Left down, the closing press at the end would
    // not be a new one.
    SDL_JoystickSetVirtualButton(pad, kStart, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    Press(pad, kDown);
    // Each press takes off 10, so seven bring the effects from 100 to 30, and the ten further down
    // bring the music from 100 to 0.
    for (int i = 0; i < 7; ++i) Press(pad, kLeft);
    Press(pad, kUp);
    for (int i = 0; i < 10; ++i) Press(pad, kLeft);
    for (int i = 0; i < 12; ++i) Press(pad, kDown);
    // A makes the chosen row wait for a key. The pushed event then supplies one, since this test
    // has no keyboard.
    Press(pad, kA);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&key);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Press(pad, kStart);
}

// The title skipped and Start chosen with the stick and A, then the arms in turn.
void Drive(void* context, long pass) {
    auto& game = *static_cast<PadGame*>(context);
    SDL_Joystick* j = game.pad;
    int x = 0, y = 0;
    kit::GetMousePosition(&x, &y);
    const bool toStart = pass >= 10 && pass <= 70;
    const int goalX = toStart ? 120 : 420, goalY = toStart ? 212 : 150;
    const int dx = goalX - x, dy = goalY - y;
    // Within 4 pixels of the goal the stick is centred, so the pointer settles instead of swinging
    // about it. At x = 100 with the goal at 120, dx is 20 and the stick goes right.
    SDL_JoystickSetVirtualAxis(j, kLeftX, static_cast<Sint16>(std::abs(dx) > 4 ? (dx < 0 ? -20000 : 20000) : 0));
    SDL_JoystickSetVirtualAxis(j, kLeftY, static_cast<Sint16>(std::abs(dy) > 4 ? (dy < 0 ? -20000 : 20000) : 0));
    // Each press lasts a single pass. The one at pass 70 is the last pass steered to Start, which
    // gives the pointer sixty passes to get there.
    SDL_JoystickSetVirtualButton(j, kA, pass == 6 || pass == 70 ? 1 : 0);
    const long phase = pass % 60;
    // In a cycle of 60 passes the right trigger is held for 0 to 24 and the left for 30 to 54,
    // with both released in between. Pass 425 has phase 5, so the right one is down.
    SDL_JoystickSetVirtualAxis(j, kRightTrigger, pass > 400 && phase < 25 ? kTriggerDown : kTriggerUp);
    SDL_JoystickSetVirtualAxis(j, kLeftTrigger, pass > 400 && phase >= 30 && phase < 55 ? kTriggerDown : kTriggerUp);
    if (pass == kOpenPass) {
        SDL_JoystickSetVirtualButton(j, kStart, 1);
        game.screen = std::thread(UseScreen, j);
    }
    // A volume of -1 asks for the current value without changing it. By this pass the screen has
    // closed and its volumes must be in force.
    if (pass == kOpenPass + 5) {
        game.musicAfter = Mix_VolumeMusic(-1);
        game.effectsAfter = Mix_Volume(0, -1);
    }
    if (pass == kLastPass) {
        game.passes = pass;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

void NoteDistance(void* context, long, const InputState&, const TitleScene*, const BattleScene* battle) {
    if (battle != nullptr) static_cast<PadGame*>(context)->distances.push_back(battle->advance.distance);
}
}  // namespace

TEST(SettingsPad, StartOpensTheScreenAndTheGameReplaysAsIfItNeverOpened) {
    // The last argument 0 keeps a driver that is already set, while the two calls below overwrite.
    setenv("SDL_VIDEODRIVER", "dummy", 0);  // the real-window run (xvfb_settings_pad.sh) chooses x11
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL drops joystick input while no window has the focus unless this hint is set.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    TempWorkDir work;
    LinkGameFiles(work.path());
    kit::UseWindowKit();
    const std::string recording = (work.path() / "pad_settings.txt").string();
    setenv("STONESTOMP_RECORD", recording.c_str(), 1);
    // As the game's start hands them over.
    UsePlayerSettings(ReadSettingsFile());
    SetSettingsSaver([](const SettingsChange& change) { SaveSettingsChanges(change); });

    PadGame game;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    // This returns a device index, negative on failure, which is what SDL_JoystickOpen takes.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, kAxes, kButtons, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    game.pad = SDL_JoystickOpen(index);
    ASSERT_NE(game.pad, nullptr) << SDL_GetError();
    RunHooks hooks;
    hooks.context = &game;
    hooks.beforePass = Drive;
    hooks.afterPass = NoteDistance;
    ASSERT_EQ(RunGame(hooks), 0);
    // The thread exists only if the run got as far as kOpenPass.
    if (game.screen.joinable()) game.screen.join();
    unsetenv("STONESTOMP_RECORD");
    // The saver and the settings outlive this run, so they are reset before the replay below and
    // any later test.
    SetSettingsSaver(nullptr);
    UsePlayerSettings(PlayerSettings{});
    kit::UseWindowKit();

    ASSERT_EQ(game.passes, kLastPass) << "the screen never closed";
    ASSERT_GT(game.distances.size(), 100u) << "the pad never started a battle";
    EXPECT_EQ(game.musicAfter, 0);
    // This is integer arithmetic: 30 * 128 / 100 = 38.
    EXPECT_EQ(game.effectsAfter, 30 * MIX_MAX_VOLUME / 100);
    const PlayerSettings stored = ReadSettingsFile();
    EXPECT_EQ(stored.musicVolume, 0);
    EXPECT_EQ(stored.effectsVolume, 30);
    KeyConfig keys;
    LoadKeyConfig(keys);
    EXPECT_EQ(keys.keyList, (std::vector<std::int32_t>{200, 205, 208, 203, 0x1E, 45, 42}));

    const ParsedScript script = ParseReplayScript(ReadText(recording));
    ASSERT_EQ(script.errorLine, 0) << script.error;
    std::vector<std::uint32_t> replayed;
    ReplayOptions options;
    options.observer = [&](long, const TitleScene*, const BattleScene* battle, const std::vector<std::string>&) {
        if (battle != nullptr) replayed.push_back(battle->advance.distance);
    };
    const ReplayResult result = RunReplay(script, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.passes, game.passes);
    // The replay never opens the screen, so equal lists mean that the time spent in it added no
    // pass and moved nothing in the battle.
    EXPECT_EQ(replayed, game.distances);
}
