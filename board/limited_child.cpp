// Running a tool in a child process held to the verifier's limits.
#include "board/limited_child.h"
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>

// The pipe, arguments, environment and limits are prepared first, then the process forks; the
// child applies the limits to itself and executes the tool. The parent collects its output through
// the pipe until it ends or the wall clock runs out, then reaps the child and kills what remains
// of its group. `args` must not be empty, since its first entry is the program.
ChildResult RunLimitedChild(const std::vector<std::string>& args, const std::string& workDir,
                            const std::string& scratch, const BoardLimits& limits, std::size_t mostOutputBytes) {
    ChildResult result;
    int pipeEnds[2];
    // Close-on-exec keeps programs started by other threads from holding the write end, which
    // would delay the end of output.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
    // Everything the child needs is made before fork: only async-signal-safe calls after it.
    const std::string tmp = "TMPDIR=" + scratch;
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    // This is the whole environment: nothing of the parent's own variables reaches the tool.
    std::vector<const char*> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin",
                                    tmp.c_str(), nullptr};
    const rlim_t cpu = static_cast<rlim_t>(limits.verifyCpuSeconds);
    // At the soft limit the kernel sends SIGXCPU, which a program can catch; at the hard limit,
    // one second later, SIGKILL. A limit of 10 gives 10 and 11.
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
        // The parent may have died between fork and prctl, in which case no death signal would
        // ever come.
        if (getppid() != parent) _exit(125);
        setpgid(0, 0);
        // The copies made by dup2 do not carry close-on-exec, so they survive execve, while the
        // close_range below drops descriptors from 3 up.
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        syscall(SYS_close_range, 3U, ~0U, 0U);
        setrlimit(RLIMIT_CPU, &cpuLimit);
#if !defined(__SANITIZE_ADDRESS__)
        // A sanitized verifier reserves terabytes of address space for its shadow memory.
        setrlimit(RLIMIT_AS, &memoryLimit);
#endif
        setrlimit(RLIMIT_FSIZE, &fileLimit);
        setrlimit(RLIMIT_CORE, &noCore);
        if (chdir(workDir.c_str()) != 0) _exit(126);
        execve(argv[0], const_cast<char* const*>(argv.data()), const_cast<char* const*>(env.data()));
        // The exit codes 125, 126 and 127 tell a lost parent, a failed chdir and a failed execve
        // apart. `started` is true in all three cases, as it only means that fork worked.
        _exit(127);
    }
    result.started = true;
    // While the parent held its own write end, read would never report the end of output.
    close(pipeEnds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.verifyWallSeconds);
    char buffer[1024];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.overtime = true;
            kill(-child, SIGKILL);
            // The group may not exist yet if the child has not reached setpgid, so the child is
            // also killed by its own number.
            kill(child, SIGKILL);
            break;
        }
        pollfd wait{pipeEnds[0], POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Output past the cap is still read and dropped, so the tool does not block on a full
        // pipe.
        if (result.output.size() < mostOutputBytes) result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    while (waitpid(child, &result.status, 0) < 0 && errno == EINTR) {
    }
    kill(-child, SIGKILL);  // anything it left behind in its group
    return result;
}

