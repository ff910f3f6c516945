// Putting a finished file in place of another in one step, and making it last, on each system.
#pragma once
#include <cstdio>

// Forces what was written to `file` onto the disk; false if the system reports a failure.
bool SyncFileToDisk(std::FILE* file);
// Renames `from` (UTF-8) to `to`, replacing `to` if it exists: a reader sees the old file or the
// new one, never neither. False if it could not (then `from` is still there).
bool MoveFileReplacing(const char* from, const char* to);
