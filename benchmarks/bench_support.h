// What the benchmarks share: a scratch game folder, a running scripted kit, the replay scripts,
// and the cost of one full-screen opaque box, the floor every frame pays.
#pragma once
#include <filesystem>
#include <string>
#include <benchmark/benchmark.h>
#include "save/replay_script.h"

// A fresh folder with the game's image/ and sound/ linked in and an empty Data/, the working
// directory while it lives, so loading finds the real files and nothing is written beside them.
class BenchGameFolder {
public:
    BenchGameFolder();
    ~BenchGameFolder();
    BenchGameFolder(const BenchGameFolder&) = delete;
    BenchGameFolder& operator=(const BenchGameFolder&) = delete;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The scripted kit started as the game starts it (640x480, the colour key, seed 0), drawing
// into its headless surface with the same software renderer as the window.
class ScriptedKitRun {
public:
    explicit ScriptedKitRun(bool drawPixels = true);
    ~ScriptedKitRun();
    ScriptedKitRun(const ScriptedKitRun&) = delete;
    ScriptedKitRun& operator=(const ScriptedKitRun&) = delete;
    bool started() const { return started_; }

private:
    bool started_ = false;
};

// A script of tests/replays, parsed; an empty script (and a message) when it cannot be read.
ParsedScript LoadReplayScript(const char* name);

// Microseconds of one DrawBox(0, 0, 640, 480) in blend mode 0 through the scripted kit, drawn
// and flushed: the least any frame can cost. Measured once per run, the best of many batches.
double FullScreenBoxMicros();
// Puts that floor beside a benchmark's own figure, as the counter "box_us".
void ReportFloor(benchmark::State& state);
