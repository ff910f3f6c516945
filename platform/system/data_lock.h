// Holding the data folder for one read-compare-write, so that games running at once in one folder
// (or one browser profile) never write over each other's saves.
#pragma once

// The lock's file: never read or written, only locked; games that share Data/ share it.
inline constexpr const char* kDataLockPath = "Data/Save.lock";

enum class DataLock {
    Held,      // this game holds the folder until UnlockDataFolder
    NoFolder,  // there is no Data/ folder: nothing can be stored there anyway
    Busy,      // another game held it for the whole wait
    Unusable,  // the lock file is not a plain file (a link, a FIFO, a folder) or cannot be opened
};

// Called by the save files' readers and writers (save/data_lock.cpp) around each read-compare-write
// of Data/: takes the folder's exclusive lock, trying again for at most about `waitMillis`. Never
// blocks on what is planted under the lock file's name. In the page the folder is also read back
// from the browser's storage, so the game compares with what the other tabs stored.
DataLock LockDataFolder(int waitMillis);
// After a Held answer, once the files are written: lets the other games in. In the page Data/ is
// first saved to the browser's storage, under the lock still.
void UnlockDataFolder();
