// What operators ask the board: GET /healthz and GET /metrics.
#pragma once
#include <string>
#include <vector>
#include "board/board_metrics.h"
#include "board/board_service.h"

struct OpsSetup {
    Board* board = nullptr;
    BoardMetrics* metrics = nullptr;
    int workers = 0;                        // configured in this process
    // Addresses /metrics is answered to (the connection's own, never a forwarded one); on the
    // metrics listener, everyone who reaches it.
    std::vector<std::string> metricsAllow;
    bool metricsToAll = false;
};

BoardHealth ReadHealth(const OpsSetup& ops, bool totals);
// /healthz: 200 when the store answers and every configured worker runs, 503 otherwise; the body
// gives the queue's depth, the oldest waiting run's age and the workers alive.
void AddOpsRoutes(HttpRoutes& routes, const OpsSetup& ops);
