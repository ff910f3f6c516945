// stonestomp-replay: plays a game from a script with the scripted kit, writing a trace of every
// pass and, on request, pictures of chosen passes. Run it in the game folder, like the game.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include "platform/kit/asset_folder.h"
#include "platform/system/std_streams.h"
#include "platform/system/system_folders.h"
#include "tools/replay/replay_png.h"
#include "save/replay_script.h"
#include "tools/replay/replay_run.h"
#include "tools/replay/replay_story.h"
#include "tools/replay/replay_verify.h"
#ifdef STONESTOMP_HAVE_SUBMIT
#include "tools/replay/replay_submit.h"
#include "tools/replay/verify_server.h"
#endif

namespace {
// Picks one job from the command line and turns its outcome into the exit status. Verifying, story
// writing and, where built in, submitting and serving are recognised first and return straight
// away; any other command line is read as a script to play. That path goes strictly in order:
// read, parse, check every option, open the trace, run, then settle the trace and pictures. Input
// refused before the run prints its reason and gives 2, while a trace or picture that falls short
// after the run gives 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: stonestomp-replay SCRIPT [--trace FILE|-] [--shots N,M,... --shot-dir DIR]\n"
                 "                         [--shot-format bmp|png] [--shot-scale N]  (N from 1 to %d, PNG only)\n"
                 "       stonestomp-replay SCRIPT --watch\n"
                 "       stonestomp-replay --verify FILE      (a best run, such as Data/BestRun.txt)\n"
                 "       stonestomp-replay --story FILE DIR [--no-pictures]  (a run's pictures and story.json)\n"
#ifdef STONESTOMP_HAVE_SUBMIT
                 "       stonestomp-replay --submit URL --name NAME FILE   (to a board; waits for its verdict)\n"
                 "       stonestomp-replay --verify-server [--cpu S] [--wall S] [--memory BYTES]   (the board's verifier)\n"
#endif
                 "Run it in the game folder: it reads image/ and sound/ and writes Data/ there.\n"
                 "Elsewhere the installed game's pictures and sounds serve, and Data/ only if there is one.\n",
                 kMostShotScale);
    return 2;
}

// Splits at commas and takes each item only if it is a whole number in range: "5,20,5" gives {5,
// 20}, as the set drops repeats, while "5,,20" and "5x" are refused. An empty list is refused too.
// On false, shots may already hold the items before the bad one.
bool ParseShots(const char* list, std::set<long>& shots) {
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        char* end = nullptr;
        // strtol reports overflow only through errno and never clears it, so an old value would
        // refuse a good number.
        errno = 0;
        const long frame = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || errno != 0 || frame < 1 || frame > kMostScriptPasses) return false;
        shots.insert(frame);
    }
    return !shots.empty();
}

// The whole script, or false when it cannot be read or is larger than any script may be.
bool ReadScript(const char* path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "stonestomp-replay: cannot read %s\n", path);
        return false;
    }
    // One byte more than the limit is asked for, so a file of exactly kMostScriptBytes passes and
    // a larger one shows itself without being read to its end.
    text.resize(kMostScriptBytes + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the stream's eof and fail bits, which is the normal case
    // here; only bad() means the read itself broke.
    if (file.bad()) {
        std::fprintf(stderr, "stonestomp-replay: cannot read %s\n", path);
        return false;
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > kMostScriptBytes) {
        std::fprintf(stderr, "%s: larger than a script may be (%zu MiB)\n", path, kMostScriptBytes >> 20);
        return false;
    }
    return true;
}

// Both folders must be there. The error_code overloads make a missing or unreadable path count as
// false instead of throwing.
bool HoldsGameFiles(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder / "image", error) && std::filesystem::is_directory(folder / "sound", error);
}

// The installed game's pictures and sounds when the working folder has none of its own, as the
// game itself finds them; "" for the working folder.
std::string InstalledGameFiles() {
    if (HoldsGameFiles(".")) return {};
    const std::string executable = ExecutableFolder();
    if (executable.empty()) return {};
    // The build gives the data folder relative to the executable's folder. lexically_normal folds
    // any ".." by text alone, without looking at the disk.
    const std::filesystem::path installed =
        (std::filesystem::path(executable) / STONESTOMP_DATA_FROM_BIN).lexically_normal();
    return HoldsGameFiles(installed) ? installed.string() : std::string();
}

