// The board's counts for Prometheus: requests, latency, verdicts and verification CPU, kept in
// memory by this process, and the store's own figures read at each scrape.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include "board/http_routes.h"
#include "board/run_store.h"

struct Histogram {
    std::vector<double> bounds;    // upper bounds of the buckets, rising; +Inf is implied
    std::vector<std::uint64_t> counts;  // one per bound, not cumulative
    std::uint64_t count = 0;
    double sum = 0;
};

struct BoardMetrics {
    std::mutex mutex;
    std::map<std::pair<std::string, int>, std::uint64_t> requests;  // by route label and status
    std::map<std::string, Histogram> latency;                         // seconds, by route label
    std::map<std::string, std::uint64_t> verdicts;                    // by result
    Histogram verifyCpu;                                              // CPU seconds of one verification
};

// What the store and the workers say at a scrape or a health check.
struct BoardHealth {
    bool storeUp = false;
    StoreFigures figures;
    int workers = 0;       // configured in this process
    int workersAlive = 0;
};

void CountRequest(BoardMetrics& metrics, const HttpExchange& exchange);
// `result`: verified, rejected or try_again.
void CountVerdict(BoardMetrics& metrics, const std::string& result, double cpuSeconds);
// The whole exposition in Prometheus' text format (version 0.0.4).
std::string MetricsText(BoardMetrics& metrics, const BoardHealth& health);
inline constexpr const char* kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";
