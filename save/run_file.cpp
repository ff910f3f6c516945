// Writing a best run file and reading its header.
#include "save/run_file.h"
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {
// Writes a best run as text and reads back what its header claims. FormatRunFile puts '#' lines
// over the script lines, and ParseReplayScript skips the former and plays the latter.
// ParseRunClaim finds its header lines by their exact prefixes, so a label changed in one must
// change in the other. RunRules then turns the claim into a rules version. Numbers are checked to
// be plain digits of limited length before they are converted, so signs and overflow are ruled out
// beforehand.
bool ParseCount(const std::string& text, long long& out) {
    std::istringstream in(text);
    std::string word, extra;
    if (!(in >> word) || (in >> extra) || word.find_first_not_of("0123456789") != std::string::npos ||
        word.size() > 15)
        return false;
    // Fifteen digits at most stay below 10^15, well within a long long, so no overflow check is
    // needed.
    out = std::strtoll(word.c_str(), nullptr, 10);
    return true;
}
// "1.0.0" as {1, 0, 0}; empty for anything but numbers and dots.
std::vector<long> VersionNumbers(const std::string& version) {
    std::vector<long> numbers;
    std::size_t at = 0;
    // The <= gives a trailing dot its own empty last part: "1.0." ends with at equal to the size,
    // the part is empty and the version is refused. An empty version fails the same way. After a
    // proper last part, at is size + 1 and the loop ends.
    while (at <= version.size()) {
        const std::size_t dot = std::min(version.find('.', at), version.size());
        const std::string part = version.substr(at, dot - at);
        // Nine digits fit even a 32-bit long.
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos) return {};
        numbers.push_back(std::strtol(part.c_str(), nullptr, 10));
        at = dot + 1;
    }
    return numbers;
}

// A program version at or after the first release.
bool IsRelease(const std::string& version) {
    const std::vector<long> numbers = VersionNumbers(version);
    // Vectors compare number by number, so 1.10.0 comes after 1.9.0, which a text comparison would
    // reverse. A shorter list that matches so far is the smaller one, so "1.0" counts as before
    // 1.0.0.
    return !numbers.empty() && !(numbers < VersionNumbers(kFirstVersion));
}
}  // namespace

std::string FormatMetres(std::uint32_t distance) {
    char text[32];
    // The two-digit padding keeps small remainders right: 421605 gives "4216.05", not "4216.5".
    std::snprintf(text, sizeof text, "%u.%02u", distance / 100U, distance % 100U);
    return text;
}

bool ParseMetres(const std::string& text, std::uint32_t& out) {
    std::istringstream in(text);
    std::string number, unit, extra;
    if (!(in >> number >> unit) || unit != "m" || (in >> extra)) return false;
    const std::size_t dot = number.find('.');
    // The point and two digits make three characters: in "4216.85" the size is 7 and the point is
    // at 4. At least one digit must stand before it.
    if (dot == std::string::npos || dot == 0 || number.size() - dot != 3) return false;
    // Dropping the point gives hundredths directly, "4216.85" becoming 421685, with no
    // floating-point rounding. Ten digits can still exceed 32 bits, so the value is checked again
    // after conversion; the largest accepted is 42949672.95.
    const std::string whole = number.substr(0, dot) + number.substr(dot + 1);
    if (whole.find_first_not_of("0123456789") != std::string::npos || whole.size() > 10) return false;
    const unsigned long long value = std::strtoull(whole.c_str(), nullptr, 10);
    if (value > 0xffffffffULL) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

RunClaim ParseRunClaim(const std::string& text) {
    RunClaim claim;
    std::istringstream lines(text);
    std::string line;
    auto fail = [&](int number, const char* why) {
        claim.errorLine = number;
        claim.error = why;
        return claim;
    };
    // Stops at the first header line that cannot be read; lines with no known prefix are passed
    // over, script lines included. For distance and passes a later line replaces an earlier one,
    // while version and rules keep the first value found.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("# distance:", 0) == 0) {
            claim.distanceLine = number;
            claim.hasDistance = ParseMetres(line.substr(11), claim.distance);
            if (!claim.hasDistance) return fail(number, "the distance must read like '4216.85 m'");
        } else if (line.rfind("# passes:", 0) == 0) {
            claim.passesLine = number;
            claim.hasPasses = ParseCount(line.substr(9), claim.passes);
            if (!claim.hasPasses) return fail(number, "the passes must be a whole number");
        } else if (line.rfind("# version:", 0) == 0 && claim.version.empty()) {
            std::istringstream words(line.substr(10));
            words >> claim.version;
            if (claim.version.size() > 32) return fail(number, "the version line is too long");
        } else if (line.rfind("# rules:", 0) == 0 && claim.rules == 0) {
            long long rules = 0;
            if (!ParseCount(line.substr(8), rules) || rules < 1 || rules > 1000000)
                return fail(number, "the rules must be a whole number from 1");
            claim.rules = static_cast<int>(rules);
        }
    }
    return claim;
}

int RunRules(const RunClaim& claim) {
    // Checked before the rules line, so a run from version 0.9.0 gives 0 even if it names its
    // rules. Version 1.0.0 without a rules line gives 1, and 1.1.0 without one gives 0.
    if (!IsRelease(claim.version)) return 0;
    if (claim.rules != 0) return claim.rules;
    for (const char* version : kVersionsWithoutRulesLine)
        if (claim.version == version) return 1;
    return 0;
}

std::string FormatRunFile(const RunFileContent& run) {
    std::string text;
    char line[160];
    text += "# StoneStomp best run: stonestomp-replay --verify FILE checks it, --watch shows it\n";
    std::snprintf(line, sizeof line, "# version: %s\n", run.version.c_str());
    text += line;
    // The rules come from the program that writes the file, not from the run's content.
    std::snprintf(line, sizeof line, "# rules: %d\n", kRulesVersion);
    text += line;
    text += "# distance: " + FormatMetres(run.distance) + " m\n";
    std::snprintf(line, sizeof line, "# passes: %ld\n", run.passes);
    text += line;
    std::snprintf(line, sizeof line, "# date: %s\n", run.date.c_str());
    text += line;
    // Where the game began: the generator's position and the buttons already down.
    std::snprintf(line, sizeof line, "random %lld\nheld %d\n", run.randomDraws, run.heldButtons);
    text += line;
    // A null list of steps gives the header and the starting lines alone.
    if (run.steps != nullptr) {
        for (const RunStep& step : *run.steps) {
            // The same four fields, in the same order, that ParseReplayScript expects.
            std::snprintf(line, sizeof line, "%ld %d %d %d\n", step.count, step.x, step.y, step.buttons);
            text += line;
        }
    }
    return text;
}
