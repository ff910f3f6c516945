// stonestomp-replay: plays a game from a script with the scripted kit, writing a trace of every
// pass and, on request, pictures of chosen passes. Run it in the game folder, like the game.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include "platform/kit_std_streams.h"
#include "tools/replay/replay_script.h"
#include "tools/replay/replay_run.h"
#include "tools/replay/replay_verify.h"

namespace {
int Usage() {
    std::fprintf(stderr,
                 "usage: stonestomp-replay SCRIPT [--trace FILE|-] [--shots N,M,... --shot-dir DIR]\n"
                 "       stonestomp-replay SCRIPT --watch\n"
                 "       stonestomp-replay --verify FILE      (a best run, such as Data/BestRun.txt)\n"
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


int Verify(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    if (file) text << file.rdbuf();
    if (!file || file.bad()) {
        std::fprintf(stderr, "%s: cannot be read\n", path);
        return 2;
    }
    const VerifyResult result = VerifyBestRun(path, text.str());
    std::fprintf(result.status == 0 ? stdout : stderr, "%s\n", result.message.c_str());
    return result.status;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--verify") == 0) return Verify(argv[2]);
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

    ReplayOptions options;
    options.watch = watch;
    if (shotList != nullptr && !ParseShots(shotList, options.shots)) {
        std::fprintf(stderr, "stonestomp-replay: --shots takes frame numbers >= 1, comma-separated\n");
        return 2;
    }
    if (shotDir != nullptr) options.shotDir = shotDir;
    if (tracePath != nullptr) {
        // Binary, so a trace has the same bytes on every system.
        const bool toStdout = std::strcmp(tracePath, "-") == 0;
        if (toStdout) SetStdoutBinary();
        options.trace = toStdout ? stdout : std::fopen(tracePath, "wb");
        if (options.trace == nullptr) {
            std::fprintf(stderr, "stonestomp-replay: cannot write %s\n", tracePath);
            return 2;
        }
    }

    const ReplayResult result = RunReplay(script, options);
    if (options.trace != nullptr && options.trace != stdout) std::fclose(options.trace);
    else if (options.trace == stdout) std::fflush(stdout);
    if (result.shotFailed) {
        std::fprintf(stderr, "stonestomp-replay: some pictures could not be written to %s\n", shotDir);
        return 1;
    }
    return result.status;
}
