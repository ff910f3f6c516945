// The best run: the input of the game being played, kept in memory so a new best can be saved
// with the run that set it, as a replay script that plays that game alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One line of a replay script: the same input for `count` passes.
struct RunStep {
    long count = 0;
    int x = 0, y = 0;
    int buttons = 0;  // 1 left, 2 right, 4 middle
};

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
// The run as a replay script with its header of comment lines.
std::string FormatBestRun(const BestRun& run, std::uint32_t distance, const char* version, const char* date);
// "4216.85" for a distance in hundredths.
std::string FormatMetres(std::uint32_t distance);
