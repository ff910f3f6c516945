// The best run: the input of the game being played, kept in memory so a new best can be saved
// with the run that set it, as a replay script that plays that game alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "save/run_file.h"

// From the first pass of the title that leads into the game, up to the pass being played.
struct BestRun {
    long long randomDraws = 0;  // the generator's outputs drawn before the game's title began
    int heldButtons = 0;        // buttons down in the pass before it
    std::vector<RunStep> steps;
    long passes = 0;
};

// A new title scene begins a new run.
void StartBestRun(BestRun& run, long long randomDraws, int heldButtons);
// One pass's input, as the game used it.
void AddBestRunPass(BestRun& run, int x, int y, int buttons);
// The run as a best run file (save/run_file.h).
std::string FormatBestRun(const BestRun& run, std::uint32_t distance, const char* version, const char* date);
