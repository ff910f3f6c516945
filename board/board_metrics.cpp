// Counting into fixed buckets and writing the exposition by hand: a few families, no library.
#include "board/board_metrics.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
// Request latency: from a cached top list (well under a millisecond) to a store that is slow.
const std::vector<double> kLatencyBounds = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                            0.25,  0.5,    1,     2.5,  5,     10};
// A verification: most take a fraction of a CPU second; the limit is 20.
const std::vector<double> kCpuBounds = {0.05, 0.1, 0.25, 0.5, 1, 2, 5, 10, 20};

void Observe(Histogram& histogram, const std::vector<double>& bounds, double value) {
    // A histogram starts without bounds, both for a route seen for the first time and for
    // verifyCpu, so its first value sets up the buckets. Later calls must pass the same bounds,
    // since the stored ones stay in use.
    if (histogram.bounds.empty()) {
        histogram.bounds = bounds;
        histogram.counts.assign(bounds.size(), 0);
    }
    // lower_bound finds the first bound equal to or above the value, so a value exactly on a bound
    // belongs to that bucket. This matches the inclusive `le` label.
    const auto at = std::lower_bound(histogram.bounds.begin(), histogram.bounds.end(), value);
    if (at != histogram.bounds.end()) ++histogram.counts[static_cast<std::size_t>(at - histogram.bounds.begin())];
    ++histogram.count;
    histogram.sum += value;
}

