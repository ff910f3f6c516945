// Running the replay tool on a run in a scratch folder and reading its one line of verdict.
#include "board/run_verifier.h"
#include "board/limited_child.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kMostVerdictBytes = 4096;  // the tool prints one line

// "verified: 2222.08 m in 5000 passes" gives 222208.
bool ReadVerifiedDistance(const std::string& line, std::uint32_t& out) {
    const std::string prefix = "verified: ";
    if (line.rfind(prefix, 0) != 0) return false;
    const std::size_t dot = line.find('.', prefix.size());
    if (dot == std::string::npos || dot + 3 > line.size()) return false;
    const std::string whole = line.substr(prefix.size(), dot - prefix.size()) + line.substr(dot + 1, 2);
    if (whole.empty() || whole.size() > 10 || whole.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::strtoull(whole.c_str(), nullptr, 10);
    if (value > 0xffffffffULL) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

// The tool's line names the scratch file; the player knows it as their run.
std::string Reason(std::string output, const std::string& runPath) {
    if (const std::size_t end = output.find('\n'); end != std::string::npos) output.resize(end);
    if (output.rfind(runPath, 0) == 0) output = "run" + output.substr(runPath.size());
    return output;
}
}  // namespace

VerifyOutcome VerifyRun(const VerifierSetup& setup, const BoardLimits& limits, const std::string& body,
                        const std::string& version) {
    VerifyOutcome outcome;
    if (version != setup.version) {
        outcome.reason = "made by game version " + version + "; this board verifies version " + setup.version;
        return outcome;
    }
    outcome.verdict = Verdict::TryAgain;
    std::error_code error;
    char folder[] = "/tmp/stonestomp-board-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        outcome.reason = "no scratch folder";
        return outcome;
    }
    const std::string runPath = std::string(folder) + "/run.txt";
    {
        const int file = open(runPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        bool written = file >= 0;
        for (std::size_t at = 0; written && at < body.size();) {
            const ssize_t n = write(file, body.data() + at, body.size() - at);
            if (n < 0 && errno == EINTR) continue;
            written = n > 0;
            at += written ? static_cast<std::size_t>(n) : 0;
        }
        if (file >= 0 && close(file) != 0) written = false;
        if (!written) {
            fs::remove_all(folder, error);
            outcome.reason = "the run could not be written to a scratch folder";
            return outcome;
        }
    }
    const ChildResult child =
        RunLimitedChild({setup.replayTool, "--verify", runPath}, setup.gameDir, folder, limits, kMostVerdictBytes);
    fs::remove_all(folder, error);
    if (!child.started) {
        outcome.reason = "the verifier could not be started";
        return outcome;
    }
    outcome.verdict = Verdict::Rejected;
    if (child.overtime) {
        outcome.reason = "the replay took longer than " + std::to_string(limits.verifyWallSeconds) + " seconds";
    } else if (WIFSIGNALED(child.status)) {
        const int signal = WTERMSIG(child.status);
        outcome.reason = signal == SIGXCPU || signal == SIGKILL
                             ? "the replay used more than " + std::to_string(limits.verifyCpuSeconds) +
                                   " CPU seconds"
                             : std::string("the replay failed: ") + strsignal(signal);
    } else if (WIFEXITED(child.status) && (WEXITSTATUS(child.status) == 126 || WEXITSTATUS(child.status) == 127)) {
        // The board's own fault (no tool, no game folder): the run waits for a board that can.
        outcome.verdict = Verdict::TryAgain;
        outcome.reason = "the verifier could not be run";
    } else if (WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0 &&
               ReadVerifiedDistance(child.output, outcome.distanceCm)) {
        outcome.verdict = Verdict::Verified;
    } else {
        outcome.reason = Reason(child.output, runPath);
        if (outcome.reason.empty()) outcome.reason = "the replay ended without a verdict";
    }
    return outcome;
}
