// Taking and letting go of the data folder's lock, and saying why a save was passed over.
#include "save/data_lock.h"
#include <cstdio>
#include "platform/kit_data_lock.h"

bool HoldDataFolder(int waitMillis, const char* what) {
    switch (LockDataFolder(waitMillis)) {
        case DataLock::Held: return true;
        case DataLock::NoFolder: return false;  // nothing is kept without Data/, and nothing is said
        case DataLock::Busy:
            std::fprintf(stderr, "stonestomp: another game kept %s locked; %s left as it was\n", kDataLockPath, what);
            return false;
        case DataLock::Unusable:
            std::fprintf(stderr, "stonestomp: %s cannot be locked (not a plain file?); %s left as it was\n",
                         kDataLockPath, what);
            return false;
    }
    return false;
}

void ReleaseDataFolder() { UnlockDataFolder(); }
