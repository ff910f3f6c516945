// The board's log lines on standard error, where journald takes them: one per request and one per
// verdict, as key=value pairs. Never a key, a body or a raw path.
#pragma once
#include <string>
#include "board/http_routes.h"

void LogRequest(const HttpExchange& exchange);
// `result`: verified, rejected or try_again.
void LogVerdict(long long run, const std::string& result, long long passes, double cpuSeconds, int attempt);
