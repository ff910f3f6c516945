// The JSON API: submit a run, read one, read the top list, fetch a run's file.
#include <httplib.h>
#include <nlohmann/json.hpp>
#include "save/run_file.h"
#include "board/board_service.h"
#include "board/player_names.h"
#include "board/run_file.h"
#include "board/verify_workers.h"

using nlohmann::json;

namespace {
void SendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void SendError(httplib::Response& res, int status, const std::string& error) {
    SendJson(res, status, json{{"error", error}});
}

long long IdOf(const httplib::Request& req) {
    try {
        return std::stoll(req.matches[1].str());
    } catch (const std::exception&) {
        return 0;
    }
}

json RunJson(const RunRecord& run) {
    return json{{"id", run.id},
                {"name", run.name},
                {"status", run.status == "verifying" ? "pending" : run.status},
                {"distance_cm", run.distanceCm ? json(*run.distanceCm) : json(nullptr)},
                {"claimed_cm", run.claimedCm},
                {"passes", run.passes},
                {"version", run.version},
                {"submitted", run.submitted},
                {"reason", run.reason}};
}
}  // namespace

std::string MetresText(std::uint32_t distanceCm) { return FormatMetres(distanceCm) + " m"; }

SubmitReply SubmitRunFile(Board& board, const std::string& name, const std::string& authorization,
                          const std::string& body, const std::string& address) {
    SubmitReply reply;
    auto fail = [&](int status, const std::string& error) {
        reply.status = status;
        reply.error = error;
        return reply;
    };
    if (!board.rate.Take(address))
        return fail(429, "too many submissions from this address: at most " +
                             std::to_string(board.limits.submissionsPerMinute) + " a minute");
    if (const std::string why = CheckPlayerName(name); !why.empty()) return fail(400, why);
    std::string sentKey;
    if (!authorization.empty()) {
        if (authorization.rfind("Bearer ", 0) != 0 || authorization.size() > 7 + 256)
            return fail(400, "the Authorization header takes 'Bearer KEY'");
        sentKey = authorization.substr(7);
    }
    if (body.size() > board.limits.mostBodyBytes) return fail(413, "the run file is too large");
    const RunFileCheck check = CheckRunFile(body, board.limits);
    if (!check.ok) return fail(check.status, check.error);

    NewRun run;
    run.name = name;
    run.nameKey = FoldPlayerName(name);
    run.sentKeyHash = sentKey.empty() ? "" : HashPlayerKey(sentKey);
    const std::string freshKey = sentKey.empty() ? NewPlayerKey() : "";
    run.freshKeyHash = freshKey.empty() ? "" : HashPlayerKey(freshKey);
    run.body = body;
    run.inputsHash = check.inputsHash;
    run.version = check.version;
    run.claimedCm = check.claimedCm;
    run.passes = check.passes;
    run.address = address;
    const SubmitResult result = board.store.Submit(run, board.limits.mostPendingRuns);
    reply.id = result.id;
    switch (result.outcome) {
        case SubmitOutcome::Duplicate:
            return fail(409, "this game's inputs are already on the board (run " + std::to_string(result.id) + ")");
        case SubmitOutcome::WrongKey:
            return fail(403, sentKey.empty() ? "this name is taken: send its key (Authorization: Bearer KEY)"
                                             : "the key does not hold this name");
        case SubmitOutcome::UnknownName:
            return fail(403, "no one holds this name yet: send no key to claim it");
        case SubmitOutcome::QueueFull:
            return fail(503, "too many runs wait for verification: try again later");
        case SubmitOutcome::Accepted:
            break;
    }
    if (board.workers != nullptr) board.workers->Wake();
    reply.status = 202;
    if (result.claimedName) reply.key = freshKey;
    return reply;
}

void AddApiRoutes(httplib::Server& server, Board& board) {
    server.Post("/api/runs", [&board](const httplib::Request& req, httplib::Response& res) {
        const SubmitReply reply = SubmitRunFile(board, req.get_param_value("name"),
                                                req.get_header_value("Authorization"), req.body, req.remote_addr);
        if (reply.status == 429) res.set_header("Retry-After", "10");
        if (reply.status == 409) return SendJson(res, 409, json{{"id", reply.id}, {"error", reply.error}});
        if (reply.status != 202) return SendError(res, reply.status, reply.error);
        json body{{"id", reply.id}, {"status", "pending"}};
        if (!reply.key.empty()) body["key"] = reply.key;
        SendJson(res, 202, body);
    });
    server.Get(R"(/api/runs/(\d{1,18}))", [&board](const httplib::Request& req, httplib::Response& res) {
        const std::optional<RunRecord> run = board.store.Run(IdOf(req));
        if (!run) return SendError(res, 404, "no such run");
        SendJson(res, 200, RunJson(*run));
    });
    server.Get("/api/top", [&board](const httplib::Request& req, httplib::Response& res) {
        int limit = 100;
        if (req.has_param("limit")) {
            const std::string text = req.get_param_value("limit");
            if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(text) < 1)
                return SendError(res, 400, "limit takes a number from 1 to " +
                                               std::to_string(board.limits.mostTopEntries));
            limit = std::min(std::stoi(text), board.limits.mostTopEntries);
        }
        json entries = json::array();
        for (const TopEntry& entry : board.store.Top(limit))
            entries.push_back(json{{"rank", entry.rank},
                                   {"name", entry.name},
                                   {"distance_cm", entry.distanceCm},
                                   {"passes", entry.passes},
                                   {"id", entry.id},
                                   {"date", entry.date}});
        SendJson(res, 200, entries);
    });
    server.Get(R"(/runs/(\d{1,18})\.txt)", [&board](const httplib::Request& req, httplib::Response& res) {
        const std::optional<std::string> body = board.store.RunBody(IdOf(req));
        if (!body) return SendError(res, 404, "no such run");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_content(*body, "text/plain; charset=utf-8");
    });
}
