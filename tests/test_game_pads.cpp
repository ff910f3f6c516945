// Gamepads in the window host, through SDL's virtual game controller and its mapping: a whole game
// played with a pad replays to the same score, a pad pulled out holds nothing, and the mappings of
// Data/gamecontrollerdb.txt and SDL_GAMECONTROLLERCONFIG are taken.
#include <gtest/gtest.h>
#include <SDL.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "app/run_game.h"
#include "battle/battle_scene.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "tests/support/temp_dir.h"
#include "tools/replay/replay_run.h"

namespace {
#if defined(_WIN32)
// Windows has no setenv: _putenv_s sets a variable, and with "" removes it.
int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
int unsetenv(const char* name) { return _putenv_s(name, ""); }
#endif

// SDL's virtual game controller and the mapping SDL gives it: buttons and axes in SDL's own
// order, the triggers full axes from -32768 (let go) to 32767 (pressed).
enum Axis { kLeftX, kLeftY, kLeftTrigger = 4, kRightTrigger = 5, kAxes = 6 };
enum Button { kA, kB, kX, kLeftShoulder = 9, kRightShoulder = 10, kButtons = 15 };
constexpr Sint16 kTriggerUp = -32768, kTriggerDown = 32767;

struct VirtualPad {
    int index = -1;
    SDL_Joystick* joystick = nullptr;
};

VirtualPad PlugInPad() {
    VirtualPad pad;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return pad;
    pad.index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, kAxes, kButtons, 0);
    if (pad.index >= 0) pad.joystick = SDL_JoystickOpen(pad.index);
    return pad;
}

// One stretch of a game played with the pad.
struct PadStep {
    int passes;
    int goalX, goalY;  // where the stick takes the pointer; -1: the stick rests
    bool a, x, leftTrigger, rightTrigger;
};

struct PadGame {
    const std::vector<PadStep>* steps = nullptr;
    VirtualPad pad;
    long passes = 0;  // the pass that closes the window
    std::vector<std::uint32_t> distances;  // one a battle pass
};

// The stick tilted along one axis toward the goal: fully while far, one pixel a frame near it.
void Steer(SDL_Joystick* joystick, int goalX, int goalY) {
    int x = 0, y = 0;
    kit::GetMousePosition(&x, &y);
    const int dx = goalX - x, dy = goalY - y;
    const bool across = std::abs(dx) >= std::abs(dy);
    const int left = across ? dx : dy;
    const int tilt = std::abs(left) >= 10 ? 32767 : left != 0 ? 10500 : 0;
    SDL_JoystickSetVirtualAxis(joystick, kLeftX, static_cast<Sint16>(across ? (dx < 0 ? -tilt : tilt) : 0));
    SDL_JoystickSetVirtualAxis(joystick, kLeftY, static_cast<Sint16>(across ? 0 : (dy < 0 ? -tilt : tilt)));
}

void DrivePad(void* context, long pass) {
    auto& game = *static_cast<PadGame*>(context);
    long first = 1;
    for (const PadStep& step : *game.steps) {
        if (pass >= first && pass < first + step.passes) {
            SDL_Joystick* j = game.pad.joystick;
            if (step.goalX >= 0) {
                Steer(j, step.goalX, step.goalY);
            } else {
                SDL_JoystickSetVirtualAxis(j, kLeftX, 0);
                SDL_JoystickSetVirtualAxis(j, kLeftY, 0);
            }
            SDL_JoystickSetVirtualButton(j, kA, step.a ? 1 : 0);
            SDL_JoystickSetVirtualButton(j, kX, step.x ? 1 : 0);
            SDL_JoystickSetVirtualAxis(j, kLeftTrigger, step.leftTrigger ? kTriggerDown : kTriggerUp);
            SDL_JoystickSetVirtualAxis(j, kRightTrigger, step.rightTrigger ? kTriggerDown : kTriggerUp);
            return;
        }
        first += step.passes;
    }
    if (pass == first) {
        game.passes = pass;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

void NoteDistance(void* context, long, const InputState&, const TitleScene*, const BattleScene* battle) {
    if (battle != nullptr) static_cast<PadGame*>(context)->distances.push_back(battle->advance.distance);
}

class GamePads : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The dummy driver's window never has the keyboard focus, without which SDL drops pad input.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        LinkGameFiles(work.path());
        kit::UseWindowKit();
    }
    void TearDown() override {
        kit::PlatformEnd();
        kit::UseWindowKit();
        unsetenv("STONESTOMP_RECORD");
    }
    TempWorkDir work;
};