std::string Number(double value) {
    // The shortest of 15 or 17 digits that reads back as the same number.
    char text[64];
    // 0.1 reads back from 15 digits and is written "0.1". The sum 0.1 + 0.2 would be written
    // "0.3", which reads back as a different double, so it takes 17 digits.
    std::snprintf(text, sizeof text, "%.15g", value);
    if (std::strtod(text, nullptr) != value) std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A label's value: backslash, quote and line feed escaped.
std::string LabelValue(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        // A raw line feed would end the sample in the middle of its label, so the two characters
        // \n stand in for it and the character itself is skipped.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

// Writes the HELP and TYPE lines, which have to stand before the family's first sample.
void Family(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// `labels` is the finished inside of the braces, with its values already escaped. Without labels
// the braces are left out too.
void Sample(std::string& out, const std::string& name, const std::string& labels, double value) {
    out += name + (labels.empty() ? "" : "{" + labels + "}") + " " + Number(value) + "\n";
}

// Turns the separate bucket counts into the running totals the format wants: counts of 2, 0 and 3
// are written as 2, 2 and 5. `bounds` must be the list Observe was given for this histogram,
// because counts are matched to it by index.
void Buckets(std::string& out, const std::string& name, const std::string& labels, const Histogram& histogram,
             const std::vector<double>& bounds) {
    const std::string comma = labels.empty() ? "" : labels + ",";
    std::uint64_t below = 0;
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        // Before the first value there are no counts to index, so the buckets are written as
        // zeros.
        below += histogram.counts.empty() ? 0 : histogram.counts[i];
        Sample(out, name + "_bucket", comma + "le=\"" + Number(bounds[i]) + "\"", static_cast<double>(below));
    }
    // The total count is used here, not `below`, because it includes values above the last bound.
    Sample(out, name + "_bucket", comma + "le=\"+Inf\"", static_cast<double>(histogram.count));
    Sample(out, name + "_sum", labels, histogram.sum);
    Sample(out, name + "_count", labels, static_cast<double>(histogram.count));
}
}  // namespace

void CountRequest(BoardMetrics& metrics, const HttpExchange& exchange) {
    std::lock_guard lock(metrics.mutex);
    ++metrics.requests[{exchange.route, exchange.status}];
    // Milliseconds become seconds to fit kLatencyBounds: 250 ms is 0.25 and counts in the bucket
    // of that bound.
    Observe(metrics.latency[exchange.route], kLatencyBounds, exchange.milliseconds / 1000.0);
}

void CountVerdict(BoardMetrics& metrics, const std::string& result, double cpuSeconds) {
    std::lock_guard lock(metrics.mutex);
    ++metrics.verdicts[result];
    // A try_again is counted as a verdict but adds no CPU time, so the histogram describes
    // finished checks alone.
    if (result != "try_again") Observe(metrics.verifyCpu, kCpuBounds, cpuSeconds);
}

std::string MetricsText(BoardMetrics& metrics, const BoardHealth& health) {
    std::string out;
    // Held until the text is complete, so counters and histograms come from one moment.
    // CountRequest and CountVerdict wait meanwhile. `health` was gathered by the caller and is not
    // covered by this lock.
    std::lock_guard lock(metrics.mutex);
    Family(out, "stonestomp_board_requests_total", "counter",
           "Requests answered by this process, by route and status.");
    for (const auto& [key, count] : metrics.requests)
        Sample(out, "stonestomp_board_requests_total",
               "route=\"" + LabelValue(key.first) + "\",status=\"" + std::to_string(key.second) + "\"",
               static_cast<double>(count));
    Family(out, "stonestomp_board_request_seconds", "histogram",
           "Time from a request read whole to its answer made, by route.");
    for (const auto& [route, histogram] : metrics.latency)
        Buckets(out, "stonestomp_board_request_seconds", "route=\"" + LabelValue(route) + "\"", histogram,
                kLatencyBounds);
    Family(out, "stonestomp_board_verdicts_total", "counter",
           "Verifications this process finished, by result (try_again: the board could not verify).");
    // The three results are written even at zero, so their series exist before the first verdict.
    // A result outside this list would be counted but not shown.
    for (const char* result : {"verified", "rejected", "try_again"}) {
        // find, unlike operator[], adds no entry to the map during a scrape.
        const auto it = metrics.verdicts.find(result);
        Sample(out, "stonestomp_board_verdicts_total", std::string("result=\"") + result + "\"",
               it == metrics.verdicts.end() ? 0.0 : static_cast<double>(it->second));
    }
    Family(out, "stonestomp_board_verify_cpu_seconds", "histogram", "CPU seconds one verification used.");
    Buckets(out, "stonestomp_board_verify_cpu_seconds", "", metrics.verifyCpu, kCpuBounds);
    Family(out, "stonestomp_board_store_up", "gauge", "1 when the store answered this scrape.");
    Sample(out, "stonestomp_board_store_up", "", health.storeUp ? 1 : 0);
    Family(out, "stonestomp_board_workers", "gauge", "Verification workers configured in this process.");
    Sample(out, "stonestomp_board_workers", "", health.workers);
    Family(out, "stonestomp_board_workers_alive", "gauge", "Verification workers running in this process.");
    Sample(out, "stonestomp_board_workers_alive", "", health.workersAlive);
    // With the store down these families are left out. Zeros would read as an empty queue and an
    // empty store.
    if (health.storeUp) {
        Family(out, "stonestomp_board_queue_runs", "gauge", "Runs waiting for a verdict, in the whole store.");
        Sample(out, "stonestomp_board_queue_runs", "", static_cast<double>(health.figures.waiting));
        Family(out, "stonestomp_board_queue_oldest_seconds", "gauge",
               "Age of the oldest run waiting for a verdict; 0 when none waits.");
        Sample(out, "stonestomp_board_queue_oldest_seconds", "", health.figures.oldestWaitingSeconds);
        Family(out, "stonestomp_board_runs_stored", "gauge", "Runs in the store, in every status.");
        Sample(out, "stonestomp_board_runs_stored", "", static_cast<double>(health.figures.runs));
        Family(out, "stonestomp_board_players_stored", "gauge", "Names held in the store.");
        Sample(out, "stonestomp_board_players_stored", "", static_cast<double>(health.figures.players));
    }
    return out;
}
