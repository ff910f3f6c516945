// What the benchmarks share: a scratch game folder, a running scripted kit, the replay scripts,
// and the floor every frame pays.
#include "benchmarks/bench_support.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include "app/run_game.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"

namespace fs = std::filesystem;

// Gives a benchmark its surroundings for the length of a scope and measures the floor once per
// process. The folder object remembers the current directory, builds a temporary one around the
// linked assets and moves into it; its destructor moves back. The kit object pairs start-up with
// PlatformEnd in the same way. ReportFloor reads a cached figure whose first request starts and
// ends its own kit, so that request belongs before the caller starts one.
BenchGameFolder::BenchGameFolder() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "stonestomp-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    const fs::path game = STONESTOMP_GAME_DIR;
    fs::create_directory_symlink(game / "image", path_ / "image");
    fs::create_directory_symlink(game / "sound", path_ / "sound");
    fs::create_directory(path_ / "Data");
    fs::current_path(path_);
}

BenchGameFolder::~BenchGameFolder() {
    std::error_code error;
    // Steps out of the folder before deleting it. The error_code overloads report failure without
    // throwing, which a destructor must not do, and remove_all deletes the links themselves, not
    // the game files behind them.
    fs::current_path(previous_, error);
    fs::remove_all(path_, error);
}

ScriptedKitRun::ScriptedKitRun(bool drawPixels) {
    kit::UseScriptedKit({.drawPixels = drawPixels, .recordDrawCalls = false});
    started_ = ApplyStartupSettings();
}

ScriptedKitRun::~ScriptedKitRun() { kit::PlatformEnd(); }

ParsedScript LoadReplayScript(const char* name) {
    std::ifstream in(fs::path(STONESTOMP_SOURCE_DIR) / "tests/replays" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ParsedScript script = ParseReplayScript(text.str());
    if (!in || script.errorLine != 0) {
        std::fprintf(stderr, "stonestomp-bench: cannot use tests/replays/%s\n", name);
        return {};
    }
    return script;
}

double FullScreenBoxMicros() {
    static const double micros = [] {
        ScriptedKitRun kit;
        if (!kit.started()) return 0.0;
        using Clock = std::chrono::steady_clock;
        double best = 1e30;
        for (int batch = 0; batch < 30; ++batch) {
            constexpr int kBoxes = 20;
            const auto start = Clock::now();
            for (int i = 0; i < kBoxes; ++i) {
                kit::SetBlendMode(kit::BlendMode::Opaque, 0);
                kit::DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, kit::MakeColor(i, 2 * i, 3 * i), kit::Fill::Filled);
            }
            benchmark::DoNotOptimize(kit::ScriptPixel(kit::kScreenWidth - 1, kit::kScreenHeight - 1));  // flushes what is queued
            const std::chrono::duration<double, std::micro> took = Clock::now() - start;
            // Cost per box in this batch: 20 boxes in 900 us give 45 us. The lowest batch wins,
            // because interruptions only add time.
            best = std::min(best, took.count() / kBoxes);
        }
        return best;
    }();
    return micros;
}

void ReportFloor(benchmark::State& state) { state.counters["box_us"] = FullScreenBoxMicros(); }
