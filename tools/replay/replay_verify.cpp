// Verifying a best run: parse its claim, replay it without files, compare.
#include "tools/replay/replay_verify.h"
#include <algorithm>
#include "battle/battle_scene.h"
#include "save/replay_script.h"
#include "tools/replay/replay_run.h"

// Checks a run file in three stages: its header and script are read and compared with each other,
// the game is replayed, and what the observer saw is held against the claim. A file that fails the
// first stage returns before any game is played. The observer overwrites ended and reached on
// every pass, so after RunReplay they describe the last pass observed, while resultPass keeps the
// first pass that showed the result digit.
VerifyResult VerifyBestRun(const std::string& path, const std::string& text) {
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
    // Another rules version would play another game from the same inputs.
    if (claim.rules != 0 && claim.rules != kRulesVersion)
        return unusable(0, "played under rules " + std::to_string(claim.rules) + "; this replay plays rules " +
                               std::to_string(kRulesVersion));
    // By now the rules number is either 0 or the current one. A header with no game version goes
    // on to the replay; one whose version leads to no rules number stops here.
    if (!claim.version.empty() && RunRules(claim) == 0)
        return unusable(0, "made by game version " + claim.version + ", which names no rules version");
    const ParsedScript script = ParseReplayScript(text);
    if (script.errorLine != 0) return unusable(script.errorLine, script.error);
    // Compared before the replay, so a file whose steps do not add up to its header costs no game.
    if (script.totalFrames != claim.passes) {
        // Counts the newlines, and one more for a last line without one: "a\nb" and "a\nb\n" both
        // have 2 lines.
        const int lastLine = static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
                             (text.empty() || text.back() == '\n' ? 0 : 1);
        return unusable(lastLine, "the file ends after " + std::to_string(script.totalFrames) +
                                      " passes, its header (line " + std::to_string(claim.passesLine) +
                                      ") says " + std::to_string(claim.passes) + ": cut short or edited");
    }

    bool ended = false;
    std::uint32_t reached = 0;
    long resultPass = 0;  // the pass that shows the result, where the game keeps a new best's run
    ReplayOptions options;
    options.gameFiles = false;
    options.observer = [&](long pass, const TitleScene*, const BattleScene* battle,
                           const std::vector<std::string>&) {
        ended = battle != nullptr && battle->sequence.phase != BattlePhase::Start && battle->sequence.phase != BattlePhase::Play;
        // Falls back to 0 when no battle is on, so a script that goes on into the title screen
        // does not keep the distance of the game before it.
        reached = battle != nullptr ? battle->advance.distance : 0;
        if (resultPass == 0 && battle != nullptr && battle->sequence.resultDigit.visible) resultPass = pass;
    };
    const ReplayResult replay = RunReplay(script, options);
    // Tested before the observer's values are used, since a game that failed says nothing about
    // the run.
    if (replay.status != 0) {
        result.status = 3;
        result.message = "the game could not be played";
        return result;
    }

    const std::string claimed = FormatMetres(claim.distance) + " m";
    // Passes played on after the result would make the same game look like another.
    if (ended && reached == claim.distance && replay.passes == claim.passes && resultPass != claim.passes) {
        // Distance and pass count agree here, so the general comparison below would let the run
        // through. If the file claims 5000 passes and the result first shows on pass 4800, the run
        // differs.
        result.status = 1;
        result.message = "differs: the file claims " + std::to_string(claim.passes) +
                         " passes; the replay's game shows its result after " + std::to_string(resultPass);
        return result;
    }
    // The replay can count fewer passes than the script if RunGame returns early. The message
    // gives the distance when a game had ended, and otherwise the passes played.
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
