// Replacing a file on POSIX systems: rename() replaces its target atomically.
#include "platform/system/replace_file.h"
#include <unistd.h>

bool SyncFileToDisk(std::FILE* file) { return fsync(fileno(file)) == 0; }

bool MoveFileReplacing(const char* from, const char* to) { return std::rename(from, to) == 0; }
