// Replay scripts: one mouse state a line, held for a number of passes of the frame loop.
//
//     <count> <x> <y> <buttons> [esc]
//
// Blank lines and lines starting with '#' are ignored. Two optional lines before the first state
// say where a game began when it was not the first of its run of the program (a best run):
//
//     random <outputs of the generator drawn before it>
//     held <buttons down in the pass before it>
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The most passes a script may hold in all: about 46 hours of play at 60 passes a second, and
// a couple of minutes to replay without pictures.
inline constexpr long long kMostScriptPasses = 10000000;
// The largest script file read (so that /dev/zero as a script is refused, not read for ever):
// millions of lines, more than any recording of a real game.
inline constexpr std::size_t kMostScriptBytes = std::size_t{64} << 20;

struct ScriptStep {
    long count = 1;     // passes this state holds for, >= 1
    int x = 0;          // mouse position at the start of each pass (may lie outside the window)
    int y = 0;
    int buttons = 0;    // 1 left, 2 right, 4 middle
    bool escape = false;
};

struct ParsedScript {
    std::vector<ScriptStep> steps;
    long long totalFrames = 0;
    long long randomDraws = 0;
    int heldButtons = 0;
    int errorLine = 0;      // 1-based line of the first error, 0 when the script is good
    std::string error;      // what is wrong there
};

ParsedScript ParseReplayScript(const std::string& text);
