// The sandbox of the process that checks one submitted run: a system call filter (seccomp) that
// leaves it memory, its clock and two open descriptors to write to, and nothing else.
#pragma once

// The descriptor the check writes its verdict to; stderr (2) is the other one it may write.
inline constexpr int kVerdictDescriptor = 3;

// From here on the process may only allocate and free memory (never executable), read its clock,
// sleep, handle its signals, write to descriptors 2 and kVerdictDescriptor and end. Any other call
// (opening a file or a socket, making a process, ...) kills it with SIGSYS. False, with nothing
// changed, when the filter cannot be loaded.
bool EnterVerifySandbox();