int Verify(const char* path) {
    std::string text;
    if (!ReadScript(path, text)) return 2;
    const VerifyResult result = VerifyBestRun(path, text);
    std::fprintf(result.status == 0 ? stdout : stderr, "%s\n", result.message.c_str());
    // Status 3 leaves as 2, the same exit status as an unreadable file; the other statuses pass
    // through unchanged.
    return result.status == 3 ? 2 : result.status;
}
}  // namespace

int main(int argc, char** argv) {
    // These modes need their exact argument count. With one argument too many, "--verify" falls
    // through to the option loop below, which does not know it and shows the usage.
    if (argc == 3 && std::strcmp(argv[1], "--verify") == 0) return Verify(argv[2]);
    if ((argc == 4 || (argc == 5 && std::strcmp(argv[4], "--no-pictures") == 0)) &&
        std::strcmp(argv[1], "--story") == 0) {
        std::string text;
        if (!ReadScript(argv[2], text)) return 2;
#ifdef SIGXFSZ
        // The signal's default action ends the process; ignored, a write past the file size limit
        // returns an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
#endif
        SetAssetFolder(InstalledGameFiles());
        return WriteRunStory(argv[2], text, argv[3], argc == 4);
    }
#ifdef STONESTOMP_HAVE_SUBMIT
    if (argc == 6 && std::strcmp(argv[1], "--submit") == 0 && std::strcmp(argv[3], "--name") == 0) {
        std::string text;
        if (!ReadScript(argv[5], text)) return 2;
        return SubmitRun(argv[2], argv[4], text);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--verify-server") == 0) {
        VerifyServerLimits limits;
        // Options come in name and value pairs, and a limit not named keeps its default. A value
        // that is no number, is below 1 or is over its bound matches no branch and ends in the
        // usage.
        for (int i = 2; i + 1 < argc; i += 2) {
            char* end = nullptr;
            const long long value = std::strtoll(argv[i + 1], &end, 10);
            const bool number = *argv[i + 1] != '\0' && *end == '\0' && value > 0;
            if (std::strcmp(argv[i], "--cpu") == 0 && number && value <= 3600) limits.cpuSeconds = static_cast<int>(value);
            else if (std::strcmp(argv[i], "--wall") == 0 && number && value <= 86400) limits.wallSeconds = static_cast<int>(value);
            else if (std::strcmp(argv[i], "--memory") == 0 && number) limits.memoryBytes = static_cast<std::size_t>(value);
            else if (std::strcmp(argv[i], "--test-fault") == 0) limits.testFault = argv[i + 1];
            else return Usage();
        }
        // Whole pairs leave argc even. A last option without its value, as in "--verify-server
        // --cpu" with argc 3, is never seen by the loop and is caught here.
        if (argc % 2 != 0) return Usage();
        return ServeVerifications(limits);
    }
#endif
    const char* scriptPath = nullptr;
    const char* tracePath = nullptr;
    const char* shotList = nullptr;
    const char* shotDir = nullptr;
    const char* shotFormat = nullptr;
    const char* shotScale = nullptr;
    bool watch = false;
    for (int i = 1; i < argc; ++i) {
        // An option that lacks its value matches no branch and ends in the usage. A value is
        // consumed with its option, so the "-" of "--trace -" is not taken for an option itself.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--trace") == 0 && hasValue) tracePath = argv[++i];
        else if (std::strcmp(argv[i], "--shots") == 0 && hasValue) shotList = argv[++i];
        else if (std::strcmp(argv[i], "--shot-dir") == 0 && hasValue) shotDir = argv[++i];
        else if (std::strcmp(argv[i], "--shot-format") == 0 && hasValue) shotFormat = argv[++i];
        else if (std::strcmp(argv[i], "--shot-scale") == 0 && hasValue) shotScale = argv[++i];
        else if (std::strcmp(argv[i], "--watch") == 0) watch = true;
        else if (argv[i][0] != '-' && scriptPath == nullptr) scriptPath = argv[i];
        else return Usage();
    }
    // A shot list and its folder are given together or not at all.
    if (scriptPath == nullptr || (shotList == nullptr) != (shotDir == nullptr)) return Usage();

    std::string text;
    if (!ReadScript(scriptPath, text)) return 2;
    const ParsedScript script = ParseReplayScript(text);
    // Only the parsed form is needed from here on, so the text, which can be as long as
    // kMostScriptBytes, is dropped before the run.
    text = std::string();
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
        std::fprintf(stderr, "stonestomp-replay: --shots takes frame numbers from 1 to %lld, comma-separated\n",
                     kMostScriptPasses);
        return 2;
    }
    // The set is sorted, so its last element is the largest and one comparison covers them all:
    // shots 5 and 900 of a 600-frame script are refused for 900.
    if (!options.shots.empty() && *options.shots.rbegin() > script.totalFrames) {
        std::fprintf(stderr, "stonestomp-replay: --shots %ld is past the script's last frame, %lld\n",
                     *options.shots.rbegin(), script.totalFrames);
        return 2;
    }
    if (shotDir != nullptr) options.shotDir = shotDir;
    if (shotFormat != nullptr) {
        if (std::strcmp(shotFormat, "png") != 0 && std::strcmp(shotFormat, "bmp") != 0) return Usage();
        options.shotPng = std::strcmp(shotFormat, "png") == 0;
        if (options.shotPng && !kPngWriting) {
            std::fprintf(stderr, "stonestomp-replay: this build writes no PNG pictures (built without libstb-dev)\n");
            return 2;
        }
    }
    if (shotScale != nullptr) {
        char* end = nullptr;
        const long scale = std::strtol(shotScale, &end, 10);
        // Needs the format settled just above: a scale along with "--shot-format bmp" is refused,
        // whatever its number.
        if (!options.shotPng || *shotScale == '\0' || *end != '\0' || scale < 1 || scale > kMostShotScale) {
            return Usage();
        }
        options.shotScale = static_cast<int>(scale);
    }
