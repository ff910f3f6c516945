// The worker threads: each takes a run from the queue, verifies it and records the verdict.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#include "board/run_verifier.h"

// Told of every verification finished, whether or not its verdict was still the worker's to record.
using VerdictHook = std::function<void(const VerifyJob&, const VerifyOutcome&, bool recorded)>;

class VerifyWorkers {
public:
    VerifyWorkers(RunStore& store, VerifierSetup setup, BoardLimits limits, int count, VerdictHook onVerdict = {});
    ~VerifyWorkers();
    VerifyWorkers(const VerifyWorkers&) = delete;
    VerifyWorkers& operator=(const VerifyWorkers&) = delete;
    // A run was queued: wake a sleeping worker now rather than at its next look.
    void Wake();
    // Worker threads running now (each ends only when the board stops).
    int Alive() const { return alive_; }

private:
    void Work();
    RunStore& store_;
    VerifierSetup setup_;
    BoardLimits limits_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    long long wakes_ = 0;
    VerdictHook onVerdict_;
    std::atomic<int> alive_{0};
    std::vector<std::thread> threads_;
};
