// Verifying one run: the replay tool's --verify in a child process held to CPU, memory and time
// limits, so a run that crashes or hangs it costs only its own rejection.
#pragma once
#include <cstdint>
#include <string>
#include "board/board_limits.h"
#include "board/run_store.h"

struct VerifierSetup {
    std::string replayTool;   // stonestomp-replay
    std::string gameDir;      // its working directory: the game's image/ and sound/
    std::string version;      // the game version this board verifies
};

struct VerifyOutcome {
    Verdict verdict = Verdict::Rejected;
    std::uint32_t distanceCm = 0;  // computed by the replay, when verified
    std::string reason;
    double cpuSeconds = 0;         // the verifier's user and system time
};

VerifyOutcome VerifyRun(const VerifierSetup& setup, const BoardLimits& limits, const std::string& body,
                        const std::string& version);
