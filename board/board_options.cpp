// Reading the board's command line and its configuration file; anything unknown or out of range
// is an error (exit 2).
#include "board/board_options.h"
#include "board/http_message.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {
// Accepts a whole decimal number within low and high, both included. `out` is written only on
// success, so an option's default survives a refused value. The ranges must fit an int, since the
// result is narrowed to one.
bool ParseInt(const char* text, long low, long high, int& out) {
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so an old error
    // would make a good number fail.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // The end pointer must reach the end of the text: "8080x" stops at the x and is refused. Empty
    // text is tested separately, because there the end pointer is at the end as well.
    if (*text == '\0' || *end != '\0' || errno != 0 || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

bool ParseListen(const std::string& text, std::string& host, int& port) {
    // The last colon separates the port, so the colons inside an IPv6 address do no harm:
    // "[::1]:8080" gives "[::1]" and 8080, and the brackets then come off to leave "::1".
    const std::size_t colon = text.rfind(':');
    // A host is required, so ":8080" is refused.
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // Port 0 is allowed and means any free port. The host has been written by now even if the port
    // fails, so callers must give up on false.
    return ParseInt(text.c_str() + colon + 1, 0, 65535, port);
}

std::string Trimmed(const std::string& text) {
    // The carriage return is in the set so that configuration files with CRLF line ends read the
    // same as others.
    const std::size_t first = text.find_first_not_of(" \t\r");
    // Blank text has no first character to keep. Past this test the search for the last one must
    // succeed as well.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}
}  // namespace

namespace {
// "ADDR,ADDR,...": each a plain IPv4 or IPv6 address; empty for none.
bool ParseAddresses(const std::string& text, std::vector<std::string>& out) {
    // Each use replaces the list instead of adding to it, so a list on the command line takes the
    // place of the file's.
    out.clear();
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string one = Trimmed(text.substr(at, comma - at));
        // Blank pieces are skipped, so a trailing or doubled comma is no error.
        if (!one.empty()) {
            const std::string canonical = CanonicalAddress(one);
            // An empty result marks text that is not an address. The list may be half filled by
            // then, and the caller turns false into an error.
            if (canonical.empty()) return false;
            out.push_back(canonical);
        }
        at = comma + 1;
    }
    return true;
}

// The file's `key = value` lines as "--key" "value" pairs; `#` starts a comment line.
bool ReadConfigFile(const std::string& file, std::vector<std::string>& args, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read the configuration " + file;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in an error agrees with an
        // editor's.
        ++number;
        line = Trimmed(line);
        // A `#` is tested at the start of the trimmed line alone; one that follows a value stays
        // part of the value.
        if (line.empty() || line[0] == '#') continue;
        // The first equals sign splits the line, so a value may hold more of them.
        const std::size_t equals = line.find('=');
        const std::string key = Trimmed(line.substr(0, equals));
        // serve, verify and help take no value, so written as a pair their value would be read as
        // another option. config and backup are likewise left to the command line.
        if (equals == std::string::npos || key.empty() || key == "config" || key == "backup" || key == "serve" ||
            key == "verify" || key == "help") {
            error = file + ":" + std::to_string(number) + ": not an option line: " + line;
            return false;
        }
        const std::string value = Trimmed(line.substr(equals + 1));
        // Nothing is passed on, so a key with nothing after it can stay in the file as a template
        // line.
        if (value.empty()) continue;  // the option's default
        args.push_back("--" + key);
        args.push_back(value);
    }
    return true;
}
}  // namespace

