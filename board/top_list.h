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
    // Verdicts recorded by other processes sharing the store show within this time; a store this
    // process alone writes needs no such limit.
    std::chrono::milliseconds freshFor{500};
    std::mutex mutex;
    bool read = false;
    std::uint64_t verdicts = 0;  // the store's verdict count when it was read
    std::chrono::steady_clock::time_point readAt;
    std::vector<TopEntry> entries;                            // as many as any read may ask for
    std::map<int, std::shared_ptr<const std::string>> json;  // rendered, by limit
};

// The first `limit` entries (at most `most`), read again from the store when this process has
// recorded a verdict since, or the copy is older than its freshFor.
std::vector<TopEntry> TopEntries(TopListCopy& copy, RunStore& store, int limit, int most);
// The same as the API's JSON array.
std::shared_ptr<const std::string> TopJson(TopListCopy& copy, RunStore& store, int limit, int most);
// The same when the copy is fresh and free this moment, without waiting; null otherwise.
std::shared_ptr<const std::string> KeptTopJson(TopListCopy& copy, RunStore& store, int limit);
