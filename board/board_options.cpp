// Reading the board's command line; anything unknown or out of range is an error (exit 2).
#include "board/board_options.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
bool ParseInt(const char* text, long low, long high, int& out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno != 0 || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

bool ParseListen(const std::string& text, BoardOptions& options) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    options.host = text.substr(0, colon);
    return ParseInt(text.c_str() + colon + 1, 0, 65535, options.port);
}
}  // namespace

const char* BoardUsage() {
    return "usage: stonestomp-board [--db sqlite:FILE] [--listen HOST:PORT] [--workers N] [--game DIR]\n"
           "                        [--replay-tool FILE] [--play DIR] [--submit-rate N]\n"
           "  --db sqlite:FILE     where runs and names are kept (default sqlite:board.sqlite)\n"
           "  --listen HOST:PORT   where the board answers (default 127.0.0.1:8080; port 0: any free)\n"
           "  --workers N          runs verified at once, 0 to 64 (default 1)\n"
           "  --game DIR           the game folder with image/ and sound/ (default .)\n"
           "  --replay-tool FILE   the stonestomp-replay that verifies (default: beside this program)\n"
           "  --play DIR           the browser build of the game, served at /play/\n"
           "  --submit-rate N      submissions per address per minute (default 6)\n";
}

ParsedBoardOptions ParseBoardOptions(int argc, const char* const* argv) {
    ParsedBoardOptions parsed;
    BoardOptions& o = parsed.options;
    auto fail = [&](const std::string& why) {
        parsed.error = why;
        return parsed;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            parsed.help = true;
            parsed.ok = true;
            return parsed;
        }
        if (i + 1 >= argc) return fail("unknown option or missing value: " + option);
        const char* value = argv[++i];
        if (option == "--db") {
            o.db = value;
            if (o.db.rfind("sqlite:", 0) != 0 || o.db.size() == 7)
                return fail("--db takes sqlite:FILE");
        } else if (option == "--listen") {
            if (!ParseListen(value, o)) return fail("--listen takes HOST:PORT");
        } else if (option == "--workers") {
            if (!ParseInt(value, 0, 64, o.workers)) return fail("--workers takes a number from 0 to 64");
        } else if (option == "--game") {
            o.gameDir = value;
        } else if (option == "--replay-tool") {
            o.replayTool = value;
        } else if (option == "--play") {
            o.playDir = value;
        } else if (option == "--submit-rate") {
            if (!ParseInt(value, 1, 1000000, o.limits.submissionsPerMinute))
                return fail("--submit-rate takes a number from 1 to 1000000");
        } else {
            return fail("unknown option: " + option);
        }
    }
    parsed.ok = true;
    return parsed;
}
