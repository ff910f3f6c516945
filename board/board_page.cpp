// The board's pages, rendered on the server in the game's look: the table and the newest record,
// a page per run (its chart, moments and pictures) and per player, the upload form, and the Atom
// feed of records. Every text a player sent is escaped; the pages run no script.
#include <algorithm>
#include "board/board_art.h"
#include "board/board_look.h"
#include "board/board_service.h"
#include "board/player_names.h"

namespace {
// Shared by the front page, which shows the first of these records, and the Atom feed, which lists
// them.
constexpr std::size_t kMostRecords = 20;
// Bounds the list on a player's page; PlayerPage adds a note when the player has sent more.
constexpr int kMostPlayerRuns = 200;

// Shared links need the board's full address: the one it was given, or the Host the client asked
// for when it holds only what a host name and port may hold.
std::string SiteUrl(const Board& board, const HttpRequest& req) {
    // A configured address wins over what the client sent. ParseBoardOptions has removed its
    // trailing slashes, so callers can add paths such as "/runs/7".
    if (!board.siteUrl.empty()) return board.siteUrl;
    const std::string host = HeaderOf(req, "host");
    // The header is the client's own text and goes into links and the feed. With these characters
    // and at most 255 of them it cannot break out of an attribute or add a path. Anything else
    // falls back to localhost.
    const bool plain = !host.empty() && host.size() <= 255 &&
                       host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") ==
                           std::string::npos;
    // This fallback writes http, so a board reached over https needs --site-url for its links to
    // say so.
    return "http://" + (plain ? host : std::string("localhost"));
}

// Plain text, not yet escaped. The url and image are full addresses, because other sites read them
// away from this page.
struct ShareTags {
    std::string title, description, url, image;
};

// Escapes the values itself, so callers hand over raw names and titles; escaping them first would
// show entities to the reader. Open Graph tags carry their key in `property`, Twitter's in `name`.
std::string ShareHead(const ShareTags& share) {
    const auto meta = [](const char* attribute, const char* key, const std::string& value) {
        return std::string("<meta ") + attribute + "=\"" + key + "\" content=\"" + Escape(value) + "\">";
    };
    return meta("property", "og:type", "website") + meta("property", "og:site_name", "StoneStomp board") +
           meta("property", "og:title", share.title) + meta("property", "og:description", share.description) +
           meta("property", "og:url", share.url) + meta("property", "og:image", share.image) +
           meta("name", "twitter:card", "summary_large_image") + meta("name", "twitter:title", share.title) +
           meta("name", "twitter:description", share.description) + meta("name", "twitter:image", share.image);
}

// The title is escaped here, but `body` and `head` are put in as markup. Whoever builds them must
// have escaped the text of players.
std::string PageHtml(const std::string& title, const std::string& body, const std::string& head = "") {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
           "<link rel=\"icon\" href=\"/art/icon.png\">"
           "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"StoneStomp records\" href=\"/records.atom\">" +
           head + "<title>" + Escape(title) + "</title><style>" + BoardStyle() +
           "</style></head><body>\n<header><a href=\"/\"><img src=\"/art/logo.png\" width=\"460\" height=\"100\" "
           "alt=\"StoneStomp\"></a></header>\n<main>\n" +
           body + "\n</main></body></html>\n";
}

void SendHtml(HttpReply& res, int status, std::string html) {
    res.status = status;
    // Images and other resources may come from this board alone, and inline script is not allowed.
    // Inline style has to be, because PageHtml writes the style sheet into the page.
    SetHeader(res, "Content-Security-Policy", "default-src 'self'; style-src 'unsafe-inline'");
    SetHeader(res, "X-Content-Type-Options", "nosniff");
    res.contentType = "text/html; charset=utf-8";
    res.body = std::move(html);
}

void SendPage(HttpReply& res, int status, const std::string& title, const std::string& body,
              const std::string& head = "") {
    SendHtml(res, status, PageHtml(title, body, head));
}

// The name is encoded twice for the link, first for the path and then for the attribute around it.
// The visible text needs the second step alone.
std::string PlayerLink(const std::string& name) {
    return "<a class=\"name\" href=\"/players/" + Escape(PercentEncode(name)) + "\">" + Escape(name) + "</a>";
}

// `text` goes in as markup: callers pass a formatted distance or text they have already escaped.
std::string RunLink(long long id, const std::string& text) {
    return "<a href=\"/runs/" + std::to_string(id) + "\">" + text + "</a>";
}

// Shown on the pages when the board does not serve the browser build.
const char* const kGetTheGame =
    "<p id=\"get-game\">Get StoneStomp: it runs on Linux, on Windows and in the browser. Build it from its "
    "source with <code>./play.sh</code>, play, and send the best run it keeps in "
    "<code>Data/BestRun.txt</code>.</p>\n";

// The field names name, key and run are the ones the /upload route reads, so the two must change
// together. The multipart encoding is what lets the browser send the file's content.
std::string UploadForm() {
    return "<section class=\"panel\">\n<h2>" + PixelText("Submit your best run", 2) +
           "</h2>\n<p>Your best run is <code>Data/BestRun.txt</code> in the game folder. The board replays it and "
           "ranks the distance it reaches.</p>\n"
           "<form method=\"post\" action=\"/upload\" enctype=\"multipart/form-data\">\n"
           "<p><label>Name <input name=\"name\" maxlength=\"24\" required></label></p>\n"
           "<p><label>Key <input name=\"key\" size=\"30\" autocomplete=\"off\"></label> (empty for a new name)</p>\n"
           "<p><label>Run file <input type=\"file\" name=\"run\" accept=\".txt,text/plain\" required></label></p>\n"
           "<p><button type=\"submit\">Submit</button></p>\n</form>\n</section>";
}

// The reason of a rejected run goes in as it is stored, so callers escape the whole result before
// it reaches a page. Statuses not named here, such as pending and verifying, read as waiting.
std::string StatusText(const RunRecord& run) {
    if (run.status == "verified") return "verified at " + MetresText(run.distanceCm.value_or(0));
    if (run.status == "rejected") return "rejected: " + run.reason;
    // Held after the board failed to check it (a fault of ours, never of the run).
    if (run.status == "error") return "not yet verified: the board could not check it and holds it for its operator";
    return "waiting for verification";
}

// Anything neither verified nor rejected shares the pending style, a held run with status "error"
// included.
std::string StatusClass(const RunRecord& run) {
    return run.status == "verified" ? "verified" : run.status == "rejected" ? "rejected" : "pending";
}

// The figure a page shows for a run: the verified distance, never the claim.
std::string ShownDistance(const RunRecord& run) {
    // Both tests are needed: the status says that the figure counts, and the optional says that
    // there is one.
    if (run.status == "verified" && run.distanceCm) return MetresText(*run.distanceCm);
    return "not ranked";
}

std::string ClaimText(const RunRecord& run) {
    // Both figures are shown when they differ. With a claim of 12000 cm and a replay of 11950 cm
    // the reader sees why the page's distance is not the file's.
    if (run.status == "verified" && run.distanceCm && *run.distanceCm != run.claimedCm)
        return "The file claimed " + MetresText(run.claimedCm) + "; the board's replay reached " +
               MetresText(*run.distanceCm) + ".";
    if (run.status == "verified") return "The file claimed the same distance.";
    if (run.status == "rejected") return "The file claimed " + MetresText(run.claimedCm) + "; it is not ranked.";
    return "The file claims " + MetresText(run.claimedCm) + "; nothing is ranked until the board has replayed it.";
}


// A kind other than dash or repair reads as a hit.
std::string MomentText(const StoryMark& mark) {
    const std::string where = " at " + MetresText(mark.distance) + " (pass " + std::to_string(mark.pass) + ")";
    if (mark.kind == "dash") return "Dash" + where;
    if (mark.kind == "repair") return "Repair" + where;
    return "Hit" + where;
}

// The moments that mattered, in the order they came: the first dash, every repair, the last hit;
// at most a dozen.
std::string MomentsHtml(const StoryView& story) {
    // Pairs a pass number with a finished list item, so the items can be sorted by pass after they
    // are gathered.
    std::vector<std::pair<long, std::string>> kept;
    bool dash = false;
    for (const StoryMark& mark : story.moments) {
        // Stopping at 11 leaves room for the last hit, which is added after the loop and makes 12.
        if (kept.size() == 11) break;
        // Hits among the moments are passed over here, since the last one comes from the story's
        // own fields. `dash` is updated below this test, so the first dash still gets in.
        if ((mark.kind == "dash" && !dash) || mark.kind == "repair")
            kept.emplace_back(mark.pass, "<li class=\"" + mark.kind + "\">" + Escape(MomentText(mark)) + "</li>");
        dash = dash || mark.kind == "dash";
    }
    // Pass 0 stands for a story without a hit.
    if (story.lastHit > 0)
        kept.emplace_back(story.lastHit, "<li class=\"hit\" id=\"last-hit\">Last hit at " +
                                             MetresText(story.lastHitDistance) + " (pass " +
                                             std::to_string(story.lastHit) + ")</li>");
    // The last hit was added at the end but may belong earlier: repairs at passes 40 and 90 with a
    // last hit at 70 come out as 40, 70, 90. The stable sort keeps a dash or repair ahead of a hit
    // in the same pass.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string list;
    for (const auto& item : kept) list += item.second;
    const auto count = [](long n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    // These totals are the story's own and may be higher than the number of items listed.
    return "<p id=\"moments-count\">" + count(story.dashes, "dash", "dashes") + ", " +
           count(story.repairs, "repair", "repairs") + ", " + count(story.hits, "hit", "hits") + " in " +
           std::to_string(story.passes) + " passes.</p>\n<ol id=\"moments\">" + list + "</ol>\n";
}

// Gives the section one of four forms: a note that drawing goes on, a note that it failed, the
// chart without pictures, or the chart with three pictures. A run that is not verified, or a board
// without pictures, gets no section.
std::string StoryHtml(const RunRecord& run, const StoryLookup& lookup) {
    if (run.status != "verified" || lookup.state == StoryState::Off) return "";
    std::string body = "<section class=\"panel\" id=\"story\">\n<h2>" + PixelText("How it went", 2) + "</h2>\n";
    // Refresh tests for the same two states, which makes the promise that the page looks again
    // true. Change them together.
    if (lookup.state == StoryState::Drawing || lookup.state == StoryState::None)
        return body + "<p id=\"story-waiting\">Its chart and pictures are being drawn; this page looks again in a "
                      "moment.</p>\n</section>";
    if (lookup.state == StoryState::Failed)
        return body + "<p id=\"story-failed\">Its chart and pictures could not be drawn: " + Escape(lookup.reason) +
               ".</p>\n</section>";
    const StoryView& story = lookup.story;
    body += RunChartSvg(story) +
            "\n<p class=\"legend\"><span class=\"dist-line\">&#9644; distance</span><span class=\"hp-line\">&#9644; "
            "HP</span><span class=\"dash\">| dash</span><span class=\"repair\">| repair</span><span class=\"hit\">| "
            "hit</span></p>\n" +
            MomentsHtml(story);
    const std::string id = std::to_string(run.id);
    // An end pass of 0 marks a story that has a chart but no pictures. RunShare relies on the same
    // sign.
    if (story.endPass == 0)
        return body + "<p id=\"no-pictures\">Its pictures would take longer to draw than the board allows.</p>\n"
                      "</section>";
    body += "<div class=\"shots\">";
    // The first word of each entry is both the end of the image's id and the file name in its
    // address. It has to be one of the names in the picture route's pattern: start, busiest or
    // end.
    for (const auto& [which, caption, pass] :
         {std::tuple{"start", "The start", story.startPass}, std::tuple{"busiest", "The busiest moment", story.busiestPass},
          std::tuple{"end", "The end", story.endPass}})
        body += std::string("<figure><img id=\"shot-") + which + "\" src=\"/runs/" + id + "/" + which +
                ".png\" width=\"640\" height=\"480\" loading=\"lazy\" alt=\"" + caption + " of run " + id +
                "\"><figcaption>" + caption + ", pass " + std::to_string(pass) + "</figcaption></figure>";
    return body + "</div>\n</section>";
}

// `play`: the board serves the game's page, where a verified run can be watched.
std::string RunPage(const RunRecord& run, const std::string& key, bool play, const StoryLookup& story) {
    const std::string id = std::to_string(run.id);
    std::string body = "<h1>" + PixelText("Run " + id, 3) + "</h1>\n<p>by " + PlayerLink(run.name) + "</p>\n";
    // The key is filled in by the upload route alone, when this run claimed a new name. The plain
    // run page passes an empty one.
    if (!key.empty())
        body += "<p class=\"panel\">This run claimed the name <b>" + Escape(run.name) +
                "</b>. Its key, shown only this once, is needed for every later run under this name:</p>\n"
                "<p class=\"key\" id=\"key\">" +
                Escape(key) + "</p>\n";
    body += "<section class=\"panel\">\n";
    if (run.status == "verified" && run.distanceCm)
        body += "<p class=\"distance\">" + PixelText(MetresText(*run.distanceCm), 4, "distance") + "</p>\n";
    // data-status holds the stored status, while the class has folded it into three styles.
    body += "<p>Status: <span id=\"status\" class=\"" + StatusClass(run) + "\" data-status=\"" + Escape(run.status) +
            "\">" + Escape(StatusText(run)) + "</span></p>\n<p id=\"claim\">" + Escape(ClaimText(run)) + "</p>\n<p>" +
            std::to_string(run.passes) + " passes &middot; game version " + Escape(run.version) + " &middot; sent " +
            Escape(run.submitted) + "</p>\n<p><a href=\"/runs/" + id + ".txt\">The run file</a>";
    // The watch link needs the served browser build and a run that passed; the game's page gets
    // the run's number through `watch`.
    if (play && run.status == "verified")
        body += " &middot; <a class=\"button\" id=\"watch\" href=\"/play/?watch=" + id + "\">Watch it</a>";
    body += "</p>\n</section>\n" + StoryHtml(run, story);
    if (!play) body += kGetTheGame;
    return body;
}

// While a run waits, or its pictures are drawn, its page looks again every two seconds by itself.
std::string Refresh(const RunRecord& run, const StoryLookup& story, const std::string& url) {
    // Rejected runs and those held with an error are settled as far as this page goes, so they do
    // not reload. `url` is written without escaping, which suits the "/runs/N" paths passed to it.
    const bool waiting = run.status == "pending" || run.status == "verifying" ||
                         (run.status == "verified" &&
                          (story.state == StoryState::Drawing || story.state == StoryState::None));
    return waiting ? "<meta http-equiv=\"refresh\" content=\"2; url=" + url + "\">" : "";
}

// Builds the preview other sites show for a link to the run. The texts stay raw here, and
// ShareHead escapes them.
ShareTags RunShare(const RunRecord& run, const StoryLookup& story, const std::string& site) {
    const std::string id = std::to_string(run.id);
    ShareTags share;
    share.url = site + "/runs/" + id;
    if (run.status == "verified" && run.distanceCm) {
        share.title = run.name + ": " + MetresText(*run.distanceCm) + " on the StoneStomp board";
        share.description = "Run " + id + " by " + run.name + ", verified at " + MetresText(*run.distanceCm) +
                            " in " + std::to_string(run.passes) + " passes by replaying it.";
        // The cases in which StoryHtml shows no pictures either. While they are still being drawn
        // the preview names end.png all the same, since the picture route looks up the story
        // itself when asked.
        const bool noPictures = story.state == StoryState::Failed || story.state == StoryState::Off ||
                                (story.state == StoryState::Ready && story.story.endPass == 0);
        share.image = noPictures ? site + "/art/logo.png" : site + "/runs/" + id + "/end.png";
    } else {
        share.title = "Run " + id + " by " + run.name + " on the StoneStomp board";
        share.description = "Run " + id + ": " + StatusText(run);
        share.image = site + "/art/logo.png";
    }
    return share;
}

// Looks up a run's chart and pictures. Off is decided first, before the store is read, and a run
// that is not verified gets an empty lookup. For a verified one the whole run file is read from
// the store on each call.
StoryLookup StoryFor(Board& board, const RunRecord& run) {
    if (board.pictures == nullptr) return {StoryState::Off, {}, ""};
    if (run.status != "verified") return {};
    const std::optional<std::string> body = board.store.RunBody(run.id);
    // If the file is not there, an empty lookup is returned and the page can still be shown.
    return body ? RunStoryOf(*board.pictures, run, *body) : StoryLookup{};
}

// matches.at(0) is the first group of the route's pattern, not the whole match. The patterns allow
// 18 digits at most, which fit a long long. Should the conversion fail all the same, 0 is
// returned.
long long IdOf(const HttpRequest& req) {
    try {
        return std::stoll(req.matches.at(0));
    } catch (const std::exception&) {
        return 0;
    }
}

// Text for the Atom feed, whose dates are RFC 3339 as the store writes them.
std::string AtomFeed(const std::vector<RunRecord>& records, const std::string& site) {
    // The records are taken as newest first, so the first one dates the feed. Atom requires an
    // `updated` element, so an empty feed carries a fixed date.
    std::string feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
                       "<title>StoneStomp board: new records</title>\n<id>" +
                       Escape(site) + "/records.atom</id>\n<link rel=\"self\" href=\"" + Escape(site) +
                       "/records.atom\"/>\n<link href=\"" + Escape(site) + "/\"/>\n<updated>" +
                       Escape(records.empty() ? "1970-01-01T00:00:00Z" : records.front().submitted) +
                       "</updated>\n<author><name>StoneStomp board</name></author>\n";
    for (const RunRecord& run : records) {
        // The address serves as the entry's id and as its link. Feed readers know entries by id,
        // so the site address has to stay the same for old records not to look new.
        const std::string url = site + "/runs/" + std::to_string(run.id);
        // Left raw because it is used twice below and escaped on each use, once alone and once
        // inside the summary.
        const std::string title = run.name + " reached " + MetresText(run.distanceCm.value_or(0));
        feed += "<entry>\n<id>" + Escape(url) + "</id>\n<title>" + Escape(title) + "</title>\n<link href=\"" +
                Escape(url) + "\"/>\n<updated>" + Escape(run.submitted) + "</updated>\n<summary>" +
                Escape("A new record: " + title + " in " + std::to_string(run.passes) +
                       " passes, verified by replaying the run.") +
                "</summary>\n</entry>\n";
    }
    return feed + "</feed>\n";
}
}  // namespace

// Returns the status and the finished page without touching a reply, so the route only has to send
// them. `site` is needed for the share tags.
PlayerReply PlayerPage(Board& board, const std::string& name, const std::string& site) {
    const auto error = [](int status, const std::string& text) {
        return PlayerReply{status, PageHtml("No such player", "<p class=\"error\" id=\"error\">" + Escape(text) + "</p>")};
    };
    // A name that breaks the rules gets a 400 with the reason, before the store is asked. A proper
    // name nobody holds gets a 404.
    if (const std::string why = CheckPlayerName(name); !why.empty()) return error(400, why);
    // The store is searched by the folded name, while the page shows the spelling kept in the
    // store, which may differ from the one in the address.
    const std::string nameKey = FoldPlayerName(name);
    const std::optional<PlayerStanding> player = board.store.Player(nameKey);
    if (!player) return error(404, "No one holds this name.");
    const std::vector<RunRecord> runs = board.store.PlayerRuns(nameKey, kMostPlayerRuns);
    std::string body = "<h1 id=\"name\" class=\"name\">" + Escape(player->name) +
                       "</h1>\n<section class=\"panel\">\n<table>\n<tr><th>Best</th><td id=\"best\">";
    // bestCm, bestId and rank are read as one group: where bestCm is set, the other two are used
    // without a test, here and in the share text below. The store must fill them together.
    if (player->bestCm)
        body += RunLink(*player->bestId, MetresText(*player->bestCm));
    else
        body += "no verified run yet";
    body += "</td></tr>\n<tr><th>Rank</th><td id=\"rank\">" + (player->rank ? std::to_string(*player->rank) : "-") +
            "</td></tr>\n<tr><th>Runs sent</th><td id=\"runs\">" + std::to_string(player->runs) +
            "</td></tr>\n</table>\n</section>\n";
    // The list comes newest first, but the chart runs forward in time, so it gets a reversed copy.
    const std::vector<RunRecord> oldestFirst(runs.rbegin(), runs.rend());
    // An empty chart means there is nothing to draw, and the section is dropped with its heading.
    if (const std::string chart = BestChartSvg(oldestFirst); !chart.empty())
        body += "<section class=\"panel\">\n<h2>" + PixelText("Best over time", 2) + "</h2>\n" + chart +
                "\n</section>\n";
    body += "<section class=\"panel\">\n<h2>" + PixelText("Runs", 2) +
            "</h2>\n<table id=\"player-runs\"><colgroup><col class=\"date\"><col><col class=\"dist\"></colgroup>\n"
            "<tr><th class=\"date\">Date</th><th>Status</th><th class=\"n\">Distance</th></tr>\n";
    // The first ten characters of the stored time are its date. The status text is escaped before
    // RunLink, which inserts it as it stands.
    for (const RunRecord& run : runs)
        body += "<tr><td class=\"date\">" + Escape(run.submitted.substr(0, 10)) + "</td><td class=\"" +
                StatusClass(run) + "\">" + RunLink(run.id, Escape(StatusText(run))) + "</td><td class=\"n\">" +
                ShownDistance(run) + "</td></tr>\n";
    body += "</table>\n";
    // With 350 runs sent and a limit of 200, the page says that the newest 200 are listed.
    if (player->runs > static_cast<long long>(runs.size()))
        body += "<p>The newest " + std::to_string(runs.size()) + " are listed.</p>\n";
    body += "</section>\n";
    // Without the browser build the page tells how to get the game. With it, the buttons appear
    // once the player has a best run to watch; before that, neither is shown.
    if (board.playDir.empty())
        body += kGetTheGame;
    else if (player->bestId)
        body += "<p><a class=\"button\" id=\"watch\" href=\"/play/?watch=" + std::to_string(*player->bestId) +
                "\">Watch their best</a> <a class=\"button\" href=\"/play/\">Play StoneStomp</a></p>\n";
    ShareTags share;
    share.url = site + "/players/" + PercentEncode(player->name);
    share.title = player->name + " on the StoneStomp board";
    share.description = player->bestCm ? "Best " + MetresText(*player->bestCm) + ", rank " +
                                             std::to_string(*player->rank) + ", verified by replaying the run."
                                       : "No verified run yet.";
    // The last picture of the best run stands for the player, and the logo does so until there is
    // one.
    share.image = player->bestId ? site + "/runs/" + std::to_string(*player->bestId) + "/end.png" : site + "/art/logo.png";
    return {200, PageHtml(player->name, body, ShareHead(share))};
}

// The handlers keep a reference to the board, so it must outlive the routes.
void AddPageRoutes(HttpRoutes& routes, Board& board) {
    AddRoute(routes, "GET", "/", [&board](const HttpRequest&, HttpReply& res) {
        std::string body;
        // Asks for as many records as the feed does, though the banner shows the first alone.
        // Without a record the banner is left out.
        const std::vector<RunRecord> records = NewestRecords(board.records, board.store, kMostRecords);
        if (!records.empty()) {
            const RunRecord& newest = records.front();
            body += "<p class=\"panel record\" id=\"new-record\">New record: " + PlayerLink(newest.name) +
                    " reached " + RunLink(newest.id, MetresText(newest.distanceCm.value_or(0))) + " on " +
                    Escape(newest.submitted.substr(0, 10)) + ". <a href=\"/records.atom\">Records feed</a></p>\n";
        }
        body += "<h1>" + PixelText("Top runs", 3) +
                "</h1>\n<p>Every distance here was reached again by the board replaying the run with the game's own "
                "rules.</p>\n";
        // At most 100 entries are asked for here; the board's own limit goes along as a separate
        // argument.
        const std::vector<TopEntry> top = TopEntries(board.top, board.store, 100, board.limits.mostTopEntries);
        if (top.empty()) {
            body += "<p id=\"empty\">No verified runs yet.</p>\n";
        } else {
            body += "<table id=\"top\" class=\"panel\"><colgroup><col class=\"rank\"><col><col class=\"dist\"><col "
                    "class=\"date\"></colgroup>\n<tr><th class=\"n\">Rank</th><th>Name</th><th "
                    "class=\"n\">Distance</th><th class=\"date\">Date</th></tr>\n";
            for (const TopEntry& entry : top)
                body += "<tr><td class=\"n\">" + std::to_string(entry.rank) + "</td><td>" + PlayerLink(entry.name) +
                        "</td><td class=\"n distance\">" + RunLink(entry.id, MetresText(entry.distanceCm)) +
                        "</td><td class=\"date\">" + Escape(entry.date) + "</td></tr>\n";
            body += "</table>\n";
        }
        if (!board.playDir.empty())
            body += "<p><a class=\"button\" id=\"play\" href=\"/play/\">Play StoneStomp</a> in the browser: a new "
                    "best can be submitted from the game's page.</p>\n";
        else
            body += kGetTheGame;
        SendPage(res, 200, "StoneStomp board", body + UploadForm());
    });
    // Eighteen digits is the longest number IdOf can convert without overflow, so a longer one
    // does not match this route.
    AddRoute(routes, "GET", R"(/runs/(\d{1,18}))", [&board](const HttpRequest& req, HttpReply& res) {
        const long long id = IdOf(req);
        const std::optional<RunRecord> run = board.store.Run(id);
        // The handler returns nothing, so returning the call to SendPage sends the error page and
        // leaves in one step.
        if (!run) return SendPage(res, 404, "No such run", "<p class=\"error\">No such run.</p>");
        const StoryLookup story = StoryFor(board, *run);
        // The empty key keeps the claim notice off this page. The reload tag and the share tags go
        // into the head, both built from the same story the body shows.
        SendPage(res, 200, "Run " + std::to_string(id) + " by " + run->name,
                 RunPage(*run, "", !board.playDir.empty(), story),
                 Refresh(*run, story, "/runs/" + std::to_string(id)) + ShareHead(RunShare(*run, story, SiteUrl(board, req))));
    });
    AddRoute(routes, "GET", R"(/runs/(\d{1,18})/(start|busiest|end)\.png)",
             [&board](const HttpRequest& req, HttpReply& res) {
                 const long long id = IdOf(req);
                 const std::optional<RunRecord> run = board.store.Run(id);
                 // A shared link's picture may be asked for before anyone opened the run's page.
                 if (run) StoryFor(board, *run);
                 // A missing run, a board without pictures and a picture not yet readable get the
                 // same 404. The story was looked up just before, so a later request may find the
                 // picture. ReadRunPicture puts the image straight into the reply's body.
                 if (!run || board.pictures == nullptr ||
                     !ReadRunPicture(*board.pictures, id, req.matches.at(1), res.body))
                     return SendJsonError(res, 404, "no such picture");
                 res.contentType = "image/png";
                 // Browsers and proxies may keep the picture for a day (86400 seconds). The header
                 // is set on this path alone, so the 404 above does not carry it.
                 SetHeader(res, "Cache-Control", "public, max-age=86400");
             });
    AddRoute(routes, "GET", R"(/art/(logo\.png|icon\.png))", [](const HttpRequest& req, HttpReply& res) {
        // The pattern admits two names, and the lookup still has to find one of them among the
        // built-in files.
        const ArtFile* file = FindBoardArt(req.matches.at(0));
        if (file == nullptr) return SendJsonError(res, 404, "not found");
        res.contentType = "image/png";
        res.body = std::string(ArtText(*file));
        SetHeader(res, "Cache-Control", "public, max-age=86400");
    });
    AddRoute(routes, "GET", "/records.atom", [&board](const HttpRequest& req, HttpReply& res) {
        res.contentType = "application/atom+xml; charset=utf-8";
        // Uses the same address as the share tags, so links in the feed and on the pages agree.
        res.body = AtomFeed(NewestRecords(board.records, board.store, kMostRecords), SiteUrl(board, req));
    });
    AddRoute(routes, "GET", R"(/players/(.+))", [&board](const HttpRequest& req, HttpReply& res) {
        PlayerReply reply = PlayerPage(board, req.matches.at(0), SiteUrl(board, req));
        // PlayerPage has already wrapped its page, errors included, so SendHtml adds just the
        // headers and the status.
        SendHtml(res, reply.status, std::move(reply.body));
    });
    AddRoute(routes, "POST", "/upload", [&board](const HttpRequest& req, HttpReply& res) {
        const auto fields = FormFields(req);
        const auto field = [&](const char* name) { return FormField(fields, name); };
        const std::string key = field("key");
        // The key from the form is put into the shape of an Authorization value, so SubmitRunFile
        // gets it as a bearer key. An empty field stays empty, without the word Bearer, which is
        // how a new name is asked for.
        const SubmitReply reply = SubmitRunFile(board, field("name"), key.empty() ? "" : "Bearer " + key,
                                                field("run"), req.address);
        // 202 means the run was accepted and waits for its check. Other statuses show the error
        // with the same status.
        if (reply.status != 202) {
            std::string body = "<h1>Not submitted</h1>\n<p class=\"error\" id=\"error\">" + Escape(reply.error) + "</p>";
            // With a 409 the reply's id names a run that is already on the board, so the page can
            // link to it.
            if (reply.status == 409)
                body += "<p><a href=\"/runs/" + std::to_string(reply.id) + "\">The run on the board</a></p>";
            return SendPage(res, reply.status, "Not submitted", body);
        }
        // The reply holds just the id and perhaps a key, so the record is read back for the page.
        // Without a new key that page moves on after two seconds to /runs/N, an ordinary address
        // that can be reloaded without sending the form again.
        const std::optional<RunRecord> run = board.store.Run(reply.id);
        if (!run) return SendPage(res, 500, "Lost", "<p class=\"error\">The run was stored but cannot be read.</p>");
        // A new key is shown on this page alone, so it does not refresh itself away.
        SendPage(res, 202, "Run " + std::to_string(reply.id), RunPage(*run, reply.key, !board.playDir.empty(), {}),
                 reply.key.empty() ? Refresh(*run, {}, "/runs/" + std::to_string(reply.id)) : "");
    });
}
