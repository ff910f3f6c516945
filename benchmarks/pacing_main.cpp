// stonestomp-pacing: plays a replay script in a real window at the game's own pace and times
// every presented frame (once the display has taken it, and as it was handed over), then prints
// the intervals' median, 99th percentile and worst case, the
// process's CPU time over the whole run against the wall clock, and its peak resident memory.
// Run under Xvfb: xvfb-run -a -s "-screen 0 800x600x24" build/benchmarks/stonestomp-pacing [--scale N] [script] [intervals.txt]
#include <SDL.h>
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "benchmarks/bench_support.h"
#include "platform/kit/kit.h"
#include "tools/replay/replay_run.h"

namespace {
std::vector<double> presentTimes;  // milliseconds on a steady clock, one per present, once it returned
std::vector<double> handedTimes;   // the same, as the picture was handed over (the call began)

// The process's peak resident memory in kB (VmHWM), 0 where it cannot be read.
long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double NowMillis() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// The kit's presents come here (linked with --wrap for both of SDL's calls); the real one runs first.
extern "C" int __real_SDL_UpdateWindowSurface(SDL_Window* window);
extern "C" int __real_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count);
extern "C" int __wrap_SDL_UpdateWindowSurface(SDL_Window* window) {
    handedTimes.push_back(NowMillis());
    const int result = __real_SDL_UpdateWindowSurface(window);
    presentTimes.push_back(NowMillis());
    return result;
}
extern "C" int __wrap_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    handedTimes.push_back(NowMillis());
    const int result = __real_SDL_UpdateWindowSurfaceRects(window, rects, count);
    presentTimes.push_back(NowMillis());
    return result;
}

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--scale") == 0) {
        kit::SetDisplayChoice(std::atoi(argv[2]), kit::ScreenChoice::AsGameAsks);
        argc -= 2;
        argv += 2;
    }
    const char* scriptName = argc > 1 ? argv[1] : "full_game.txt";
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
    BenchGameFolder folder;
    const ParsedScript script = LoadReplayScript(scriptName);
    if (script.steps.empty()) return 1;
    ReplayOptions options;
    options.watch = true;  // the real window, sound and pace; the mouse from the script
    presentTimes.reserve(static_cast<std::size_t>(script.totalFrames) + 16);
    const double startCpu = CpuSeconds(), startWall = NowMillis();
    const ReplayResult result = RunReplay(script, options);
    const double cpu = CpuSeconds() - startCpu, wall = (NowMillis() - startWall) / 1000.0;
    if (result.status != 0 || presentTimes.size() < 3) {
        std::fprintf(stderr, "stonestomp-pacing: the game did not run in a window (status %d)\n", result.status);
        return 1;
    }
    std::vector<double> intervals;
    for (std::size_t i = 1; i < presentTimes.size(); ++i) intervals.push_back(presentTimes[i] - presentTimes[i - 1]);
    if (argc > 2) {
        if (std::FILE* out = std::fopen(argv[2], "w")) {
            for (double interval : intervals) std::fprintf(out, "%.3f\n", interval);
            std::fclose(out);
        }
    }
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double fraction) {
        return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(sorted.size())))];
    };
    const auto under20 = std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms < 20.0; });
    std::printf("presents %zu intervals %zu median %.2f ms p99 %.2f ms max %.2f ms under 20 ms %.2f %%\n",
                presentTimes.size(), intervals.size(), at(0.5), at(0.99), sorted.back(),
                100.0 * static_cast<double>(under20) / static_cast<double>(intervals.size()));
    std::vector<double> handed;
    for (std::size_t i = 1; i < handedTimes.size(); ++i) handed.push_back(handedTimes[i] - handedTimes[i - 1]);
    std::sort(handed.begin(), handed.end());
    std::printf("handed to the display: median %.2f ms p99 %.2f ms max %.2f ms\n", handed[handed.size() / 2],
                handed[std::min(handed.size() - 1, handed.size() * 99 / 100)], handed.back());
    std::printf("cpu %.2f s of %.2f s wall: %.1f %% of one core; peak resident %.1f MB\n", cpu, wall,
                100.0 * cpu / wall, static_cast<double>(PeakResidentKb()) / 1024.0);
    return 0;
}
