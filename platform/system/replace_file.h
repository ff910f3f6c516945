// Putting a finished file in place of another in one step, and making it last, on each system.
#pragma once
#include <cstdio>

// Called by ReplaceFile (save/data_file.cpp) before closing the new file: forces what was written
// to `file` onto the disk; false if the system reports a failure.
bool SyncFileToDisk(std::FILE* file);
// Called by ReplaceFile once the new file is complete: renames `from` (UTF-8) to `to`, replacing
// `to` if it exists, so a reader sees the old file or the new one, never neither. False if it
// could not (then `from` is still there).
bool MoveFileReplacing(const char* from, const char* to);
