// The board's pages, rendered on the server: the table, a page per run and per player, the upload
// form. Every text a player sent is escaped; the pages run no script.
#include "board/board_service.h"
#include "board/player_names.h"

namespace {
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

const char* const kStyle =
    "body{font-family:sans-serif;max-width:46em;margin:2em auto;padding:0 1em;color:#222}"
    "table{border-collapse:collapse;width:100%}td,th{padding:.3em .6em;border-bottom:1px solid #ccc;text-align:left}"
    "td.n{text-align:right}.error{color:#a00}.key{font-family:monospace;background:#ffd;padding:.2em}";

std::string PageHtml(const std::string& title, const std::string& body, const std::string& head = "") {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width\">" +
           head + "<title>" + Escape(title) + "</title><style>" + kStyle + "</style></head><body>\n" + body +
           "\n</body></html>\n";
}

void SendHtml(HttpReply& res, int status, std::string html) {
    res.status = status;
    SetHeader(res, "Content-Security-Policy", "default-src 'self'; style-src 'unsafe-inline'");
    SetHeader(res, "X-Content-Type-Options", "nosniff");
    res.contentType = "text/html; charset=utf-8";
    res.body = std::move(html);
}

void SendPage(HttpReply& res, int status, const std::string& title, const std::string& body,
              const std::string& head = "") {
    SendHtml(res, status, PageHtml(title, body, head));
}

const char* const kUploadForm =
    "<h2>Submit your best run</h2>\n"
    "<p>Your best run is <code>Data/BestRun.txt</code> in the game folder. The board replays it and ranks the "
    "distance it reaches.</p>\n"
    "<form method=\"post\" action=\"/upload\" enctype=\"multipart/form-data\">\n"
    "<p><label>Name <input name=\"name\" maxlength=\"24\" required></label></p>\n"
    "<p><label>Key <input name=\"key\" size=\"40\" autocomplete=\"off\"></label> (empty for a new name)</p>\n"
    "<p><label>Run file <input type=\"file\" name=\"run\" accept=\".txt,text/plain\" required></label></p>\n"
    "<p><button type=\"submit\">Submit</button></p>\n</form>";

std::string StatusText(const RunRecord& run) {
    if (run.status == "verified") return "verified at " + MetresText(run.distanceCm.value_or(0));
    if (run.status == "rejected") return "rejected: " + run.reason;
    // Held after the board failed to check it (a fault of ours, never of the run).
    if (run.status == "error") return "not yet verified: the board could not check it and holds it for its operator";
    return "waiting for verification";
}

// `play`: the board serves the game's page, where a verified run can be watched.
std::string RunPage(const RunRecord& run, const std::string& key, bool play) {
    std::string body = "<p><a href=\"/\">Back to the board</a></p>\n<h1>Run " + std::to_string(run.id) + " by " +
                       Escape(run.name) + "</h1>\n";
    if (!key.empty())
        body += "<p>This run claimed the name <b>" + Escape(run.name) +
                "</b>. Its key, shown only this once, is needed for every later run under this name:</p>\n"
                "<p class=\"key\" id=\"key\">" +
                Escape(key) + "</p>\n";
    body += "<table>\n<tr><th>Status</th><td id=\"status\" data-status=\"" + Escape(run.status) + "\">" +
            Escape(StatusText(run)) + "</td></tr>\n<tr><th>Claimed</th><td>" + MetresText(run.claimedCm) +
            " in " + std::to_string(run.passes) + " passes</td></tr>\n<tr><th>Game version</th><td>" +
            Escape(run.version) + "</td></tr>\n<tr><th>Submitted</th><td>" + Escape(run.submitted) +
            "</td></tr>\n</table>\n<p><a href=\"/runs/" + std::to_string(run.id) + ".txt\">The run file</a>";
    if (play && run.status == "verified")
        body += " &middot; <a id=\"watch\" href=\"/play/?watch=" + std::to_string(run.id) + "\">Watch it</a>";
    return body + "</p>";
}

// While a run waits, its page looks again every two seconds by itself.
std::string RefreshWhilePending(const RunRecord& run, const std::string& url) {
    return run.status == "pending" || run.status == "verifying"
               ? "<meta http-equiv=\"refresh\" content=\"2; url=" + url + "\">"
               : "";
}
}  // namespace

