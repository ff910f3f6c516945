// Running the replay tool on a run in a scratch folder and reading its one line of verdict.
#include "board/run_verifier.h"
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Tested before appending a block of up to 1024 bytes, so the output can reach 4095 + 1024 = 5119
// bytes. What follows is read and dropped.
constexpr std::size_t kMostVerdictBytes = 4096;  // the tool prints one line

// "verified: 2222.08 m in 5000 passes" gives 222208.
bool ReadVerifiedDistance(const std::string& line, std::uint32_t& out) {
    const std::string prefix = "verified: ";
    // The line has to begin with the prefix; the same words further along do not count.
    if (line.rfind(prefix, 0) != 0) return false;
    const std::size_t dot = line.find('.', prefix.size());
    // Two characters must follow the point. In the example the point is at index 14, so the line
    // needs at least 17 characters.
    if (dot == std::string::npos || dot + 3 > line.size()) return false;
    // Joining the digits on either side of the point gives centimetres without floating-point
    // rounding: "2222" and "08" make "222208".
    const std::string whole = line.substr(prefix.size(), dot - prefix.size()) + line.substr(dot + 1, 2);
    // Ten digits cannot overflow strtoull, and the digit test shuts out signs and spaces, which
    // strtoull would accept.
    if (whole.empty() || whole.size() > 10 || whole.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::strtoull(whole.c_str(), nullptr, 10);
    // Ten digits can still pass the 32-bit limit of 4294967295, and a cast would wrap to a wrong
    // distance. The output is written only on success.
    if (value > 0xffffffffULL) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

// While started is false there was no child and the other fields mean nothing.
struct ChildResult {
    bool started = false;
    int status = 0;          // from waitpid
    double cpuSeconds = 0;
    bool overtime = false;   // killed for the wall clock
    std::string output;
};

ChildResult RunChild(const VerifierSetup& setup, const BoardLimits& limits, const std::string& runPath,
                     const std::string& scratch) {
    ChildResult result;
    int pipeEnds[2];
    // Close-on-exec keeps these ends out of programs started from other threads. A stray copy of
    // the write end would hold back the end of output that the read loop waits for.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
    // Everything the child needs is made before fork: only async-signal-safe calls after it.
    const std::string tmp = "TMPDIR=" + scratch;
    // The arrays hold pointers into strings owned by this function and its caller, and end with
    // the null that execve requires. The environment is built from nothing, so the board's own
    // variables are not passed on.
    std::vector<const char*> argv = {setup.replayTool.c_str(), "--verify", runPath.c_str(), nullptr};
    std::vector<const char*> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin",
                                    tmp.c_str(), nullptr};
    const rlim_t cpu = static_cast<rlim_t>(limits.verifyCpuSeconds);
    // The soft limit raises SIGXCPU and the hard limit, one second later, SIGKILL. With 20 CPU
    // seconds that is at 20 and at 21, which is why VerifyRun reads both signals as too much CPU
    // time.
    const rlimit cpuLimit{cpu, cpu + 1};
    [[maybe_unused]] const rlimit memoryLimit{limits.verifyMemoryBytes, limits.verifyMemoryBytes};
    const rlimit fileLimit{16 << 20, 16 << 20};
    const rlimit noCore{0, 0};
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return result;
    }
    if (child == 0) {
        // A worker killed outright takes its verifier with it, rather than leaving it running.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, its death signal would not come. A changed
        // parent id reveals that case.
        if (getppid() != parent) _exit(125);
        // A group of its own lets the parent kill the child and its descendants with one call on
        // the negative id.
        setpgid(0, 0);
        // Both output streams share the pipe, so an error line can become the reason. The copies
        // made by dup2 stay open across execve.
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        // Closes descriptors from 3 up, so the child does not inherit the board's open files or
        // the original pipe ends.
        syscall(SYS_close_range, 3U, ~0U, 0U);
        setrlimit(RLIMIT_CPU, &cpuLimit);
#if !defined(__SANITIZE_ADDRESS__)
        // A sanitized verifier reserves terabytes of address space for its shadow memory.
        setrlimit(RLIMIT_AS, &memoryLimit);
#endif
        setrlimit(RLIMIT_FSIZE, &fileLimit);
        setrlimit(RLIMIT_CORE, &noCore);
        // The directory changes before execve, so a relative tool path is looked up from the
        // game's folder. Codes 126 and 127 tell VerifyRun that the tool did not run.
        if (chdir(setup.gameDir.c_str()) != 0) _exit(126);
        execve(argv[0], const_cast<char* const*>(argv.data()), const_cast<char* const*>(env.data()));
        // _exit skips exit handlers and stream buffers copied from the parent, which would
        // otherwise run or be flushed a second time.
        _exit(127);
    }
    result.started = true;
    // The parent's copy of the write end must go, or read would not report the end of output after
    // the child has finished.
    close(pipeEnds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.verifyWallSeconds);
    char buffer[1024];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        // Checked on each pass, so steady output does not extend the time. The remainder is cut to
        // whole milliseconds, so less than one counts as none.
        if (left.count() <= 0) {
            result.overtime = true;
            kill(-child, SIGKILL);
            // The child is named as well as its group, because it may not have reached setpgid
            // yet.
            kill(child, SIGKILL);
            break;
        }
        pollfd wait{pipeEnds[0], POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // A timeout returns here with 0 and goes round again, where the deadline check ends the
        // loop.
        if (ready <= 0) continue;
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Reading goes on past the cap, as a full pipe would block the child in its write.
        if (result.output.size() < kMostVerdictBytes) result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    rusage used{};
    // Collects the exit status and CPU times of this child and leaves no zombie. A signal to the
    // board may interrupt the wait, which is then repeated.
    while (wait4(child, &result.status, 0, &used) < 0 && errno == EINTR) {
    }
    result.cpuSeconds = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                        static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    kill(-child, SIGKILL);  // anything it left behind in its group
    return result;
}

// The tool's line names the scratch file; the player knows it as their run.
std::string Reason(std::string output, const std::string& runPath) {
    if (const std::size_t end = output.find('\n'); end != std::string::npos) output.resize(end);
    // "/tmp/…/run.txt: bad line" becomes "run: bad line".
    if (output.rfind(runPath, 0) == 0) output = "run" + output.substr(runPath.size());
    return output;
}
}  // namespace

