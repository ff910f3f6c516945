// RunGame: start-up, the one frame loop with its scene switches, and shutdown.
#pragma once

struct InputState;
struct TitleScene;
struct BattleScene;

// Optional observers of the frame loop, for the replay tool and whole-program tests.
struct RunHooks {
    void* context = nullptr;
    // Before each pass's FrameStep; pass is 1-based.
    void (*beforePass)(void* context, long pass) = nullptr;
    // After the pass's scene update and drawing, before any scene switch of that pass.
    // Exactly one of title and battle is non-null.
    void (*afterPass)(void* context, long pass, const InputState& input, const TitleScene* title,
                      const BattleScene* battle) = nullptr;
    // Where a best run's game began: generator outputs to skip, buttons down before the first pass.
    long long randomDraws = 0;
    int heldButtons = 0;
};

// Fixed kit settings, in order, before any image is loaded. False when the kit could not start.
bool ApplyStartupSettings();
// Runs the game until Escape, the window's close box or the title's Quit. The exit status:
// 0, or 1 when the kit could not start (the cause is printed on standard error).
int RunGame();
int RunGame(const RunHooks& hooks);
