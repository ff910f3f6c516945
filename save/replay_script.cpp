// Parsing of replay scripts, strict enough that a typo stops the run before it starts.
#include "save/replay_script.h"
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace {
// A game draws a few thousand numbers a minute; a billion is days of play in one run.
constexpr long long kMaxRandomDraws = 1000000000LL;

// The whole word must be a number in range: strtoll stops at the first character it cannot use, so
// for "12x" end falls short of the word's end. errno is cleared first because strtoll sets it on
// overflow but does not reset it on success. On failure out keeps its value.
bool ParseInteger(const std::string& word, long long low, long long high, long long& out) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(word.c_str(), &end, 10);
    if (errno != 0 || end != word.c_str() + word.size()) return false;
    if (value < low || value > high) return false;
    out = value;
    return true;
}
}  // namespace

ParsedScript ParseReplayScript(const std::string& text) {
    ParsedScript result;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        result.errorLine = number;
        result.error = what;
        result.steps.clear();
        result.totalFrames = 0;
        return result;
    };
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so an error names the line as a text
        // editor shows it.
        ++number;
        // getline strips only the line feed, so a script with Windows line ends would keep a
        // carriage return on each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string w; words >> w;) fields.push_back(w);
        // The emptiness test must come first, as it guards the look at the first word. Words read
        // with >> have at least one character, and a '#' may have spaces before it.
        if (fields.empty() || fields[0][0] == '#') continue;
        if (fields[0] == "random" || fields[0] == "held") {
            // Steps are added only by state lines, so a non-empty list means play has begun.
            // Either line may come first, and a repeated one replaces the earlier value.
            if (!result.steps.empty()) return fail("'" + fields[0] + "' must come before the first state");
            long long value = 0;
            if (fields[0] == "random") {
                if (fields.size() != 2 || !ParseInteger(fields[1], 0, kMaxRandomDraws, value))
                    return fail("expected 'random <outputs drawn>', a whole number >= 0");
                result.randomDraws = value;
            } else {
                if (fields.size() != 2 || !ParseInteger(fields[1], 0, 7, value))
                    return fail("expected 'held <buttons 0..7>'");
                result.heldButtons = static_cast<int>(value);
            }
            continue;
        }
        if (fields.size() < 4 || fields.size() > 5)
            return fail("expected '<count> <x> <y> <buttons> [esc]'");
        ScriptStep step;
        long long value = 0;
        if (!ParseInteger(fields[0], 1, kMostScriptPasses, value))
            return fail("count must be a whole number from 1 to " + std::to_string(kMostScriptPasses));
        step.count = static_cast<long>(value);
        // Any 32-bit position: the game confines the pointer itself.
        if (!ParseInteger(fields[1], INT32_MIN, INT32_MAX, value)) return fail("x must be a 32-bit whole number");
        step.x = static_cast<int>(value);
        if (!ParseInteger(fields[2], INT32_MIN, INT32_MAX, value)) return fail("y must be a 32-bit whole number");
        step.y = static_cast<int>(value);
        if (!ParseInteger(fields[3], 0, 7, value)) return fail("buttons must be 0..7 (1 left, 2 right, 4 middle)");
        step.buttons = static_cast<int>(value);
        if (fields.size() == 5) {
            if (fields[4] != "esc") return fail("the fifth field can only be 'esc'");
            step.escape = true;
        }
        // Checked after each step, so the sum cannot overflow: it is at most one full script over
        // the limit. Counts of 6000000 and 5000000 are each allowed, but the second line brings
        // the total to 11000000 and is refused.
        result.totalFrames += step.count;
        if (result.totalFrames > kMostScriptPasses)
            return fail("too many passes: a script holds at most " + std::to_string(kMostScriptPasses));
        result.steps.push_back(step);
    }
    return result;
}
