// Scene load benchmarks with the real pictures and sounds: LoadBattleScene and LoadTitleScene,
// through the scripted kit (pictures only: it keeps no sound data) and through the window kit
// on SDL's dummy drivers (pictures and decoded sounds, as the game loads them).
#include <cstdlib>
#include <memory>
#include <benchmark/benchmark.h>
#include "app/run_game.h"
#include "battle/battle_scene.h"
#include "benchmarks/bench_support.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "title/title_scene.h"

namespace {

enum KitKind : int { kScripted = 0, kWindow = 1 };

// Starts the kit the benchmark's argument names; false when it cannot start.
bool StartKit(benchmark::State& state) {
    if (state.range(0) == kWindow) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        kit::UseWindowKit();
    } else {
        kit::UseScriptedKit({.drawPixels = true, .recordDrawCalls = false});
    }
    return ApplyStartupSettings();
}

template <typename Scene, void (*Load)(Scene&), void (*Destroy)(Scene&)>
void MeasureLoad(benchmark::State& state) {
    ReportFloor(state);
    BenchGameFolder folder;
    if (!StartKit(state)) {
        kit::PlatformEnd();
        return state.SkipWithError("the kit did not start");
    }
    for (auto _ : state) {
        auto scene = std::make_unique<Scene>();
        Load(*scene);
        state.PauseTiming();
        // As at a scene switch: everything freed at once, then the record.
        kit::FreeAllImages();
        kit::FreeAllSounds();
        Destroy(*scene);
        scene.reset();
        state.ResumeTiming();
    }
    kit::PlatformEnd();
}

void DestroyTitle(TitleScene&) {}

void BM_LoadBattleScene(benchmark::State& state) { MeasureLoad<BattleScene, LoadBattleScene, DestroyBattleScene>(state); }
void BM_LoadTitleScene(benchmark::State& state) { MeasureLoad<TitleScene, LoadTitleScene, DestroyTitle>(state); }

BENCHMARK(BM_LoadBattleScene)->ArgName("window")->Arg(kScripted)->Arg(kWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTitleScene)->ArgName("window")->Arg(kScripted)->Arg(kWindow)->Unit(benchmark::kMillisecond);

}  // namespace
