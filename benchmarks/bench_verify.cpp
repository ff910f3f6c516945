// The board's cost of verifying a run: best runs sent to stonestomp-replay --verify-server as a
// board worker sends them, against the same runs' simulation in this process (RunReplay without
// pictures or files). run:0 is the best run of tests/replays/full_game.txt (1,148 passes), run:1 a
// 60,000-pass run (that game after 58,852 passes in the title's menu). Counters, per run: sim_ms
// (the simulation), verifier_ms (all the verifier's CPU, its children's and its start included),
// check_ms (the sandboxed child's own), overhead_ms and ratio (verifier against simulation),
// rss_mb (the verifier's resident memory) and check_rss_mb (the child's peak).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include "benchmarks/bench_support.h"
#include "tools/replay/replay_run.h"
#include "tools/replay/verify_answer.h"

namespace {
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The script of the run: full_game.txt, or it with a long wait in the menu before Start.
std::string RunScript(bool longRun) {
    std::string text = ReadFile(fs::path(STONESTOMP_SOURCE_DIR) / "tests/replays/full_game.txt");
    if (longRun) {
        const std::string menu = "\n3 320 240 0\n";
        text.insert(text.find(menu) + menu.size(), "58852 320 240 0\n");
    }
    return text;
}

// The best run file the game keeps when it plays the script from a stored best of 0.
std::string MakeBestRun(const std::string& scriptText) {
    BenchGameFolder folder;
    std::ofstream("Data/Score.dat", std::ios::binary).write("\0\0\0\0", 4);
    RunReplay(ParseReplayScript(scriptText), ReplayOptions{});
    return ReadFile("Data/BestRun.txt");
}

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A verifier as a board worker runs one: requests on its standard input, answers on its output.
struct VerifierProcess {
    pid_t pid = -1;
    std::FILE* requests = nullptr;
    std::FILE* answers = nullptr;
};

VerifierProcess StartVerifier() {
    int in[2], out[2];
    VerifierProcess verifier;
    if (pipe(in) != 0 || pipe(out) != 0) return verifier;
    verifier.pid = fork();
    if (verifier.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execl(STONESTOMP_REPLAY_TOOL, STONESTOMP_REPLAY_TOOL, "--verify-server", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    verifier.requests = fdopen(in[1], "w");
    verifier.answers = fdopen(out[0], "r");
    return verifier;
}

double ResidentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_BoardVerify(benchmark::State& state) {
    const std::string scriptText = RunScript(state.range(0) != 0);
    const std::string run = MakeBestRun(scriptText);
    const ParsedScript script = ParseReplayScript(run);
    if (run.empty() || script.errorLine != 0) return state.SkipWithError("no best run");

    // The simulation of the same run, as the check plays it, in this process.
    ReplayOptions options;
    options.gameFiles = false;
    constexpr int kSimulations = 3;
    const double simStart = CpuSeconds();
    for (int i = 0; i < kSimulations; ++i) RunReplay(script, options);
    const double simSeconds = (CpuSeconds() - simStart) / kSimulations;

    VerifierProcess verifier = StartVerifier();
    if (verifier.answers == nullptr) return state.SkipWithError("no verifier");
    double checkSeconds = 0, checkRss = 0, rss = 0;
    long long runs = 0;
    char line[8192];
    for (auto _ : state) {
        std::fprintf(verifier.requests, "%zu\n", run.size());
        std::fwrite(run.data(), 1, run.size(), verifier.requests);
        std::fflush(verifier.requests);
        VerifyAnswer answer;
        if (std::fgets(line, sizeof line, verifier.answers) == nullptr || !ParseVerifyAnswer(line, answer) ||
            answer.exitStatus != 0) {
            state.SkipWithError(("the verifier answered: " + std::string(line)).c_str());
            break;
        }
        checkSeconds += static_cast<double>(answer.cpuMicros) * 1e-6;
        checkRss = std::max(checkRss, static_cast<double>(answer.maxRssKiB) / 1024.0);
        ++runs;
    }
    rss = ResidentMegabytes(verifier.pid);
    std::fclose(verifier.requests);
    std::fclose(verifier.answers);
    rusage usage{};
    int status = 0;
    wait4(verifier.pid, &status, 0, &usage);
    if (runs == 0) return;
    // The verifier's whole CPU time, its children's included (wait4 counts those it waited for).
    const double verifierSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    const double perRun = verifierSeconds / static_cast<double>(runs);
    state.counters["passes"] = static_cast<double>(script.totalFrames);
    state.counters["sim_ms"] = simSeconds * 1e3;
    state.counters["verifier_ms"] = perRun * 1e3;
    state.counters["check_ms"] = checkSeconds / static_cast<double>(runs) * 1e3;
    state.counters["overhead_ms"] = (perRun - simSeconds) * 1e3;
    state.counters["ratio"] = perRun / simSeconds;
    state.counters["rss_mb"] = rss;
    state.counters["check_rss_mb"] = checkRss;
}
BENCHMARK(BM_BoardVerify)->ArgName("run")->Arg(0)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardVerify)->ArgName("run")->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
