// The check's system call filter, built with libseccomp.
#include "tools/replay/verify_sandbox.h"
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <initializer_list>

bool EnterVerifySandbox() {
    // No new privileges: the filter can then be loaded without any, and kept across nothing.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (filter == nullptr) return false;
    bool ok = true;
    auto allow = [&](int call) { ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0; };
    // Memory: the game's records, the script, the allocator's own arenas; never executable.
    for (int call : {SCMP_SYS(brk), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise)}) allow(call);
    for (int call : {SCMP_SYS(mmap), SCMP_SYS(mprotect)})
        ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1,
                                    SCMP_A2(SCMP_CMP_MASKED_EQ, static_cast<scmp_datum_t>(PROT_EXEC), 0)) == 0;
    // The clock, a pause, signals and the end. futex: the C++ library's locks, never shared.
    for (int call : {SCMP_SYS(clock_gettime), SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep),
                     SCMP_SYS(gettimeofday), SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask),
                     SCMP_SYS(futex), SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(exit), SCMP_SYS(exit_group)})
        allow(call);
    // Who it runs as: SDL asks before it reads its settings from the environment.
    for (int call : {SCMP_SYS(getresuid), SCMP_SYS(getresgid), SCMP_SYS(getuid), SCMP_SYS(geteuid),
                     SCMP_SYS(getgid), SCMP_SYS(getegid)})
        allow(call);
    // Writing only to the verdict and to stderr, which were open before.
    for (int descriptor : {2, kVerdictDescriptor})
        ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(write), 1,
                                    SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(descriptor))) == 0;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime of the test builds probes memory through a pipe of its own, and
    // puts its signal stack away as the check ends.
    for (int call : {SCMP_SYS(pipe), SCMP_SYS(pipe2), SCMP_SYS(read), SCMP_SYS(write), SCMP_SYS(close),
                     SCMP_SYS(sigaltstack), SCMP_SYS(rt_sigaction), SCMP_SYS(sched_yield)})
        allow(call);
#endif
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}
