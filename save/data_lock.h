// Every read-compare-write of Data/ under the folder's lock, so that two games at once never lose
// each other's saves: a best only ever replaced by a higher one, a key bound never undone.
#pragma once

// How long a write waits for another game's save to end, and a read, which then goes on without.
inline constexpr int kWriteWaitMillis = 3000;
inline constexpr int kReadWaitMillis = 1000;

// True when the lock is held (ReleaseDataFolder must follow). Otherwise nothing may be written:
// `what` is then named on standard error, unless there is no Data/ folder to write in at all.
bool HoldDataFolder(int waitMillis, const char* what);
void ReleaseDataFolder();
