// The headless replay's speed: tests/replays/full_game.txt played whole by RunReplay, as
// stonestomp-replay plays it, without pictures and with them (drawPixels on).
#include <benchmark/benchmark.h>
#include "benchmarks/bench_support.h"
#include "tools/replay/replay_run.h"

namespace {

void BM_ReplayFullGame(benchmark::State& state) {
    ReportFloor(state);
    BenchGameFolder folder;
    const ParsedScript script = LoadReplayScript("full_game.txt");
    if (script.steps.empty()) return state.SkipWithError("no replay script");
    ReplayOptions options;
    // The replay draws pixels when a picture is asked for; pass 0 never comes, so none is written.
    if (state.range(0) != 0) options.shots = {0};
    long frames = 0;
    for (auto _ : state) {
        const ReplayResult result = RunReplay(script, options);
        if (result.status != 0) return state.SkipWithError("the replay failed");
        frames += result.passes;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReplayFullGame)->ArgName("pixels")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
