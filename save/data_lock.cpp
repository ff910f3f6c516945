// Taking and letting go of the data folder's lock, and saying why a save was passed over.
#include "save/data_lock.h"
#include <cstdio>

DataLock HoldDataFolder(int waitMillis) { return LockDataFolder(waitMillis); }

void ReleaseDataFolder() { UnlockDataFolder(); }

void SayNotSaved(DataLock why, const char* what) {
    if (why == DataLock::Busy)
        std::fprintf(stderr, "stonestomp: %s not saved: another game kept %s locked\n", what, kDataLockPath);
    else if (why == DataLock::Unusable)
        std::fprintf(stderr, "stonestomp: %s not saved: %s cannot be locked (not a plain file?)\n", what, kDataLockPath);
}
