// Runs the real game from a parsed replay script through the scripted kit.
#include "tools/replay/replay_run.h"
#include <cstdio>
#include "app/run_game.h"
#include "platform/hosts/scripted.h"
#include "tools/replay/replay_trace.h"

namespace {
struct Replay {
    const ParsedScript* script = nullptr;
    const ReplayOptions* options = nullptr;
    std::size_t stepIndex = 0;
    long stepPassesLeft = 0;
    ReplayResult result;
};

void BeforePass(void* context, long pass) {
    auto& r = *static_cast<Replay*>(context);
    const auto& steps = r.script->steps;
    if (r.stepPassesLeft == 0 && r.stepIndex < steps.size()) {
        r.stepPassesLeft = steps[r.stepIndex].count;
        ++r.stepIndex;
    }
    if (r.stepIndex > 0) {
        const ScriptStep& step = steps[r.stepIndex - 1];
        ScriptSetMouse(step.x, step.y);
        ScriptSetButtons(step.buttons);
        ScriptSetEscape(step.escape);
    }
    if (r.stepPassesLeft > 0) --r.stepPassesLeft;
    // The last frame of the script closes the window: that pass still runs to its end.
    if (pass >= r.script->totalFrames) ScriptCloseWindow();
}

void AfterPass(void* context, long pass, const InputState&, const TitleScene* title, const BattleScene* battle) {
    auto& r = *static_cast<Replay*>(context);
    const ReplayOptions& options = *r.options;
    r.result.passes = pass;
    const std::vector<std::string> sounds = ScriptTakeSounds();
    if (options.trace != nullptr) {
        const std::string line = TraceLine(pass, title, battle, sounds, ScriptCurrentMusic());
        std::fputs(line.c_str(), options.trace);
        std::fputc('\n', options.trace);
    }
    if (options.shots.count(pass) != 0) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06ld.bmp", pass);
        if (!ScriptSaveBackBuffer((options.shotDir + name).c_str())) r.result.shotFailed = true;
    }
    if (options.observer) options.observer(pass, title, battle, sounds);
}
}  // namespace

ReplayResult RunReplay(const ParsedScript& script, const ReplayOptions& options) {
    Replay replay;
    replay.script = &script;
    replay.options = &options;
    if (options.watch) {
        UseWindowKitWithScriptedInput();
    } else {
        UseScriptedKit({.drawPixels = !options.shots.empty(), .recordDrawCalls = false});
    }
    RunHooks hooks;
    hooks.context = &replay;
    hooks.beforePass = BeforePass;
    hooks.afterPass = AfterPass;
    hooks.randomDraws = script.randomDraws;
    hooks.heldButtons = script.heldButtons;
    replay.result.status = RunGame(hooks);
    return replay.result;
}
