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
#include <string>
#include <vector>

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