VerifyOutcome VerifyRun(const VerifierSetup& setup, const BoardLimits& limits, const std::string& body,
                        const std::string& version) {
    VerifyOutcome outcome;
    // The verdict starts as Rejected, so a run from another game version is turned down without
    // starting a process.
    if (version != setup.version) {
        outcome.reason = "made by game version " + version + "; this board verifies version " + setup.version;
        return outcome;
    }
    // Until the child has run, a failure is the board's and not the run's, so the early returns
    // below send it back to the queue.
    outcome.verdict = Verdict::TryAgain;
    std::error_code error;
    // A writable array, since mkdtemp puts the chosen name over the six X characters.
    char folder[] = "/tmp/stonestomp-board-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        outcome.reason = "no scratch folder";
        return outcome;
    }
    const std::string runPath = std::string(folder) + "/run.txt";
    {
        const int file = open(runPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        bool written = file >= 0;
        // One write may take part of the body, so the loop continues from where it stopped. An
        // empty body skips the loop and leaves an empty file.
        for (std::size_t at = 0; written && at < body.size();) {
            const ssize_t n = write(file, body.data() + at, body.size() - at);
            if (n < 0 && errno == EINTR) continue;
            written = n > 0;
            at += written ? static_cast<std::size_t>(n) : 0;
        }
        // Some write errors appear only at close, so its result counts too.
        if (file >= 0 && close(file) != 0) written = false;
        if (!written) {
            fs::remove_all(folder, error);
            outcome.reason = "the run could not be written to a scratch folder";
            return outcome;
        }
    }
    const ChildResult child = RunChild(setup, limits, runPath, folder);
    // The child has been waited for, so its files can go. A failed removal does not alter the
    // verdict.
    fs::remove_all(folder, error);
    if (!child.started) {
        outcome.reason = "the verifier could not be started";
        return outcome;
    }
    // From here the fault lies with the run unless a branch below says otherwise.
    outcome.verdict = Verdict::Rejected;
    outcome.cpuSeconds = child.cpuSeconds;
    // Tested before the signals, because the overtime kill also ends the child with SIGKILL and
    // would be reported as CPU time.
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
        // Needs both a zero exit code and a readable distance line; one without the other falls to
        // the rejection below.
        outcome.verdict = Verdict::Verified;
    } else {
        outcome.reason = Reason(child.output, runPath);
        // A child may end without printing, and the player should still get a reason.
        if (outcome.reason.empty()) outcome.reason = "the replay ended without a verdict";
    }
    return outcome;
}
