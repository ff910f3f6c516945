// The board's records: each verified run that went further than every verified run sent before
// it. Found once by reading every run, then kept up by reading only the runs sent since.
#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>
#include "board/run_store.h"

struct RecordsList {
    std::mutex mutex;
    long long readTo = 0;                   // every run up to this id is decided and counted
    std::optional<std::uint32_t> furthest;  // the furthest of them
    std::vector<RunRecord> records;         // oldest first
    bool read = false;
    std::uint64_t verdicts = 0;             // the store's verdict count when last read
    std::chrono::steady_clock::time_point readAt;
};

// Verdicts recorded by other board processes sharing the store show within this time.
constexpr auto kRecordsFreshFor = std::chrono::seconds(5);

// Reads the runs sent since the list was last read, up to the first still waiting for its verdict
// (a record is judged against every run sent before it, so that run must be decided first).
void ReadNewRecords(RecordsList& list, RunStore& store);
// The newest `limit` records, newest first, the list read again when this process has recorded a
// verdict since, or it is older than kRecordsFreshFor.
std::vector<RunRecord> NewestRecords(RecordsList& list, RunStore& store, std::size_t limit);
