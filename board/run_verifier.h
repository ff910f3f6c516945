// Verifying one run: sent to the worker's own verifier process (stonestomp-replay --verify-server),
// which checks it in a sandboxed child held to the board's limits. Only what the run itself did
// (a differing replay, an unusable file, a limit it really reached) rejects it; anything else (a
// check killed from outside, a sandbox violation, a verifier that died) sends it back to the queue.
#pragma once
#include <sys/types.h>
#include <cstdint>
#include <string>
#include "board/board_limits.h"
#include "board/run_store.h"

struct VerifierSetup {
    std::string replayTool;   // stonestomp-replay
    std::string gameDir;      // the verifier's working directory
    std::string version;      // the program version of this board
    std::string testFault;    // for the fault tests: passed to the verifier's --test-fault
};

// One worker's verifier: started on first use, started again after it dies or stops answering.
struct Verifier {
    pid_t pid = -1;
    int requests = -1;  // its standard input
    int answers = -1;   // its standard output
    std::string buffered;
};
void StopVerifier(Verifier& verifier);

struct VerifyOutcome {
    Verdict verdict = Verdict::Rejected;
    std::uint32_t distanceCm = 0;  // computed by the replay, when verified
    std::string reason;
    long long cpuMicros = -1;      // the check's own CPU time, when it ran
};

VerifyOutcome VerifyRun(Verifier& verifier, const VerifierSetup& setup, const BoardLimits& limits,
                        const std::string& body, const std::string& version);
