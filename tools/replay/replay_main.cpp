// stonestomp-replay: plays a game from a script with the scripted kit, writing a trace of every
// pass and, on request, pictures of chosen passes. Run it in the game folder, like the game.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include "app/run_game.h"
#include "platform/kit_script.h"
#include "tools/replay/replay_script.h"
#include "tools/replay/replay_trace.h"

namespace {
struct Replay {
    const ParsedScript* script = nullptr;
    std::size_t stepIndex = 0;
    long stepPassesLeft = 0;
    std::FILE* trace = nullptr;
    std::set<long> shots;
    std::string shotDir;
    bool shotFailed = false;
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
    if (pass >= r.script->totalFrames) ScriptCloseWindow();
}

void AfterPass(void* context, long pass, const InputState&, const TitleScene* title, const BattleScene* battle) {
    auto& r = *static_cast<Replay*>(context);
    const std::vector<std::string> sounds = ScriptTakeSounds();
    if (r.trace != nullptr) {
        const std::string line = TraceLine(pass, title, battle, sounds, ScriptCurrentMusic());
        std::fputs(line.c_str(), r.trace);
        std::fputc('\n', r.trace);
    }
    if (r.shots.count(pass) != 0) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06ld.bmp", pass);
        if (!ScriptSaveBackBuffer((r.shotDir + name).c_str())) r.shotFailed = true;
    }
}

int Usage() {
    std::fprintf(stderr,
                 "usage: stonestomp-replay SCRIPT [--trace FILE|-] [--shots N,M,... --shot-dir DIR]\n"
                 "       stonestomp-replay SCRIPT --watch\n"
                 "Run it in the game folder: it reads image/ and sound/ and writes Data/ there.\n");
    return 2;
}

bool ParseShots(const char* list, std::set<long>& shots) {
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        char* end = nullptr;
        const long frame = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || frame < 1) return false;
        shots.insert(frame);
    }
    return !shots.empty();
}
}  // namespace

int main(int argc, char** argv) {
    const char* scriptPath = nullptr;
    const char* tracePath = nullptr;
    const char* shotList = nullptr;
    const char* shotDir = nullptr;
    bool watch = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--trace") == 0 && hasValue) tracePath = argv[++i];
        else if (std::strcmp(argv[i], "--shots") == 0 && hasValue) shotList = argv[++i];
        else if (std::strcmp(argv[i], "--shot-dir") == 0 && hasValue) shotDir = argv[++i];
        else if (std::strcmp(argv[i], "--watch") == 0) watch = true;
        else if (argv[i][0] != '-' && scriptPath == nullptr) scriptPath = argv[i];
        else return Usage();
    }
    if (scriptPath == nullptr || (shotList == nullptr) != (shotDir == nullptr)) return Usage();

    std::ifstream file(scriptPath, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "stonestomp-replay: cannot read %s\n", scriptPath);
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    const ParsedScript script = ParseReplayScript(text.str());
    if (script.errorLine != 0) {
        std::fprintf(stderr, "%s:%d: %s\n", scriptPath, script.errorLine, script.error.c_str());
        return 2;
    }
    if (script.totalFrames == 0) {
        std::fprintf(stderr, "%s: the script has no frames\n", scriptPath);
        return 2;
    }

    Replay replay;
    replay.script = &script;
    if (shotList != nullptr && !ParseShots(shotList, replay.shots)) {
        std::fprintf(stderr, "stonestomp-replay: --shots takes frame numbers >= 1, comma-separated\n");
        return 2;
    }
    if (shotDir != nullptr) replay.shotDir = shotDir;
    if (tracePath != nullptr) {
        replay.trace = std::strcmp(tracePath, "-") == 0 ? stdout : std::fopen(tracePath, "w");
        if (replay.trace == nullptr) {
            std::fprintf(stderr, "stonestomp-replay: cannot write %s\n", tracePath);
            return 2;
        }
    }

    if (watch) {
        UseWindowKitWithScriptedInput();
    } else {
        UseScriptedKit({.drawPixels = !replay.shots.empty(), .recordDrawCalls = false});
    }
    RunHooks hooks;
    hooks.context = &replay;
    hooks.beforePass = BeforePass;
    hooks.afterPass = AfterPass;
    const int status = RunGame(hooks);
    if (replay.trace != nullptr && replay.trace != stdout) std::fclose(replay.trace);
    else if (replay.trace == stdout) std::fflush(stdout);
    if (replay.shotFailed) {
        std::fprintf(stderr, "stonestomp-replay: some pictures could not be written to %s\n", shotDir);
        return 1;
    }
    return status;
}
