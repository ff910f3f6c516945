// Reading a submitted run before it is stored: header, script, limits and the inputs' hash.
#include "board/run_file.h"
#include <openssl/evp.h>
#include "save/replay_script.h"
#include "save/run_file.h"

// A submitted body is turned away at the first check it fails, with the size and binary checks
// made before any parsing. CheckRunFile reads the header's claim, then the script, and compares
// their pass counts. InputsText puts the script into one normal form, and Sha256Hex turns that
// into the hash that marks two files as the same game. The claimed distance is passed on as
// claimed, not worked out here.
std::string Sha256Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr);
    static const char* const kHex = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

namespace {
// The rules this board has a verifier for: those of the replay it is built with.
constexpr int kVerifiedRules[] = {kRulesVersion};

// The game as the replay plays it, whatever the spacing, comments or split of equal lines.
std::string InputsText(const ParsedScript& script) {
    // Both values go into the hashed text, so scripts with the same steps but another draw count
    // or held buttons hash differently.
    std::string text = "random " + std::to_string(script.randomDraws) + "\nheld " +
                       std::to_string(script.heldButtons) + "\n";
    // Only a placeholder: while count is 0, flush writes nothing and no step is compared with it.
    ScriptStep last{0, 0, 0, 0, false};
    long long count = 0;
    auto flush = [&] {
        if (count > 0)
            text += std::to_string(count) + " " + std::to_string(last.x) + " " + std::to_string(last.y) + " " +
                    std::to_string(last.buttons) + (last.escape ? " esc\n" : "\n");
    };
    for (const ScriptStep& step : script.steps) {
        // Steps of 3 and 2 passes with the same position and buttons become one line of 5, so how
        // a file splits them does not alter the hash. A step with escape is never joined to its
        // neighbours, which keeps the number of escapes in the text.
        if (count > 0 && step.x == last.x && step.y == last.y && step.buttons == last.buttons && !step.escape &&
            !last.escape) {
            count += step.count;
            continue;
        }
        flush();
        last = step;
        count = step.count;
    }
    // The loop writes a group only when the next begins, so the last one is still waiting here.
    flush();
    return text;
}
}  // namespace

bool VerifiesRules(int rules) {
    for (int known : kVerifiedRules)
        if (rules == known) return true;
    return false;
}

std::string VerifiedRulesText() {
    std::string text;
    for (int known : kVerifiedRules) text += (text.empty() ? "" : ", ") + std::to_string(known);
    return text;
}

RunFileCheck CheckRunFile(const std::string& body, const BoardLimits& limits) {
    RunFileCheck check;
    // Returns a copy of check as it stands, so anything the answer needs, such as another status,
    // must be set before the call.
    auto fail = [&](const std::string& why) {
        check.error = why;
        return check;
    };
    if (body.empty()) return fail("the body is empty: send a best run file (Data/BestRun.txt)");
    if (body.size() > limits.mostBodyBytes) return fail("the run file is too large");
    if (body.find('\0') != std::string::npos) return fail("not a best run file: it holds binary data");
    const RunClaim claim = ParseRunClaim(body);
    if (claim.errorLine != 0) return fail("line " + std::to_string(claim.errorLine) + ": " + claim.error);
    if (!claim.hasDistance || !claim.hasPasses) return fail("not a best run file: no '# distance:' or '# passes:' line");
    if (claim.passes > limits.mostPasses)
        return fail("the run claims " + std::to_string(claim.passes) + " passes, more than the board takes (" +
                    std::to_string(limits.mostPasses) + ")");

    check.version = claim.version;
    if (check.version.empty()) return fail("not a best run file: no '# version:' line");
    check.rules = RunRules(claim);
    // A header that names no rules (0) is let through here, and check.rules then holds whatever
    // RunRules made of the claim.
    if (claim.rules != 0 && !VerifiesRules(claim.rules)) {
        check.status = 422;
        return fail("the run was played under rules " + std::to_string(claim.rules) +
                    "; this board verifies runs of rules " + VerifiedRulesText());
    }

    const ParsedScript script = ParseReplayScript(body);
    if (script.errorLine != 0) return fail("line " + std::to_string(script.errorLine) + ": " + script.error);
    // A header claiming 900 passes over steps that add up to 850 is refused here.
    if (script.totalFrames != claim.passes)
        return fail("the file holds " + std::to_string(script.totalFrames) + " passes, its header says " +
                    std::to_string(claim.passes) + ": cut short or edited");
    check.claimedCm = claim.distance;
    check.passes = claim.passes;
    check.inputsHash = Sha256Hex(InputsText(script));
    // Set last, so every earlier return leaves ok false.
    check.ok = true;
    return check;
}