PlayerReply PlayerPage(Board& board, const std::string& name) {
    const auto error = [](int status, const std::string& text) {
        return PlayerReply{status, PageHtml("No such player", "<p><a href=\"/\">Back to the board</a></p>\n"
                                                              "<p class=\"error\" id=\"error\">" +
                                                                  Escape(text) + "</p>")};
    };
    if (const std::string why = CheckPlayerName(name); !why.empty()) return error(400, why);
    const std::optional<PlayerStanding> player = board.store.Player(FoldPlayerName(name));
    if (!player) return error(404, "No one holds this name.");
    std::string body = "<p><a href=\"/\">Back to the board</a></p>\n<h1 id=\"name\">" + Escape(player->name) +
                       "</h1>\n<table>\n<tr><th>Best</th><td id=\"best\">";
    if (player->bestCm)
        body += "<a href=\"/runs/" + std::to_string(*player->bestId) + "\">" + MetresText(*player->bestCm) + "</a>";
    else
        body += "no verified run yet";
    body += "</td></tr>\n<tr><th>Rank</th><td id=\"rank\">" + (player->rank ? std::to_string(*player->rank) : "-") +
            "</td></tr>\n<tr><th>Runs sent</th><td id=\"runs\">" + std::to_string(player->runs) +
            "</td></tr>\n</table>";
    return {200, PageHtml(player->name, body)};
}

void AddPageRoutes(HttpRoutes& routes, Board& board) {
    AddRoute(routes, "GET", "/", [&board](const HttpRequest&, HttpReply& res) {
        std::string body = "<h1>StoneStomp board</h1>\n<p>Every distance here was reached again by the board "
                           "replaying the run with the game's own rules.</p>\n";
        const std::vector<TopEntry> top = TopEntries(board.top, board.store, 100, board.limits.mostTopEntries);
        if (top.empty()) {
            body += "<p id=\"empty\">No verified runs yet.</p>\n";
        } else {
            body += "<table id=\"top\">\n<tr><th>Rank</th><th>Name</th><th>Distance</th><th>Date</th></tr>\n";
            for (const TopEntry& entry : top)
                body += "<tr><td class=\"n\">" + std::to_string(entry.rank) + "</td><td><a href=\"/players/" +
                        Escape(PercentEncode(entry.name)) + "\">" + Escape(entry.name) +
                        "</a></td><td class=\"n\"><a href=\"/runs/" + std::to_string(entry.id) + "\">" +
                        MetresText(entry.distanceCm) + "</a></td><td>" + Escape(entry.date) + "</td></tr>\n";
            body += "</table>\n";
        }
        if (!board.playDir.empty())
            body += "<p><a href=\"/play/\">Play StoneStomp in the browser</a>: a new best can be submitted from "
                    "the game's page.</p>\n";
        SendPage(res, 200, "StoneStomp board", body + kUploadForm);
    });
    AddRoute(routes, "GET", R"(/runs/(\d{1,18}))", [&board](const HttpRequest& req, HttpReply& res) {
        long long id = 0;
        try {
            id = std::stoll(req.matches.at(0));
        } catch (const std::exception&) {
        }
        const std::optional<RunRecord> run = board.store.Run(id);
        if (!run) return SendPage(res, 404, "No such run", "<p class=\"error\">No such run.</p>");
        SendPage(res, 200, "Run " + std::to_string(id), RunPage(*run, "", !board.playDir.empty()),
                 RefreshWhilePending(*run, "/runs/" + std::to_string(id)));
    });
    AddRoute(routes, "GET", R"(/players/(.+))", [&board](const HttpRequest& req, HttpReply& res) {
        PlayerReply reply = PlayerPage(board, req.matches.at(0));
        SendHtml(res, reply.status, std::move(reply.body));
    });
    AddRoute(routes, "POST", "/upload", [&board](const HttpRequest& req, HttpReply& res) {
        const auto fields = FormFields(req);
        const auto field = [&](const char* name) { return FormField(fields, name); };
        const std::string key = field("key");
        const SubmitReply reply = SubmitRunFile(board, field("name"), key.empty() ? "" : "Bearer " + key,
                                                field("run"), req.address);
        if (reply.status != 202) {
            std::string body = "<p><a href=\"/\">Back to the board</a></p>\n<h1>Not submitted</h1>\n"
                               "<p class=\"error\" id=\"error\">" +
                               Escape(reply.error) + "</p>";
            if (reply.status == 409)
                body += "<p><a href=\"/runs/" + std::to_string(reply.id) + "\">The run on the board</a></p>";
            return SendPage(res, reply.status, "Not submitted", body);
        }
        const std::optional<RunRecord> run = board.store.Run(reply.id);
        if (!run) return SendPage(res, 500, "Lost", "<p class=\"error\">The run was stored but cannot be read.</p>");
        // A new key is shown on this page alone, so it does not refresh itself away.
        SendPage(res, 202, "Run " + std::to_string(reply.id), RunPage(*run, reply.key, !board.playDir.empty()),
                 reply.key.empty() ? RefreshWhilePending(*run, "/runs/" + std::to_string(reply.id)) : "");
    });
}
