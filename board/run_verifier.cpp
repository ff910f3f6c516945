// Talking to a worker's verifier process and turning its answer into a verdict.
#include "board/run_verifier.h"
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "board/run_file.h"
#include "save/run_file.h"
#include "tools/replay/verify_answer.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr std::size_t kMostAnswerBytes = 8192;
// Beyond the check's own wall clock, which the verifier enforces: the time it may take to answer.
constexpr int kAnswerGraceSeconds = 10;

// "verified: 2222.08 m in 5000 passes" gives 222208.
bool ReadVerifiedDistance(const std::string& line, std::uint32_t& out) {
    const std::string prefix = "verified: ";
    if (line.rfind(prefix, 0) != 0) return false;
    const std::size_t in = line.find(" in ", prefix.size());
    return in != std::string::npos && ParseMetres(line.substr(prefix.size(), in - prefix.size()), out);
}

bool StartVerifier(Verifier& verifier, const VerifierSetup& setup, const BoardLimits& limits) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    // Everything the child needs is made before fork: only async-signal-safe calls after it.
    const std::string cpu = std::to_string(limits.verifyCpuSeconds);
    const std::string wall = std::to_string(limits.verifyWallSeconds);
    const std::string memory = std::to_string(limits.verifyMemoryBytes);
    std::vector<const char*> argv = {setup.replayTool.c_str(), "--verify-server", "--cpu", cpu.c_str(),
                                     "--wall", wall.c_str(), "--memory", memory.c_str()};
    if (!setup.testFault.empty()) {
        argv.push_back("--test-fault");
        argv.push_back(setup.testFault.c_str());
    }
    argv.push_back(nullptr);
    std::vector<const char*> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin", nullptr};
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // A worker killed outright takes its verifier with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(125);
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        syscall(SYS_close_range, 3U, ~0U, 0U);
        if (chdir(setup.gameDir.c_str()) != 0) _exit(126);
        execve(argv[0], const_cast<char* const*>(argv.data()), const_cast<char* const*>(env.data()));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    if (child < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return false;
    }
    verifier.pid = child;
    verifier.requests = toChild[1];
    verifier.answers = fromChild[0];
    verifier.buffered.clear();
    return true;
}

int MillisLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

bool SendRun(Verifier& verifier, const std::string& body, Clock::time_point deadline) {
    const std::string request = std::to_string(body.size()) + "\n" + body;
    for (std::size_t at = 0; at < request.size();) {
        pollfd room{verifier.requests, POLLOUT, 0};
        const int ready = poll(&room, 1, MillisLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (room.revents & (POLLERR | POLLHUP)) != 0) return false;
        const ssize_t n = write(verifier.requests, request.data() + at, request.size() - at);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAnswer(Verifier& verifier, std::string& line, Clock::time_point deadline) {
    char buffer[1024];
    for (;;) {
        if (const std::size_t end = verifier.buffered.find('\n'); end != std::string::npos) {
            line = verifier.buffered.substr(0, end + 1);
            verifier.buffered.erase(0, end + 1);
            return true;
        }
        if (verifier.buffered.size() > kMostAnswerBytes) return false;
        pollfd wait{verifier.answers, POLLIN, 0};
        const int ready = poll(&wait, 1, MillisLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = read(verifier.answers, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        verifier.buffered.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string CpuSeconds(long long micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(micros) / 1e6);
    return text;
}

// The verdict on the check's answer. Only what the run did rejects it.
VerifyOutcome Judge(const VerifyAnswer& answer, const BoardLimits& limits) {
    VerifyOutcome outcome;
    outcome.cpuMicros = answer.cpuMicros;
    const long long cpuLimit = static_cast<long long>(limits.verifyCpuSeconds) * 1000000LL;
    const bool overCpu = answer.signal == SIGXCPU || (answer.signal == SIGKILL && answer.cpuMicros >= cpuLimit);
    if (!answer.wallClock && overCpu) {
        outcome.verdict = Verdict::Rejected;
        // The kernel's own count reached the limit; the process accounts may round a little below it.
        outcome.reason = "the replay reached its limit of " + std::to_string(limits.verifyCpuSeconds) +
                         " CPU seconds (" + CpuSeconds(answer.cpuMicros) + " s measured)";
        return outcome;
    }
    if (answer.wallClock) {
        // No pass of a check waits on anything, so only a check held back from outside (a stopped
        // process, a starved machine) runs out of wall clock before its CPU time.
        outcome.verdict = Verdict::TryAgain;
        outcome.reason = "the check was stopped by the wall clock (" + std::to_string(limits.verifyWallSeconds) +
                         " s) after " + CpuSeconds(answer.cpuMicros) + " CPU seconds";
        return outcome;
    }
    if (answer.signal != 0) {
        outcome.verdict = Verdict::TryAgain;
        outcome.reason = answer.signal == SIGSYS
                             ? std::string("the check broke its sandbox (SIGSYS)")
                             : std::string("the check was ended by a signal it did not earn: ") + strsignal(answer.signal);
        return outcome;
    }
    if (answer.exitStatus == 0 && ReadVerifiedDistance(answer.message, outcome.distanceCm)) {
        outcome.verdict = Verdict::Verified;
        return outcome;
    }
    if ((answer.exitStatus == 1 || answer.exitStatus == 2) && !answer.message.empty()) {
        outcome.verdict = Verdict::Rejected;
        outcome.reason = answer.message;
        return outcome;
    }
    outcome.verdict = Verdict::TryAgain;
    outcome.reason = answer.exitStatus == 3 ? "the game could not be played"
                                            : "the check ended with status " + std::to_string(answer.exitStatus) +
                                                  " and no verdict";
    return outcome;
}
}  // namespace

void StopVerifier(Verifier& verifier) {
    if (verifier.requests >= 0) close(verifier.requests);
    if (verifier.answers >= 0) close(verifier.answers);
    if (verifier.pid > 0) {
        kill(verifier.pid, SIGKILL);
        while (waitpid(verifier.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    verifier = Verifier{};
}

VerifyOutcome VerifyRun(Verifier& verifier, const VerifierSetup& setup, const BoardLimits& limits,
                        const std::string& body, const std::string& version) {
    VerifyOutcome outcome;
    // The rules decide what a replay plays, not the program version that wrote the run.
    const int rules = RunRules(ParseRunClaim(body));
    if (rules == 0) {
        outcome.reason = "made by game version " + version + "; this board verifies version " + kFirstVersion +
                         " and later (runs of rules " + VerifiedRulesText() + ")";
        return outcome;
    }
    outcome.verdict = Verdict::TryAgain;
    if (!VerifiesRules(rules)) {
        outcome.reason = "played under rules " + std::to_string(rules) + ", which this board cannot verify";
        return outcome;
    }
    if (verifier.pid <= 0 && !StartVerifier(verifier, setup, limits)) {
        outcome.reason = "the verifier could not be started";
        return outcome;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.verifyWallSeconds + kAnswerGraceSeconds);
    std::string line;
    VerifyAnswer answer;
    if (!SendRun(verifier, body, deadline) || !ReadAnswer(verifier, line, deadline) ||
        !ParseVerifyAnswer(line, answer)) {
        // Dead, stuck or talking nonsense: a fresh one takes the next run.
        StopVerifier(verifier);
        outcome.reason = "the verifier did not answer";
        return outcome;
    }
    return Judge(answer, limits);
}
