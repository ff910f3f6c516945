// The JSON API: submit a run, read one, read the top list and where one player stands, fetch a
// run's file.
#include <nlohmann/json.hpp>
#include "save/run_file.h"
#include "board/board_service.h"
#include "board/player_names.h"
#include "board/run_file.h"
#include "board/verify_workers.h"

using nlohmann::json;

namespace {
// Bytes that are not valid UTF-8 come out as the replacement character, so no text a client sent
// can make dump throw. The -1 keeps the whole body on one line.
std::string JsonText(const json& body) { return body.dump(-1, ' ', false, json::error_handler_t::replace); }

void SendJson(HttpReply& res, int status, const json& body) {
    res.status = status;
    res.contentType = "application/json";
    res.body = JsonText(body);
}

void SendError(HttpReply& res, int status, const std::string& error) { SendJsonError(res, status, error); }

// The routes that call this capture at most 18 digits, and the largest such number is under the
// top of a long long (about 9.2 x 10^18). The 0 answers a request with no capture or one that
// stoll refuses, and goes to the store like any other id.
long long IdOf(const HttpRequest& req) {
    try {
        return req.matches.empty() ? 0 : std::stoll(req.matches[0]);
    } catch (const std::exception&) {
        return 0;
    }
}

// The list's length asked for: 100 when not given, 0 when not a number from 1 up (larger ones are
// cut to the most the board lists).
int TopLimit(const HttpRequest& req, const BoardLimits& limits) {
    const std::optional<std::string> text = QueryParam(req, "limit");
    if (!text) return 100;
    // Digits only and at most six of them, so stoi below can neither throw nor overflow. A text of
    // "0" passes this line but comes out of the min as 0, which the callers refuse just the same.
    // With the default limits "50" gives 50 and "9999" gives 500.
    if (text->empty() || text->size() > 6 || text->find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::min(std::stoi(*text), limits.mostTopEntries);
}

// A run in a worker's hands is shown as pending, so clients see one waiting state. A distance that
// is not set yet goes out as null beside the claimed one, so the keys are the same for every run.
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

// The name is checked as it was given and then folded, because SubmitRunFile hands the store the
// same folded form as the name's key. A name the check refuses gets 400 without a question to the
// store.
PlayerReply PlayerJson(Board& board, const std::string& name) {
    if (const std::string why = CheckPlayerName(name); !why.empty()) return {400, JsonText(json{{"error", why}})};
    const std::optional<PlayerStanding> player = board.store.Player(FoldPlayerName(name));
    if (!player) return {404, JsonText(json{{"error", "no such player"}})};
    // Generic, so one lambda serves the three fields that may be missing; they go out as null
    // rather than being left out.
    const auto orNull = [](const auto& value) { return value ? json(*value) : json(nullptr); };
    return {200, JsonText(json{{"name", player->name},
                               {"best_cm", orNull(player->bestCm)},
                               {"rank", orNull(player->rank)},
                               {"runs", player->runs},
                               {"best_id", orNull(player->bestId)}})};
}

std::string MetresText(std::uint32_t distanceCm) { return FormatMetres(distanceCm) + " m"; }

// The checks run from cheap to costly: allowance, name, header, size, then the file itself, and
// the store's Submit comes last. The allowance is taken first, so submissions refused later on
// still use it up.
SubmitReply SubmitRunFile(Board& board, const std::string& name, const std::string& authorization,
                          const std::string& body, const std::string& address) {
    SubmitReply reply;
    // It writes into the one reply captured by reference, so an id set earlier stays in the
    // refusal.
    auto fail = [&](int status, const std::string& error) {
        reply.status = status;
        reply.error = error;
        return reply;
    };
    // On a shared store the count is the store's, so every web process sees one allowance.
    const std::optional<bool> shared = board.store.TakeSubmission(address, board.limits.submissionsPerMinute);
    // When the store gives no count of its own, this process's bucket decides. Take is called only
    // in that case, so one submission is never charged in both places.
    if (!(shared ? *shared : board.rate.Take(address)))
        return fail(429, "too many submissions from this address: at most " +
                             std::to_string(board.limits.submissionsPerMinute) + " a minute");
    if (const std::string why = CheckPlayerName(name); !why.empty()) return fail(400, why);
    std::string sentKey;
    if (!authorization.empty()) {
        // The prefix "Bearer " is 7 characters, which leaves at most 256 for the key. The prefix
        // with nothing after it passes too, and the empty key is then treated as if no header had
        // been sent.
        if (authorization.rfind("Bearer ", 0) != 0 || authorization.size() > 7 + 256)
            return fail(400, "the Authorization header takes 'Bearer KEY'");
        sentKey = authorization.substr(7);
    }
    // Tested before CheckRunFile, so the work of reading a file is bounded by the size limit.
    if (body.size() > board.limits.mostBodyBytes) return fail(413, "the run file is too large");
    const RunFileCheck check = CheckRunFile(body, board.limits);
    if (!check.ok) return fail(check.status, check.error);

    NewRun run;
    run.name = name;
    run.nameKey = FoldPlayerName(name);
    run.sentKeyHash = sentKey.empty() ? "" : HashPlayerKey(sentKey);
    // A key is made for every submission without one, before it is known whether the name is free,
    // so the store can check and claim the name in a single call. Just one of the two hashes is
    // filled. The run carries hashes only; the plain key stays in this function.
    const std::string freshKey = sentKey.empty() ? NewPlayerKey() : "";
    run.freshKeyHash = freshKey.empty() ? "" : HashPlayerKey(freshKey);
    run.body = body;
    run.inputsHash = check.inputsHash;
    run.version = check.version;
    run.claimedCm = check.claimedCm;
    run.passes = check.passes;
    run.address = address;
    const SubmitResult result = board.store.Submit(run, board.limits.mostPendingRuns);
    // Set before the outcome is looked at, because the reply to a duplicate also carries the id of
    // the run already there.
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
    // The run is already stored at this point, so a board without workers loses nothing by
    // skipping the call.
    if (board.workers != nullptr) board.workers->Wake();
    reply.status = 202;
    // The plain key is handed out only when this submission claimed the name. In all other cases
    // the fresh key is dropped, and the player goes on using the one sent.
    if (result.claimedName) reply.key = freshKey;
    return reply;
}

void AddApiRoutes(HttpRoutes& routes, Board& board) {
    AddRoute(routes, "POST", "/api/runs", [&board](const HttpRequest& req, HttpReply& res) {
        const SubmitReply reply = SubmitRunFile(board, QueryParam(req, "name").value_or(""),
                                                HeaderOf(req, "authorization"), req.body, req.address);
        // Ten seconds is what one more submission takes to come free at the default rate of six a
        // minute (60 / 6).
        if (reply.status == 429) SetHeader(res, "Retry-After", "10");
        // Handled ahead of the other refusals because its body carries the id of the run already
        // on the board.
        if (reply.status == 409) return SendJson(res, 409, json{{"id", reply.id}, {"error", reply.error}});
        if (reply.status != 202) return SendError(res, reply.status, reply.error);
        json body{{"id", reply.id}, {"status", "pending"}};
        if (!reply.key.empty()) body["key"] = reply.key;
        SendJson(res, 202, body);
    });
    AddRoute(routes, "GET", R"(/api/runs/(\d{1,18}))", [&board](const HttpRequest& req, HttpReply& res) {
        const std::optional<RunRecord> run = board.store.Run(IdOf(req));
        if (!run) return SendError(res, 404, "no such run");
        SendJson(res, 200, RunJson(*run));
    });
    // Most reads of the top list are answered from the kept copy on the network thread, so they
    // never wait behind submissions for a handler thread.
    AddRoute(
        routes, "GET", "/api/top",
        [&board](const HttpRequest& req, HttpReply& res) {
            const int limit = TopLimit(req, board.limits);
            if (limit == 0)
                return SendError(res, 400, "limit takes a number from 1 to " +
                                               std::to_string(board.limits.mostTopEntries));
            res.contentType = "application/json";
            res.body = *TopJson(board.top, board.store, limit, board.limits.mostTopEntries);
        },
        [&board](const HttpRequest& req, HttpReply& res) {
            // A limit of 0 is treated like a missing copy: returning false with the reply
            // untouched leaves the request to the handler above, which writes the 400.
            const int limit = TopLimit(req, board.limits);
            const std::shared_ptr<const std::string> kept =
                limit == 0 ? nullptr : KeptTopJson(board.top, board.store, limit);
            if (!kept) return false;
            res.contentType = "application/json";
            res.body = *kept;
            return true;
        });
    AddRoute(routes, "GET", R"(/api/players/(.+))", [&board](const HttpRequest& req, HttpReply& res) {
        PlayerReply reply = PlayerJson(board, req.matches.at(0));
        res.status = reply.status;
        res.contentType = "application/json";
        res.body = std::move(reply.body);
    });
    AddRoute(routes, "GET", R"(/runs/(\d{1,18})\.txt)", [&board](const HttpRequest& req, HttpReply& res) {
        const std::optional<std::string> body = board.store.RunBody(IdOf(req));
        if (!body) return SendError(res, 404, "no such run");
        // The text comes from a player's submission. With this header a browser keeps to the plain
        // text declared below and does not guess at HTML or script.
        SetHeader(res, "X-Content-Type-Options", "nosniff");
        res.contentType = "text/plain; charset=utf-8";
        res.body = *body;
    });
}
