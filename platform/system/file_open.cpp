// Opening the game's own files: regular files only, never blocking, never through a planted link.
#include "platform/system/file_open.h"
#include <cerrno>

namespace {
// One switch for the whole process, set by the hosts: a check of a run in its sandbox opens nothing.
bool fileAccess = true;
}

void SetFileAccess(bool allowed) { fileAccess = allowed; }
bool FileAccess() { return fileAccess; }
#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A write beyond a file size limit must fail like any other failed write, not end the game.
// Set at every opening for writing (a handful a game), so nothing can have undone it.
void IgnoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

// The open descriptor as a stream if it is a regular file, back in blocking mode; else closed.
std::FILE* RegularOrNone(int descriptor, const char* mode) {
    if (descriptor < 0) return nullptr;
    struct stat info {};
    const int flags = fcntl(descriptor, F_GETFL);
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || flags == -1 ||
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        close(descriptor);
        return nullptr;
    }
    std::FILE* file = fdopen(descriptor, mode);
    if (file == nullptr) close(descriptor);
    return file;
}
}  // namespace

std::FILE* OpenRegularFile(const char* path) {
    if (!fileAccess) return errno = ENOENT, nullptr;
    // Non-blocking, so that opening a FIFO returns at once; fstat then refuses it.
    return RegularOrNone(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), "rb");
}

std::FILE* CreateNewFile(const char* path) {
    if (!fileAccess) return errno = ENOENT, nullptr;
    IgnoreFileSizeSignal();
    // O_EXCL fails on any existing name, a link too, whatever it points to.
    return RegularOrNone(open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666), "wb");
}

std::FILE* OpenOutputFile(const char* path) {
    if (!fileAccess) return errno = ENOENT, nullptr;
    IgnoreFileSizeSignal();
    return RegularOrNone(open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666), "w");
}

#else
#include <filesystem>

// Elsewhere (Windows) there are no FIFOs or links to plant; the type is checked before opening.
std::FILE* OpenRegularFile(const char* path) {
    if (!fileAccess) return errno = ENOENT, nullptr;
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? std::fopen(path, "rb") : nullptr;
}

std::FILE* CreateNewFile(const char* path) {
    if (!fileAccess) return errno = ENOENT, nullptr;
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found) return nullptr;
    return std::fopen(path, "wb");
}

std::FILE* OpenOutputFile(const char* path) {
    if (!fileAccess) return errno = ENOENT, nullptr;
    std::error_code error;
    const auto type = std::filesystem::status(path, error).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular) return nullptr;
    return std::fopen(path, "wb");  // \n line ends on every system
}
#endif
