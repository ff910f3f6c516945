// stonestomp-replay --verify-server: a long-lived verifier that checks each run it is sent in a
// child forked from itself, held to CPU, memory, file-size and wall-clock limits and sandboxed.
//
// Asked on standard input, one run after another: a line with the run's length in bytes, then the
// run. Answered on standard output, one line a run:
//
//     <exit status or -1> <signal or 0> <CPU microseconds> <1 when the wall clock ran out> <max RSS KiB>\t<message>
//
// The exit status is VerifyBestRun's (0 verified, 1 differs, 2 unusable, 3 not playable); the
// message its line. The CPU time and memory are the child's own (wait4). Ends at the end of input.
#pragma once
#include <cstddef>
#include <string>
#include "tools/replay/verify_answer.h"

struct VerifyServerLimits {
    int cpuSeconds = 20;
    int wallSeconds = 60;
    std::size_t memoryBytes = std::size_t{1} << 30;
    std::size_t fileBytes = std::size_t{16} << 20;
    // For the board's fault tests only, chosen on the command line: "pause" (each child waits a
    // second before its check), "open" or "socket" (each child tries one in its sandbox).
    std::string testFault;
};

// Serves until standard input ends: 0, or 2 for a request that cannot be read.
int ServeVerifications(const VerifyServerLimits& limits);
