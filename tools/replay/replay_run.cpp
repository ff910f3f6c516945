// Runs the real game from a parsed replay script through the scripted kit.
#include "tools/replay/replay_run.h"
#include <cstdio>
#include "app/run_game.h"
#include "platform/hosts/scripted.h"
#include "platform/kit/kit.h"
#include "tools/replay/replay_png.h"
#include "tools/replay/replay_trace.h"

namespace {
// Plays a parsed script through RunGame by way of two hooks that share one Replay. The hook before
// a pass feeds that pass's input to the kit; the one after it notes the pass number, then serves
// the trace, the pictures and the observer in that order. Replay borrows the script and the
// options by pointer, so both must stay alive until RunGame returns. RunReplay has to choose the
// kit before it starts the game.
struct Replay {
    const ParsedScript* script = nullptr;
    const ReplayOptions* options = nullptr;
    ScriptPlayhead playhead;
    ReplayResult result;
};

void BeforePass(void* context, long pass) {
    auto& r = *static_cast<Replay*>(context);
    FeedScriptPass(r.playhead, *r.script, pass);
}

void AfterPass(void* context, long pass, const InputState&, const TitleScene* title, const BattleScene* battle) {
    auto& r = *static_cast<Replay*>(context);
    const ReplayOptions& options = *r.options;
    r.result.passes = pass;
    // Fetched once, so that the trace line and the observer get the same list.
    const std::vector<std::string> sounds = kit::ScriptTakeSounds();
    if (options.trace != nullptr) {
        const std::string line = TraceLine(pass, title, battle, sounds, kit::ScriptCurrentMusic());
        std::fputs(line.c_str(), options.trace);
        std::fputc('\n', options.trace);
    }
    if (options.shots.count(pass) != 0) {
        char name[32];
        // Six digits keep the names in pass order when sorted, up to pass 999999: pass 42 gives
        // /frame-000042.png or /frame-000042.bmp.
        std::snprintf(name, sizeof name, "/frame-%06ld.%s", pass, options.shotPng ? "png" : "bmp");
        const std::string path = options.shotDir + name;
        const bool saved = options.shotPng
            ? WriteWholeFile(path, EncodePng(kit::ScriptBackBuffer(), kit::kScreenWidth, kit::kScreenHeight, options.shotScale))
            : kit::ScriptSaveBackBuffer(path.c_str());
        // A failed picture does not stop the replay, and no later success clears the flag.
        if (!saved) r.result.shotFailed = true;
    }
    if (options.observer) options.observer(pass, title, battle, sounds);
}
}  // namespace

void FeedScriptPass(ScriptPlayhead& head, const ParsedScript& script, long pass) {
    const auto& steps = script.steps;
    // With steps of 2 and 1 passes, the first call takes step 0 and leaves 1, the second leaves 0,
    // and the third takes step 1. Once the steps run out, the index stays at the end and the last
    // state is given again.
    if (head.stepPassesLeft == 0 && head.stepIndex < steps.size()) {
        head.stepPassesLeft = steps[head.stepIndex].count;
        ++head.stepIndex;
    }
    if (head.stepIndex > 0) {
        const ScriptStep& step = steps[head.stepIndex - 1];
        kit::ScriptSetMouse(step.x, step.y);
        kit::ScriptSetButtons(step.buttons);
        kit::ScriptSetEscape(step.escape);
    }
    if (head.stepPassesLeft > 0) --head.stepPassesLeft;
    if (pass >= script.totalFrames) kit::ScriptCloseWindow();
}

ReplayResult RunReplay(const ParsedScript& script, const ReplayOptions& options) {
    Replay replay;
    replay.script = &script;
    replay.options = &options;
    if (options.watch) {
        kit::UseWindowKitWithScriptedInput();
    } else {
        const bool pixels = options.drawPixels || !options.shots.empty();
        // Pictures need drawn pixels, and drawn pixels turn the game's files on even when
        // gameFiles is off.
        kit::UseScriptedKit({.drawPixels = pixels, .recordDrawCalls = false, .gameFiles = options.gameFiles || pixels});
    }
    RunHooks hooks;
    hooks.context = &replay;
    hooks.beforePass = BeforePass;
    hooks.afterPass = AfterPass;
    hooks.randomDraws = script.randomDraws;
    hooks.heldButtons = script.heldButtons;
    replay.result.status = RunGame(hooks);
    // The files are there again for whatever the program does next.
    if (!options.gameFiles) kit::UseScriptedKit();
    return replay.result;
}