#ifdef SIGXFSZ
    // Past a file size limit a write fails and is reported like any other.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (tracePath != nullptr) {
        // Binary, so a trace has the same bytes on every system.
        const bool toStdout = std::strcmp(tracePath, "-") == 0;
        if (toStdout) SetStdoutBinary();
        // Opening with "wb" empties an existing file, so it waits until the script and all options
        // have been accepted.
        options.trace = toStdout ? stdout : std::fopen(tracePath, "wb");
        if (options.trace == nullptr) {
            std::fprintf(stderr, "stonestomp-replay: cannot write %s: %s\n", tracePath, std::strerror(errno));
            return 2;
        }
    }

    SetAssetFolder(InstalledGameFiles());
    const ReplayResult result = RunReplay(script, options);
    int status = result.status;
    if (options.trace != nullptr) {
        // A trace that did not reach its file in full is an error, a full disk included.
        errno = 0;
        // The stream's error flag stays set after a failed write during the run, so early losses
        // count even if the final flush succeeds.
        bool written = std::ferror(options.trace) == 0;
        // The call stands left of && so that it runs even after an earlier error; the fclose below
        // is placed likewise.
        written = std::fflush(options.trace) == 0 && written;
        // Kept now because fclose may change errno.
        const int writeError = errno;
        if (options.trace != stdout) written = std::fclose(options.trace) == 0 && written;
        if (!written) {
            // The reason is the flush's error, else the one left by closing, else EIO, as when the
            // write failed during the run and errno has been cleared since.
            std::fprintf(stderr, "stonestomp-replay: the trace could not be written to %s: %s\n", tracePath,
                         std::strerror(writeError != 0 ? writeError : errno != 0 ? errno : EIO));
            status = 1;
        }
    }
    if (result.shotFailed) {
        std::fprintf(stderr, "stonestomp-replay: some pictures could not be written to %s\n", shotDir);
        status = 1;
    }
    // The earlier check knew only the script's length, but the game can end sooner: with shots 10
    // and 50 and an end after pass 30, frame 50 is reported and the status becomes 1.
    for (long shot : options.shots) {
        if (shot > result.passes) {
            std::fprintf(stderr, "stonestomp-replay: no picture of frame %ld: the game ended after frame %ld\n", shot,
                         result.passes);
            status = 1;
        }
    }
    return status;
}
