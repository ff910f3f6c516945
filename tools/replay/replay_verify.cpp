// Verifying a best run: parse its claim, replay it in a scratch folder, compare.
#include "tools/replay/replay_verify.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include "app/best_run.h"
#include "battle/battle_scene.h"
#include "tools/replay/replay_run.h"
#include "tools/replay/replay_script.h"

namespace fs = std::filesystem;

namespace {
// "4216.85 m": whole metres and exactly two digits of hundredths.
bool ParseMetres(const std::string& text, std::uint32_t& out) {
    std::istringstream in(text);
    std::string number, unit, extra;
    if (!(in >> number >> unit) || unit != "m" || (in >> extra)) return false;
    const std::size_t dot = number.find('.');
    if (dot == std::string::npos || dot == 0 || number.size() - dot != 3) return false;
    const std::string whole = number.substr(0, dot) + number.substr(dot + 1);
    if (whole.find_first_not_of("0123456789") != std::string::npos || whole.size() > 10) return false;
    const unsigned long long value = std::strtoull(whole.c_str(), nullptr, 10);
    if (value > 0xffffffffULL) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseCount(const std::string& text, long long& out) {
    std::istringstream in(text);
    std::string word, extra;
    if (!(in >> word) || (in >> extra) || word.find_first_not_of("0123456789") != std::string::npos ||
        word.size() > 15)
        return false;
    out = std::strtoll(word.c_str(), nullptr, 10);
    return true;
}

// A scratch game folder: the pictures and sounds of gameFiles (or the working directory), an
// empty Data/.
struct Scratch {
    fs::path previous;
    fs::path folder;
};

bool EnterScratch(Scratch& scratch, const std::string& gameFiles, std::string& why) {
    std::error_code error;
    scratch.previous = fs::current_path(error);
    if (error) return why = "cannot read the working directory", false;
    std::random_device seed;
    const fs::path base = fs::temp_directory_path(error);
    if (error) return why = "no temporary folder", false;
    for (int attempt = 0; attempt < 100 && scratch.folder.empty(); ++attempt) {
        const fs::path candidate = base / ("stonestomp-verify-" + std::to_string(seed()));
        if (fs::create_directory(candidate, error)) scratch.folder = candidate;
    }
    if (scratch.folder.empty()) return why = "cannot make a scratch folder", false;
    fs::create_directory(scratch.folder / "Data", error);
    const fs::path source = gameFiles.empty() ? scratch.previous : fs::path(gameFiles);
    for (const char* part : {"image", "sound"}) {
        if (error) break;
        fs::create_directory_symlink(source / part, scratch.folder / part, error);
        if (error) {
            // Windows lets few users make links; a copy serves as well.
            error.clear();
            fs::copy(source / part, scratch.folder / part, fs::copy_options::recursive, error);
        }
    }
    if (!error) fs::current_path(scratch.folder, error);
    if (error) {
        fs::remove_all(scratch.folder, error);
        return why = "cannot prepare a scratch folder", false;
    }
    return true;
}

void LeaveScratch(const Scratch& scratch) {
    std::error_code error;
    fs::current_path(scratch.previous, error);
    fs::remove_all(scratch.folder, error);  // removes the links (never what they point to) or the copies
}
}  // namespace

RunClaim ParseRunClaim(const std::string& text) {
    RunClaim claim;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("# distance:", 0) == 0) {
            claim.distanceLine = number;
            claim.hasDistance = ParseMetres(line.substr(11), claim.distance);
            if (!claim.hasDistance) {
                claim.errorLine = number;
                claim.error = "the distance must read like '4216.85 m'";
                return claim;
            }
        } else if (line.rfind("# passes:", 0) == 0) {
            claim.passesLine = number;
            claim.hasPasses = ParseCount(line.substr(9), claim.passes);
            if (!claim.hasPasses) {
                claim.errorLine = number;
                claim.error = "the passes must be a whole number";
                return claim;
            }
        }
    }
    return claim;
}

VerifyResult VerifyBestRun(const std::string& path, const std::string& text, const std::string& gameFiles) {
    VerifyResult result;
    auto unusable = [&](int line, const std::string& what) {
        result.status = 2;
        result.message = path + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what;
        return result;
    };
    const RunClaim claim = ParseRunClaim(text);
    if (claim.errorLine != 0) return unusable(claim.errorLine, claim.error);
    if (!claim.hasDistance) return unusable(0, "no '# distance:' line: not a best run file");
    if (!claim.hasPasses) return unusable(0, "no '# passes:' line: not a best run file");
    const ParsedScript script = ParseReplayScript(text);
    if (script.errorLine != 0) return unusable(script.errorLine, script.error);
    if (script.totalFrames != claim.passes) {
        const int lastLine = static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
                             (text.empty() || text.back() == '\n' ? 0 : 1);
        return unusable(lastLine, "the file ends after " + std::to_string(script.totalFrames) +
                                      " passes, its header (line " + std::to_string(claim.passesLine) +
                                      ") says " + std::to_string(claim.passes) + ": cut short or edited");
    }

    Scratch scratch;
    std::string why;
    if (!EnterScratch(scratch, gameFiles, why)) return unusable(0, why);
    bool ended = false;
    std::uint32_t reached = 0;
    long resultPass = 0;  // the pass that shows the result, where the game keeps a new best's run
    ReplayOptions options;
    options.observer = [&](long pass, const TitleScene*, const BattleScene* battle,
                           const std::vector<std::string>&) {
        ended = battle != nullptr && battle->sequence.phase != BattlePhase::Start && battle->sequence.phase != BattlePhase::Play;
        reached = battle != nullptr ? battle->advance.distance : 0;
        if (resultPass == 0 && battle != nullptr && battle->sequence.resultDigit.visible) resultPass = pass;
    };
    const ReplayResult replay = RunReplay(script, options);
    LeaveScratch(scratch);
    if (replay.status != 0) return unusable(0, "the game could not be played");

    const std::string claimed = FormatMetres(claim.distance) + " m";
    // Passes played on after the result would make the same game look like another.
    if (ended && reached == claim.distance && replay.passes == claim.passes && resultPass != claim.passes) {
        result.status = 1;
        result.message = "differs: the file claims " + std::to_string(claim.passes) +
                         " passes; the replay's game shows its result after " + std::to_string(resultPass);
        return result;
    }
    if (replay.passes != claim.passes || !ended || reached != claim.distance) {
        result.status = 1;
        result.message = "differs: the file claims " + claimed + " in " + std::to_string(claim.passes) +
                         " passes; the replay " +
                         (ended ? "ends its game at " + FormatMetres(reached) + " m"
                                : "is not at the end of a game after " + std::to_string(replay.passes) + " passes");
        return result;
    }
    result.status = 0;
    result.message = "verified: " + claimed + " in " + std::to_string(claim.passes) + " passes";
    return result;
}
