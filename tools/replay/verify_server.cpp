// The verifier's loop: read a run, fork a sandboxed child to check it, report what became of it.
#include "tools/replay/verify_server.h"
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "save/replay_script.h"
#include "tools/replay/replay_verify.h"
#include "tools/replay/verify_sandbox.h"

namespace {
constexpr std::size_t kMostMessageBytes = 4096;

bool ReadAll(int descriptor, char* into, std::size_t size) {
    for (std::size_t at = 0; at < size;) {
        const ssize_t n = read(descriptor, into + at, size - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int descriptor, const char* from, std::size_t size) {
    for (std::size_t at = 0; at < size;) {
        const ssize_t n = write(descriptor, from + at, size - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

// The length line: digits and a newline. 0 at the end of input, -1 when it is no length.
long long ReadLength() {
    std::string digits;
    for (char c = 0;;) {
        const ssize_t n = read(0, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 && digits.empty()) return 0;
        if (n <= 0) return -1;
        if (c == '\n') break;
        if (c < '0' || c > '9' || digits.size() > 12) return -1;
        digits += c;
    }
    if (digits.empty()) return -1;
    return std::strtoll(digits.c_str(), nullptr, 10);
}

// The child: limits, sandbox, the check, its line to the verdict pipe. Never returns.
[[noreturn]] void CheckInChild(const VerifyServerLimits& limits, const std::string& run, int verdict,
                               pid_t parent) {
    // The verifier gone, the check goes with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(125);
    if (dup2(verdict, kVerdictDescriptor) != kVerdictDescriptor) _exit(125);
    // Nothing of the verifier's: not its requests, not its answers, no other descriptor.
    close(0);
    close(1);
    syscall(SYS_close_range, static_cast<unsigned>(kVerdictDescriptor + 1), ~0U, 0U);
    const rlim_t cpu = static_cast<rlim_t>(limits.cpuSeconds);
    const rlimit cpuLimit{cpu, cpu + 1};
    const rlimit fileLimit{limits.fileBytes, limits.fileBytes};
    const rlimit noCore{0, 0};
    const rlimit noFiles{4, 4};  // no descriptor beyond those it holds
    setrlimit(RLIMIT_CPU, &cpuLimit);
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitized verifier reserves terabytes of address space for its shadow memory.
    const rlimit memoryLimit{limits.memoryBytes, limits.memoryBytes};
    setrlimit(RLIMIT_AS, &memoryLimit);
#endif
    setrlimit(RLIMIT_FSIZE, &fileLimit);
    setrlimit(RLIMIT_CORE, &noCore);
    setrlimit(RLIMIT_NOFILE, &noFiles);
    setrlimit(RLIMIT_NPROC, &noCore);
    if (limits.testFault == "pause") {
        const timespec second{1, 0};
        nanosleep(&second, nullptr);
    }
    if (!EnterVerifySandbox()) _exit(125);
    if (limits.testFault == "open") (void)open("/etc/hostname", O_RDONLY);
    if (limits.testFault == "socket") (void)socket(AF_INET, SOCK_STREAM, 0);
    // The fault tests' slow machine: the run checked ten times over, so a long run meets the CPU limit.
    const int rounds = limits.testFault == "slow" ? 10 : 1;
    VerifyResult result;
    for (int round = 0; round < rounds; ++round) result = VerifyBestRun("run", run);
    std::string line = result.message.substr(0, kMostMessageBytes);
    for (char& c : line)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    line += '\n';
    WriteAll(kVerdictDescriptor, line.data(), line.size());
    _exit(result.status);
}

// Forks the check of one run and waits for it, at most the wall clock's time.
VerifyAnswer Check(const VerifyServerLimits& limits, const std::string& run) {
    VerifyAnswer answer;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        answer.message = "no pipe for the check";
        return answer;
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        CheckInChild(limits, run, ends[1], parent);
    }
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        answer.message = "the check could not be started";
        return answer;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wallSeconds);
    std::string output;
    char buffer[1024];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            answer.wallClock = true;
            kill(child, SIGKILL);
            break;
        }
        pollfd wait{ends[0], POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready <= 0) continue;
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (output.size() < kMostMessageBytes) output.append(buffer, static_cast<std::size_t>(n));
    }
    close(ends[0]);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    answer.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    answer.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    answer.cpuMicros = (static_cast<long long>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000LL +
                       usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    answer.maxRssKiB = usage.ru_maxrss;
    if (const std::size_t end = output.find('\n'); end != std::string::npos) output.resize(end);
    answer.message = output;
    return answer;
}
}  // namespace

int ServeVerifications(const VerifyServerLimits& limits) {
    // A board that goes away ends its verifier, and a write to it fails rather than kills.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    signal(SIGPIPE, SIG_IGN);
    for (;;) {
        const long long length = ReadLength();
        if (length == 0) return 0;
        if (length < 0 || static_cast<unsigned long long>(length) > kMostScriptBytes) return 2;
        std::string run(static_cast<std::size_t>(length), '\0');
        if (!ReadAll(0, run.data(), run.size())) return 2;
        const std::string line = FormatVerifyAnswer(Check(limits, run));
        if (!WriteAll(1, line.data(), line.size())) return 0;
    }
}
