// The data folder's lock on Windows: LockFileEx on Data\Save.lock, polled so it cannot hang.
#include "platform/system/data_lock.h"
#include "platform/system/file_open.h"
#include <windows.h>

namespace {
HANDLE held = INVALID_HANDLE_VALUE;  // the lock file while the lock is held

constexpr int kPollMillis = 5;
}  // namespace

DataLock LockDataFolder(int waitMillis) {
    if (!FileAccess()) return DataLock::NoFolder;
    if (held != INVALID_HANDLE_VALUE) return DataLock::Busy;  // one read-compare-write at a time
    // Shared for reading and writing: the lock is the byte range, not the opening. A folder of that
    // name does not open without backup semantics; a link is opened itself, not followed.
    HANDLE file = CreateFileW(L"Data\\Save.lock", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD folder = GetFileAttributesW(L"Data");
        return folder == INVALID_FILE_ATTRIBUTES || (folder & FILE_ATTRIBUTE_DIRECTORY) == 0 ? DataLock::NoFolder
                                                                                               : DataLock::Unusable;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || GetFileInformationByHandle(file, &info) == 0 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(file);
        return DataLock::Unusable;
    }
    DataLock result = DataLock::Busy;
    for (int waited = 0;; waited += kPollMillis) {
        OVERLAPPED at{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0) {
            held = file;
            return DataLock::Held;
        }
        if (GetLastError() != ERROR_LOCK_VIOLATION) result = DataLock::Unusable;
        if (result != DataLock::Busy || waited >= waitMillis) break;
        Sleep(kPollMillis);
    }
    CloseHandle(file);
    return result;
}

void UnlockDataFolder() {
    if (held == INVALID_HANDLE_VALUE) return;
    OVERLAPPED at{};
    UnlockFileEx(held, 0, 1, 0, &at);
    CloseHandle(held);
    held = INVALID_HANDLE_VALUE;
}
