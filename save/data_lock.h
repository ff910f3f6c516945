// Every read-compare-write of Data/ under the folder's lock, so that two games at once never lose
// each other's saves: a best only ever replaced by a higher one, a key bound never undone.
#pragma once
#include "platform/system/data_lock.h"

// How long a write waits for another game's save to end, and a read, which then goes on without.
inline constexpr int kWriteWaitMillis = 3000;
inline constexpr int kReadWaitMillis = 1000;

// Held (ReleaseDataFolder must follow), or why not: then nothing may be written.
DataLock HoldDataFolder(int waitMillis);
void ReleaseDataFolder();
// Says on standard error that `what` was not saved, and why; nothing when there is no Data/ folder,
// where nothing is ever kept.
void SayNotSaved(DataLock why, const char* what);
