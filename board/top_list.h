// The top list kept as last read and rendered, so a read of it costs a copy, not a query.
#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "board/run_store.h"

struct TopListCopy {
    std::mutex mutex;
    bool read = false;
    std::uint64_t verdicts = 0;  // the store's verdict count when it was read
    std::chrono::steady_clock::time_point readAt;
    std::vector<TopEntry> entries;                            // as many as any read may ask for
    std::map<int, std::shared_ptr<const std::string>> json;  // rendered, by limit
};

// Verdicts recorded by other board processes sharing the store show within this time.
constexpr auto kTopListFreshFor = std::chrono::milliseconds(500);

// The first `limit` entries (at most `most`), read again from the store when this process has
// recorded a verdict since, or the copy is older than kTopListFreshFor.
std::vector<TopEntry> TopEntries(TopListCopy& copy, RunStore& store, int limit, int most);
// The same as the API's JSON array.
std::shared_ptr<const std::string> TopJson(TopListCopy& copy, RunStore& store, int limit, int most);
