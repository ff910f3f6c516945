// stonestomp-pacing: plays a replay script in a real window at the game's own pace and times
// every presented frame, then prints the intervals' median, 99th percentile and worst case.
// Run under Xvfb: xvfb-run -a -s "-screen 0 800x600x24" build/benchmarks/stonestomp-pacing [script] [intervals.txt]
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "benchmarks/bench_support.h"
#include "tools/replay/replay_run.h"

namespace {
std::vector<double> presentTimes;  // milliseconds on a steady clock, one per present

double NowMillis() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// The kit's presents come here (linked with --wrap=SDL_RenderPresent); the real one runs first.
extern "C" void __real_SDL_RenderPresent(SDL_Renderer* renderer);
extern "C" void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
    __real_SDL_RenderPresent(renderer);
    presentTimes.push_back(NowMillis());
}

int main(int argc, char** argv) {
    const char* scriptName = argc > 1 ? argv[1] : "full_game.txt";
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
    BenchGameFolder folder;
    const ParsedScript script = LoadReplayScript(scriptName);
    if (script.steps.empty()) return 1;
    ReplayOptions options;
    options.watch = true;  // the real window, sound and pace; the mouse from the script
    presentTimes.reserve(static_cast<std::size_t>(script.totalFrames) + 16);
    const ReplayResult result = RunReplay(script, options);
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
    return 0;
}
