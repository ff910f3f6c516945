// A tool run in a child process held to the verifier's CPU, memory, file size and wall clock
// limits, in its own process group, so a run that crashes or hangs it costs only itself.
#pragma once
#include <string>
#include <vector>
#include "board/board_limits.h"

struct ChildResult {
    bool started = false;
    int status = 0;          // from waitpid
    bool overtime = false;   // killed for the wall clock
    std::string output;      // standard output and error, at most the bytes asked for
};

// args[0] is the program; the child runs in workDir with TMPDIR the scratch folder.
ChildResult RunLimitedChild(const std::vector<std::string>& args, const std::string& workDir,
                            const std::string& scratch, const BoardLimits& limits, std::size_t mostOutputBytes);
