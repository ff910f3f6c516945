// The page's entry point: the game as the player plays it, or, when the page fetched a best run to
// watch, that run played at the game's pace with its sound while the player's input is ignored.
#include <emscripten.h>
#include <climits>
#include <string>
#include "app/best_run.h"
#include "save/run_file.h"
#include "app/run_game.h"
#include "app/start_game.h"
#include "battle/battle_scene.h"
#include "platform/hosts/scripted.h"
#include "platform/kit/kit.h"
#include "platform/system/start_failure.h"
#include "tools/replay/replay_run.h"
#include "save/replay_script.h"

namespace {

// The run the page fetched before the game started (Module.stonestompWatchRun): its size in bytes,
// -1 when the page is not watching.
EM_JS(double, web_watched_size, (), {
    var run = Module.stonestompWatchRun;
    return typeof run === 'string' ? lengthBytesUTF8(run) : -1;
});
EM_JS(void, web_watched_text, (char* out, int size), { stringToUTF8(Module.stonestompWatchRun, out, size); });
EM_JS(void, web_watch_failed, (const char* why), {
    if (Module.onWatchFailed) Module.onWatchFailed(UTF8ToString(why));
});
// Each pass: how far the watched run is; `ended` once its last pass has been played.
EM_JS(void, web_watch_pass, (double pass, double distance, const char* metres, int ended), {
    var watch = Module.stonestompWatch || (Module.stonestompWatch = {});
    watch.passes = pass;
    if (!ended) return;
    watch.endPass = pass;
    watch.distance = distance;
    watch.metres = UTF8ToString(metres);
    if (Module.onWatchEnded) Module.onWatchEnded(watch);
});

struct Watch {
    ParsedScript script;
    long long runPasses = 0;
    ScriptPlayhead head;
};

// After the run's last pass its last input stays, so the game goes on to show its result and
// waits there, as it does for a player who lets go.
void FeedWatchedPass(void* context, long pass) {
    auto& watch = *static_cast<Watch*>(context);
    FeedScriptPass(watch.head, watch.script, pass);
}

void NoteWatchedPass(void* context, long pass, const InputState&, const TitleScene*, const BattleScene* battle) {
    const auto& watch = *static_cast<const Watch*>(context);
    if (pass > watch.runPasses) return;
    const std::uint32_t distance = battle != nullptr ? battle->advance.distance : 0;
    web_watch_pass(static_cast<double>(pass), static_cast<double>(distance), FormatMetres(distance).c_str(),
                   pass == watch.runPasses ? 1 : 0);
}

int WatchRun(double size) {
    if (size > static_cast<double>(kMostScriptBytes)) {
        web_watch_failed("the run file is larger than a run may be");
        return 2;
    }
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    web_watched_text(text.data(), static_cast<int>(text.size()));
    text.pop_back();
    // Another rules version would play another game from the same inputs; another program version
    // of the same rules plays the same game.
    const RunClaim claim = ParseRunClaim(text);
    const int rules = claim.errorLine == 0 ? RunRules(claim) : kRulesVersion;
    if (rules == 0 && !claim.version.empty()) {
        web_watch_failed(("the run was made by version " + claim.version +
                          " of the game; this page plays version " STONESTOMP_VERSION " and the runs of rules " +
                          std::to_string(kRulesVersion))
                             .c_str());
        return 2;
    }
    if (rules != 0 && rules != kRulesVersion) {
        web_watch_failed(("the run was played under rules " + std::to_string(rules) + "; this page plays rules " +
                          std::to_string(kRulesVersion) + " (version " STONESTOMP_VERSION ")").c_str());
        return 2;
    }
    Watch watch;
    watch.script = ParseReplayScript(text);
    if (watch.script.errorLine != 0) {
        web_watch_failed(("line " + std::to_string(watch.script.errorLine) + ": " + watch.script.error).c_str());
        return 2;
    }
    if (watch.script.totalFrames == 0) {
        web_watch_failed("the run holds no passes");
        return 2;
    }
    watch.runPasses = watch.script.totalFrames;
    watch.script.totalFrames = LLONG_MAX;  // never closes: the result stays on the canvas
    kit::UseWindowKitWithScriptedInput();
    RunHooks hooks;
    hooks.context = &watch;
    hooks.beforePass = FeedWatchedPass;
    hooks.afterPass = NoteWatchedPass;
    hooks.randomDraws = watch.script.randomDraws;
    hooks.heldButtons = watch.script.heldButtons;
    return RunGame(hooks);
}

}  // namespace

int main(int argc, char** argv) {
    const double watched = web_watched_size();
    const int status = watched >= 0 ? WatchRun(watched) : StartGame(argc, argv);
    if (status == 1 && kit::PlatformError()[0] != '\0') ShowStartFailure(kit::PlatformError());
    return status;
}
