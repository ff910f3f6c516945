// The board's limits on what clients send and on what a verification may cost, all in one place.
// Each is checked before the work it guards is done; docs/board.md gives the measured figures.
#pragma once
#include <cstddef>

struct BoardLimits {
    // A run file's size. The longest game we know plays 60,125 passes in 155 KB; four times that
    // leaves room for busier hands without letting a body cost real memory.
    std::size_t mostBodyBytes = 640 * 1024;
    // Passes a run may claim: about 70 minutes at 60 passes a second, 4x the longest game known.
    long long mostPasses = 250000;
    // CPU seconds one verification may use (a 60,000-pass game takes well under one), and the
    // wall-clock seconds after which a stalled verifier is killed.
    int verifyCpuSeconds = 20;
    int verifyWallSeconds = 60;
    // Address space of the verifier: the game's pictures and sounds fit easily.
    std::size_t verifyMemoryBytes = std::size_t{1} << 30;
    // Submissions per address per minute (a token bucket: a burst of this many, then one every
    // 60/N seconds).
    int submissionsPerMinute = 6;
    // Runs waiting for a verdict: past this the board answers 503 rather than queueing more.
    long long mostPendingRuns = 5000;
    // A client that sends nothing for this long is dropped (slow senders), and an idle
    // keep-alive connection as well.
    int readTimeoutSeconds = 5;
    int writeTimeoutSeconds = 5;
    int keepAliveSeconds = 5;
    int keepAliveRequests = 100;
    // Connections served at once, and accepted connections waiting for a thread; past both the
    // board stops accepting and the rest wait in the kernel's backlog. Together they stay well
    // under the usual limit of 1,024 open files.
    int connectionThreads = 64;
    int connectionQueue = 512;
    // Connections the kernel holds for the board before it accepts them.
    int listenBacklog = 1024;
    // A lease on a run being verified: a worker that dies lets its run go back to the queue when
    // the lease ends. Longer than any verification can take.
    int leaseSeconds = 90;
    // Verification attempts before a run that keeps killing its worker is rejected.
    int mostAttempts = 3;
    // Entries the top list returns at most.
    int mostTopEntries = 500;
};
