// The data folder's lock on POSIX systems: flock on Data/Save.lock, polled so it cannot hang.
#include "platform/system/data_lock.h"
#include "platform/system/file_open.h"
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {
int held = -1;  // the lock file's descriptor while the lock is held

constexpr int kPollMillis = 5;

// The lock file opened without following a link or waiting on a FIFO; -1 with errno set.
int OpenLockFile() {
    constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int descriptor = open(kDataLockPath, O_RDWR | kFlags, 0666);
    // A lock file this user may not write (left by another user) still takes a lock when read.
    if (descriptor < 0 && errno == EACCES) descriptor = open(kDataLockPath, O_RDONLY | kFlags, 0666);
    return descriptor;
}
}  // namespace

DataLock LockDataFolder(int waitMillis) {
    if (!FileAccess()) return DataLock::NoFolder;
    if (held >= 0) return DataLock::Busy;  // one read-compare-write at a time
    const int descriptor = OpenLockFile();
    if (descriptor < 0) {
        struct stat folder {};
        return stat("Data", &folder) != 0 || !S_ISDIR(folder.st_mode) ? DataLock::NoFolder : DataLock::Unusable;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        return DataLock::Unusable;
    }
    DataLock result = DataLock::Busy;
    for (int waited = 0;; waited += kPollMillis) {
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            held = descriptor;
            return DataLock::Held;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) result = DataLock::Unusable;  // no locks here
        if (result != DataLock::Busy || waited >= waitMillis) break;
        const timespec pause{0, kPollMillis * 1000000L};
        nanosleep(&pause, nullptr);
    }
    close(descriptor);
    return result;
}

void UnlockDataFolder() {
    if (held < 0) return;
    flock(held, LOCK_UN);
    close(held);
    held = -1;
}
