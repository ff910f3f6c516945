// One fprintf per line, so lines from many threads never interleave within a line.
#include "board/board_log.h"
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {
// UTC with milliseconds: 2026-12-14T06:30:00.123Z.
std::string TimeText() {
    // Seconds and milliseconds both come from this one reading; two readings could fall on either
    // side of a second and give a time that never was.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps only the part below a second: 1234567 ms leaves 567.
    const long long millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    // It fills the caller's own struct, where gmtime would share one buffer between threads
    // logging at once. Years count from 1900 and months from 0, so December 2026 arrives as 126
    // and 11.
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    return text;
}
}  // namespace

void LogRequest(const HttpExchange& e) {
    std::fprintf(stderr,
                 "stonestomp-board: request time=%s address=%s method=%s route=%s status=%d ms=%.3f bytes=%zu\n",
                 TimeText().c_str(), e.address.c_str(), e.method.c_str(), e.route.c_str(), e.status, e.milliseconds,
                 e.bytes);
}

void LogVerdict(long long run, const std::string& result, long long passes, double cpuSeconds, int attempt) {
    // Seconds come in and whole milliseconds go out: 0.25 prints as cpu_ms=250.
    std::fprintf(stderr, "stonestomp-board: verdict time=%s run=%lld result=%s passes=%lld cpu_ms=%.0f attempt=%d\n",
                 TimeText().c_str(), run, result.c_str(), passes, cpuSeconds * 1000.0, attempt);
}
