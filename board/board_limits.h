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
    // A request's line and headers must all arrive within this, however they are spread over
    // reads; so must the next request on a kept connection.
    int headerSeconds = 10;
    // The largest body allowed must arrive within this (about 21 KB a second); a smaller one
    // within its share, plus two seconds.
    int bodySeconds = 30;
    // An answer must be taken by the client within this.
    int writeSeconds = 10;
    int keepAliveRequests = 100;
    // Connections one address may hold open (a proxy in front needs more), and all connections at
    // once; never more than the open-file limit, which the board raises at start as far as it may.
    int connectionsPerAddress = 64;
    int mostConnections = 16384;
    // Connections the kernel holds for the board before it accepts them.
    int listenBacklog = 4096;
    // Threads that run handlers, which may wait on the store, and requests read but not yet
    // answered: past that the board answers 503 at once.
    int handlerThreads = 16;
    int mostWaitingRequests = 2048;
    // A lease on a run being verified: a worker that dies lets its run go back to the queue when
    // the lease ends. Longer than any verification can take.
    int leaseSeconds = 90;
    // Verification attempts before a run that keeps killing its worker is rejected.
    int mostAttempts = 3;
    // Entries the top list returns at most.
    int mostTopEntries = 500;
};