TEST_F(GamePads, AWholeGameWithOnlyAPadReplaysToTheSameScore) {
    const std::vector<PadStep> steps = {
        {5, -1, -1, false, false, false, false},
        {1, -1, -1, true, false, false, false},   // A skips the intro
        {3, -1, -1, false, false, false, false},
        {60, 120, 212, false, false, false, false},  // the stick takes the pointer to Start
        {1, 120, 212, true, false, false, false},    // A clicks it
        {320, 450, 150, false, false, false, false},  // the title leaves, the battle starts
        {30, 450, 150, false, false, false, true},    // the right trigger charges the front arm
        {30, 500, 100, false, false, false, false},   // released: the punch
        {70, 500, 100, false, false, true, false},    // the left trigger: the rear arm
        {30, 300, 200, false, false, false, false},
        {40, 300, 200, false, false, true, true},     // both arms at once
        {30, 300, 200, false, false, false, false},
        {1, 300, 200, false, true, false, false},     // X dashes
        {90, -1, -1, false, false, false, false},
    };
    const std::string recording = (work.path() / "pad_game.txt").string();
    setenv("STONESTOMP_RECORD", recording.c_str(), 1);
    PadGame game;
    game.steps = &steps;
    game.pad = PlugInPad();
    ASSERT_NE(game.pad.joystick, nullptr) << SDL_GetError();
    RunHooks hooks;
    hooks.context = &game;
    hooks.beforePass = DrivePad;
    hooks.afterPass = NoteDistance;
    ASSERT_EQ(RunGame(hooks), 0);
    unsetenv("STONESTOMP_RECORD");
    ASSERT_GT(game.passes, 0);
    ASSERT_FALSE(game.distances.empty()) << "the pad never started a game";
    EXPECT_GT(game.distances.back(), 0U);

    const ParsedScript script = ParseReplayScript(ReadText(recording));
    ASSERT_EQ(script.errorLine, 0) << script.error;
    std::vector<std::uint32_t> replayed;
    int punches = 0, dashes = 0;
    ReplayOptions options;
    options.observer = [&](long, const TitleScene*, const BattleScene* battle, const std::vector<std::string>& sounds) {
        if (battle != nullptr) replayed.push_back(battle->advance.distance);
        for (const std::string& s : sounds) {
            punches += s == "sound/03_se_atack.wav";
            dashes += s == "sound/02_se_dush.wav";
        }
    };
    const ReplayResult result = RunReplay(script, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.passes, game.passes);
    EXPECT_EQ(replayed, game.distances);
    EXPECT_GE(punches, 3) << "front, rear and both together";
    EXPECT_GE(dashes, 1);
}

TEST_F(GamePads, APadPulledOutWhileChargingHoldsNothing) {
    ASSERT_EQ(kit::PlatformInit(), 0) << kit::PlatformError();
    VirtualPad pad = PlugInPad();  // plugged in while the game runs
    ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
    EXPECT_EQ(kit::PumpMessages(), 0);
    SDL_JoystickSetVirtualAxis(pad.joystick, kRightTrigger, kTriggerDown);
    SDL_JoystickSetVirtualButton(pad.joystick, kX, 1);
    kit::SnapshotInput();
    EXPECT_EQ(kit::GetMouseButtons(), 6);
    SDL_JoystickSetVirtualButton(pad.joystick, kLeftShoulder, 1);
    kit::SnapshotInput();
    EXPECT_EQ(kit::GetMouseButtons(), 7);

    SDL_JoystickClose(pad.joystick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(pad.index), 0);
    kit::SnapshotInput();  // before the window's messages said so
    EXPECT_EQ(kit::GetMouseButtons(), 0);
    EXPECT_EQ(kit::PumpMessages(), 0);
    kit::SnapshotInput();
    EXPECT_EQ(kit::GetMouseButtons(), 0);
}
}  // namespace

namespace {
bool Mapped(const char* guid) {
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
    SDL_free(mapping);
    return mapping != nullptr;
}
}  // namespace

// The mapping file's lines for this system are taken (not those for another), and so is SDL's
// variable; a damaged file costs nothing but its own lines.
TEST_F(GamePads, MappingsComeFromTheDataFolderAndTheEnvironment) {
    const std::string platform = SDL_GetPlatform();
    std::ofstream("Data/gamecontrollerdb.txt")
        << "# mappings for pads SDL does not know\n"
        << "03000000aaaa00000000000000000000,File Pad,a:b0,b:b1,leftx:a0,lefty:a1,platform:" << platform << ",\n"
        << "03000000bbbb00000000000000000000,Other Pad,a:b0,platform:Nowhere,\n"
        << "not a mapping at all\n";
    setenv("SDL_GAMECONTROLLERCONFIG", "03000000cccc00000000000000000000,Env Pad,a:b0,b:b1,leftx:a0,lefty:a1,", 1);
    ASSERT_EQ(kit::PlatformInit(), 0) << kit::PlatformError();
    EXPECT_TRUE(Mapped("03000000aaaa00000000000000000000"));
    EXPECT_FALSE(Mapped("03000000bbbb00000000000000000000"));
    EXPECT_TRUE(Mapped("03000000cccc00000000000000000000"));
    kit::PlatformEnd();
    unsetenv("SDL_GAMECONTROLLERCONFIG");
}
