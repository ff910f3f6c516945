// Workers look at the queue when woken and once a second, so nothing waits long for its verdict.
#include "board/verify_workers.h"
#include <cstdio>
#include <exception>

// Runs a fixed set of threads that share one store and one wake counter. Each loops in Work: it
// claims a job, verifies it with its own Verifier, hands the verdict to the store and then to the
// hook, and sleeps only when there was nothing to do or the try failed. The mutex guards just the
// stop flag and the counter, so verification runs in parallel.
VerifyWorkers::VerifyWorkers(RunStore& store, VerifierSetup setup, BoardLimits limits, int count,
                             VerdictHook onVerdict)
    : store_(store), setup_(std::move(setup)), limits_(limits), onVerdict_(std::move(onVerdict)) {
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
}

VerifyWorkers::~VerifyWorkers() {
    {
        // Set under the lock so that no worker can check the flag, miss the change and then sleep
        // through the notification. A worker in mid-run finishes it first, so the join can last
        // that long.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void VerifyWorkers::Wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    wake_.notify_one();
}

void VerifyWorkers::Work() {
    ++alive_;
    struct Leaving {
        std::atomic<int>& alive;
        ~Leaving() { --alive; }
    } leaving{alive_};
    long long seen = 0;
    Verifier verifier;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (stopping_) break;
            // Noted before the claim: if seen is 4 and a Wake makes it 5 after an empty claim, the
            // wait below returns at once.
            seen = wakes_;
        }
        bool worked = false;
        try {
            if (const std::optional<VerifyJob> job = store_.Claim(limits_.leaseSeconds)) {
                worked = true;
                VerifyOutcome outcome;
                if (job->attempt > limits_.mostAttempts) {
                    // Its earlier attempts ended with their worker or their store: never the run's fault.
                    outcome.verdict = Verdict::Error;
                    outcome.reason = "the board could not verify this run in " +
                                     std::to_string(limits_.mostAttempts) + " attempts";
                } else {
                    outcome = VerifyRun(verifier, setup_, limits_, job->body, job->version);
                    // With mostAttempts 3, a TryAgain on attempt 3 becomes an Error, and attempt 4
                    // is not verified at all.
                    if (outcome.verdict == Verdict::TryAgain && job->attempt >= limits_.mostAttempts) {
                        outcome.verdict = Verdict::Error;
                        outcome.reason = "the board could not verify this run in " +
                                         std::to_string(limits_.mostAttempts) + " attempts; the last: " +
                                         outcome.reason;
                    }
                }
                const bool recorded = store_.Finish(*job, outcome.verdict, outcome.distanceCm, outcome.reason);
                // Runs on the worker's thread without the lock, so calls from several workers can
                // overlap.
                if (onVerdict_) onVerdict_(*job, outcome, recorded);
                if (outcome.verdict == Verdict::TryAgain || outcome.verdict == Verdict::Error)
                    std::fprintf(stderr, "stonestomp-board: run %lld %s: %s\n", job->id,
                                 outcome.verdict == Verdict::Error ? "held as error" : "waits", outcome.reason.c_str());
                // Wait before the next try rather than spin on it.
                if (outcome.verdict == Verdict::TryAgain) worked = false;
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "stonestomp-board: a worker: %s\n", error.what());
            worked = false;
        }
        if (!worked) {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_ || wakes_ != seen; });
        }
    }
    StopVerifier(verifier);
}
