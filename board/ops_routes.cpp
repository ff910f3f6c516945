// The health check answers from one cheap query (the queue); the metrics add the stored totals.
#include "board/ops_routes.h"
#include <algorithm>
#include <nlohmann/json.hpp>
#include "board/verify_workers.h"

// Both routes build on one snapshot, which ReadHealth takes from the workers and the store.
// /healthz turns it into a JSON verdict with a matching status, and /metrics, after checking who
// asks, renders it with the stored totals included. A store that throws a std::exception is
// recorded as down instead of failing the request, so both can still answer during an outage.
BoardHealth ReadHealth(const OpsSetup& ops, bool totals) {
    BoardHealth health;
    health.workers = ops.workers;
    // A board without a worker object counts as zero alive, which is still healthy when zero
    // workers are configured.
    health.workersAlive = ops.board->workers != nullptr ? ops.board->workers->Alive() : 0;
    try {
        health.figures = ops.board->store.Figures(totals);
        health.storeUp = true;
    } catch (const std::exception&) {
        health.storeUp = false;
    }
    return health;
}

void AddOpsRoutes(HttpRoutes& routes, const OpsSetup& ops) {
    // The setup is copied into the handler but its pointers are not followed, so the board and
    // metrics must outlive the routes.
    AddRoute(routes, "GET", "/healthz", [ops](const HttpRequest&, HttpReply& reply) {
        const BoardHealth health = ReadHealth(ops, false);
        const bool healthy = health.storeUp && health.workersAlive >= health.workers;
        nlohmann::json body{{"status", healthy ? "ok" : "unhealthy"},
                            {"store", health.storeUp ? "up" : "down"},
                            {"workers", health.workers},
                            {"workers_alive", health.workersAlive}};
        // With the store down the figures are only defaults; leaving them out avoids reporting an
        // empty queue.
        if (health.storeUp) {
            body["queue"] = health.figures.waiting;
            body["oldest_waiting_seconds"] = health.figures.oldestWaitingSeconds;
        }
        reply.status = healthy ? 200 : 503;
        reply.contentType = "application/json";
        reply.body = body.dump();
        SetHeader(reply, "Cache-Control", "no-store");
    });
    AddRoute(routes, "GET", "/metrics", [ops](const HttpRequest& request, HttpReply& reply) {
        // Through a proxy the connection's address is the proxy's: a forwarded request is never
        // an operator's scrape.
        const bool allowed =
            ops.metricsToAll || (HeaderOf(request, "x-forwarded-for").empty() &&
                                 std::find(ops.metricsAllow.begin(), ops.metricsAllow.end(), request.peer) !=
                                     ops.metricsAllow.end());
        // The same answer as for an unknown path, so a caller who is not allowed cannot tell that
        // the route exists.
        if (!allowed) return SendJsonError(reply, 404, "not found");
        reply.contentType = kMetricsContentType;
        reply.body = MetricsText(*ops.metrics, ReadHealth(ops, true));
        SetHeader(reply, "Cache-Control", "no-store");
    });
}