// The defaults and ranges in this text are written by hand. A change to BoardOptions or to a range
// in ParseBoardOptions has to be repeated here.
const char* BoardUsage() {
    return "usage: stonestomp-board [--config FILE] [--serve] [--verify] [--db sqlite:FILE|postgresql://...]\n"
           "                        [--listen HOST:PORT] [--workers N] [--game DIR] [--replay-tool FILE]\n"
           "                        [--play DIR] [--submit-rate N] [--lease SECONDS]\n"
           "                        [--connections-per-address N] [--trusted-proxy ADDR,...]\n"
           "                        [--metrics-listen HOST:PORT] [--metrics-allow ADDR,...]\n"
           "                        [--pictures DIR] [--site-url URL] [--verify-cpu S] [--verify-wall S]\n"
           "       stonestomp-board [--config FILE] [--db sqlite:FILE] --backup FILE\n"
           "  --config FILE        options as `name = value` lines; the command line wins\n"
           "  --serve              answer HTTP only; --verify: verify only; neither or both: both\n"
           "  --db sqlite:FILE     where runs and names are kept (default sqlite:board.sqlite)\n"
           "  --db postgresql://USER@HOST:PORT/DB  a database any number of boards share\n"
           "  --listen HOST:PORT   where the board answers (default 127.0.0.1:8080; port 0: any free)\n"
           "  --workers N          runs verified at once, 0 to 64 (default 1)\n"
           "  --game DIR           the game folder with image/ and sound/ (default .)\n"
           "  --replay-tool FILE   the stonestomp-replay that verifies (default: beside this program)\n"
           "  --play DIR           the browser build of the game, served at /play/\n"
           "  --pictures DIR       where runs' pictures are kept (default: beside the store, FILE.pictures;\n"
           "                       board-pictures with PostgreSQL)\n"
           "  --site-url URL       the board's address in shared links (default: the Host a page was asked for)\n"
           "  --submit-rate N      submissions per address per minute (default 6)\n"
           "  --lease SECONDS      how long a worker holds a run before another may take it (default 90)\n"
           "  --connections-per-address N  connections one address may hold open (default 64; raise it\n"
           "                       behind a proxy, whose address every client shares)\n"
           "  --trusted-proxy ADDR,...  proxies whose X-Forwarded-For names the client (default none)\n"
           "  --metrics-listen HOST:PORT  a listener of its own for /metrics and /healthz (default none)\n"
           "  --metrics-allow ADDR,...  addresses the main listener answers /metrics to (default none)\n"
           "  --backup FILE        a consistent copy of the SQLite store, made while the board runs\n"
           "  --verify-cpu S       CPU seconds a check may use (default 20); --verify-wall S: wall clock (default 60)\n";
}

