// The worker threads: each takes a run from the queue, verifies it and records the verdict.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#include "board/run_verifier.h"

class VerifyWorkers {
public:
    VerifyWorkers(RunStore& store, VerifierSetup setup, BoardLimits limits, int count);
    ~VerifyWorkers();
    VerifyWorkers(const VerifyWorkers&) = delete;
    VerifyWorkers& operator=(const VerifyWorkers&) = delete;
    // A run was queued: wake a sleeping worker now rather than at its next look.
    void Wake();

private:
    void Work();
    RunStore& store_;
    VerifierSetup setup_;
    BoardLimits limits_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    long long wakes_ = 0;
    std::vector<std::thread> threads_;
};
