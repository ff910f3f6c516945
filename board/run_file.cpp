// Reading a submitted run before it is stored: header, script, limits and the inputs' hash.
#include "board/run_file.h"
#include <openssl/evp.h>
#include <sstream>
#include "tools/replay/replay_script.h"
#include "tools/replay/replay_verify.h"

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

RunFileCheck CheckRunFile(const std::string& body, const BoardLimits& limits) {
    RunFileCheck check;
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

    // The version line and the inputs: every line that is not a comment, as the script reader sees it.
    std::istringstream lines(body);
    std::string inputs;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("# version:", 0) == 0 && check.version.empty()) {
            std::istringstream words(line.substr(10));
            words >> check.version;
        }
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        std::string normal;
        for (std::string word; words >> word;) normal += (normal.empty() ? "" : " ") + word;
        inputs += normal + "\n";
    }
    if (check.version.empty()) return fail("not a best run file: no '# version:' line");
    if (check.version.size() > 32) return fail("the version line is too long");

    const ParsedScript script = ParseReplayScript(body);
    if (script.errorLine != 0) return fail("line " + std::to_string(script.errorLine) + ": " + script.error);
    if (script.totalFrames != claim.passes)
        return fail("the file holds " + std::to_string(script.totalFrames) + " passes, its header says " +
                    std::to_string(claim.passes) + ": cut short or edited");
    check.claimedCm = claim.distance;
    check.passes = claim.passes;
    check.inputsHash = Sha256Hex(inputs);
    check.ok = true;
    return check;
}