// Joins the file's options and the command line into one list, then reads it from front to back,
// where a later option overwrites an earlier one. The roles and the lease are settled after the
// loop, when the whole list is known.
ParsedBoardOptions ParseBoardOptions(int argc, const char* const* argv) {
    ParsedBoardOptions parsed;
    BoardOptions& o = parsed.options;
    // Returns a copy of `parsed` with the error set and `ok` still false. The options read so far
    // remain in it and are not meant for use.
    auto fail = [&](const std::string& why) {
        parsed.error = why;
        return parsed;
    };
    // The configuration file's options come first, so those on the command line win.
    std::vector<std::string> args;
    // Several --config files are read in the order given, so a later file wins over an earlier
    // one. ReadConfigFile has already set the error when this returns.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--config") == 0 && !ReadConfigFile(argv[i + 1], args, parsed.error)) return parsed;
    for (int i = 1; i < argc; ++i) {
        // These pairs were read above and are skipped. A --config at the very end, with no file
        // after it, goes into the list and is reported below as missing its value.
        if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc) {
            ++i;
            continue;
        }
        args.push_back(argv[i]);
    }
    const int count = static_cast<int>(args.size());
    bool serveOnly = false, verifyOnly = false;
    for (int i = 0; i < count; ++i) {
        const std::string option = args[static_cast<std::size_t>(i)];
        // Help ends the reading at once with `ok` set, so the caller has to look at `help` before
        // acting on the options. A bad option before it is reported instead; one after it is not
        // looked at.
        if (option == "--help" || option == "-h") {
            parsed.help = true;
            parsed.ok = true;
            return parsed;
        }
        if (option == "--serve" || option == "--verify") {
            (option == "--serve" ? serveOnly : verifyOnly) = true;
            continue;
        }
        // The flags are dealt with, so what is left takes one value. This test comes before the
        // name is looked up, which is why its message covers both cases.
        if (i + 1 >= count) return fail("unknown option or missing value: " + option);
        const char* value = args[static_cast<std::size_t>(++i)].c_str();
        if (option == "--db") {
            o.db = value;
            // rfind from position 0 tests for a prefix. "sqlite:" is 7 characters, so a longer
            // text is needed for a file to be named.
            const bool sqlite = o.db.rfind("sqlite:", 0) == 0 && o.db.size() > 7;
            const bool postgres = o.db.rfind("postgresql://", 0) == 0 || o.db.rfind("postgres://", 0) == 0;
            if (!sqlite && !postgres) return fail("--db takes sqlite:FILE or postgresql://...");
        } else if (option == "--listen") {
            if (!ParseListen(value, o.host, o.port)) return fail("--listen takes HOST:PORT");
        } else if (option == "--metrics-listen") {
            if (!ParseListen(value, o.metricsHost, o.metricsPort)) return fail("--metrics-listen takes HOST:PORT");
        } else if (option == "--metrics-allow") {
            if (!ParseAddresses(value, o.metricsAllow))
                return fail("--metrics-allow takes IP addresses: " + std::string(value));
        } else if (option == "--trusted-proxy") {
            if (!ParseAddresses(value, o.trustedProxies))
                return fail("--trusted-proxy takes IP addresses: " + std::string(value));
        } else if (option == "--backup") {
            o.backupFile = value;
        } else if (option == "--workers") {
            if (!ParseInt(value, 0, 64, o.workers)) return fail("--workers takes a number from 0 to 64");
        } else if (option == "--game") {
            o.gameDir = value;
        } else if (option == "--replay-tool") {
            o.replayTool = value;
        } else if (option == "--play") {
            o.playDir = value;
        } else if (option == "--pictures") {
            o.picturesDir = value;
            // Such a value can come from the command line alone, because ReadConfigFile drops
            // empty ones.
            if (o.picturesDir.empty()) return fail("--pictures takes a folder");
        } else if (option == "--site-url") {
            o.siteUrl = value;
            while (!o.siteUrl.empty() && o.siteUrl.back() == '/') o.siteUrl.pop_back();
            if (o.siteUrl.rfind("http://", 0) != 0 && o.siteUrl.rfind("https://", 0) != 0)
                return fail("--site-url takes http://HOST or https://HOST");
        } else if (option == "--submit-rate") {
            if (!ParseInt(value, 1, 1000000, o.limits.submissionsPerMinute))
                return fail("--submit-rate takes a number from 1 to 1000000");
        } else if (option == "--connections-per-address") {
            if (!ParseInt(value, 1, 1000000, o.limits.connectionsPerAddress))
                return fail("--connections-per-address takes a number from 1 to 1000000");
        } else if (option == "--verify-cpu") {
            // The upper limit is also the last bound of kCpuBounds in board_metrics.cpp. If it is
            // raised, that list needs a higher bound too.
            if (!ParseInt(value, 1, 20, o.limits.verifyCpuSeconds)) return fail("--verify-cpu takes seconds from 1 to 20");
        } else if (option == "--verify-wall") {
            if (!ParseInt(value, 1, 60, o.limits.verifyWallSeconds)) return fail("--verify-wall takes seconds from 1 to 60");
        } else if (option == "--test-fault") {
            // Not in the usage: the fault tests' own, never a board's in service.
            o.testFault = value;
            if (o.testFault != "pause" && o.testFault != "open" && o.testFault != "socket" &&
                o.testFault != "slow")
                return fail("--test-fault takes pause, open, socket or slow");
        } else if (option == "--lease") {
            if (!ParseInt(value, 1, 86400, o.leaseSeconds)) return fail("--lease takes seconds from 1 to 86400");
        } else {
            return fail("unknown option: " + option);
        }
    }
    // One flag alone picks that role; both, or neither, run both.
    o.serve = serveOnly || !verifyOnly;
    o.verify = verifyOnly || !serveOnly;
    // --lease refuses 0, so 0 can only mean that it was not given, and the limits keep their own
    // value.
    if (o.leaseSeconds > 0) o.limits.leaseSeconds = o.leaseSeconds;
    // A process that serves may run without workers, but one that neither serves nor verifies
    // would have nothing to do.
    if (!o.serve && o.workers == 0) return fail("--verify needs at least one worker");
    parsed.ok = true;
    return parsed;
}
