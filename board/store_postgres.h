// Waking workers from PostgreSQL: a connection of its own that LISTENs for queued runs.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>

// Calls `wake` whenever any board process queues a run, and after each reconnection (runs may have
// come while it was away). Gives up on nothing: a lost database is tried again every second.
class RunNotices {
public:
    RunNotices(std::string url, std::function<void()> wake);
    ~RunNotices();
    RunNotices(const RunNotices&) = delete;
    RunNotices& operator=(const RunNotices&) = delete;

private:
    void Listen();
    std::string url_;
    std::function<void()> wake_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// The channel a submission notifies.
inline constexpr const char* kRunChannel = "stonestomp_runs";
