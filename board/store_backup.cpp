// The online backup in steps, and the handshake with a running board: the process holding the
// store's lock is asked with SIGUSR1 and answers with a finished file beside the store.
#include "board/store_backup.h"
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {
// Pages per step: about 4 MB, a few milliseconds of holding the store.
constexpr int kPagesPerStep = 1024;
// A running board's copy of a large store may take a while.
constexpr auto kMostBackupWait = std::chrono::minutes(30);

// SQLite's locks sit on the bytes from 2^30 (its pending, reserved and shared bytes); the process
// holding any of them holds the store. 0 when none does.
pid_t LockHolder(const std::string& storeFile) {
    const int fd = open(storeFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct flock lock {};
    // Asking about a write lock finds readers as well as writers, since it conflicts with both
    // kinds.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000;
    // One pending byte, one reserved byte and 510 shared bytes make 512.
    lock.l_len = 512;
    // F_GETLK takes no lock. It describes a conflicting one, or sets the type to F_UNLCK when
    // there is none.
    const bool held = fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    // Closing a descriptor drops the POSIX locks this process has on the file, so LockHolder has
    // to run before this process opens the store through SQLite.
    close(fd);
    return held ? lock.l_pid : 0;
}

bool MoveInto(const std::string& from, const std::string& to, std::string& error) {
    const std::string partial = to + ".partial";
    std::error_code failure;
    // A plain rename fails across file systems, so the data is copied next to the destination
    // first. The rename then stays within one folder and replaces an older file in one step.
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing, failure);
    if (!failure) fs::rename(partial, to, failure);
    if (failure) {
        fs::remove(partial, failure);
        error = "cannot write " + to + ": " + failure.message();
        return false;
    }
    // The destination is complete by now, so a source that cannot be removed is not treated as a
    // failure.
    fs::remove(from, failure);
    return true;
}
}  // namespace

// The asking process waits for this name, so the board's answer to the signal has to be written to
// the same path.
std::string BoardBackupPath(const std::string& storeFile) { return storeFile + ".backup"; }

// Copies into a ".partial" file and renames it when complete, so a file under the final name is a
// finished one. The caller must not hold the mutex, which is taken here for each step.
bool CopySqliteStore(sqlite3* source, std::mutex& mutex, const std::string& file, std::string& error) {
    const std::string partial = file + ".partial";
    std::error_code ignored;
    // Clears what an interrupted copy may have left, so the backup starts from an empty file.
    fs::remove(partial, ignored);
    sqlite3* target = nullptr;
    if (sqlite3_open_v2(partial.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = "cannot write " + partial + ": " + (target != nullptr ? sqlite3_errmsg(target) : "out of memory");
        sqlite3_close(target);
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    int status = backup == nullptr ? sqlite3_errcode(target) : SQLITE_OK;
    // SQLITE_OK means pages remain and SQLITE_DONE ends the loop; busy and locked are retried, and
    // other codes stop it. Between steps the store can serve others, and SQLite carries writes
    // made through the source connection into the copy.
    while (backup != nullptr && (status == SQLITE_OK || status == SQLITE_BUSY || status == SQLITE_LOCKED)) {
        {
            std::lock_guard lock(mutex);
            status = sqlite3_backup_step(backup, kPagesPerStep);
        }
        // Sleeps with the mutex released, so the work it is waiting for can go on.
        if (status == SQLITE_BUSY || status == SQLITE_LOCKED)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (backup != nullptr) sqlite3_backup_finish(backup);
    if (status != SQLITE_DONE) error = std::string("the copy failed: ") + sqlite3_errstr(status);
    // The copy keeps no journal of its own beside it: one file to move and restore.
    if (status == SQLITE_DONE &&
        sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = std::string("the copy failed: ") + sqlite3_errmsg(target);
        status = SQLITE_ERROR;
    }
    // Closed before the rename, so SQLite is done with the file before it takes its final name.
    sqlite3_close(target);
    if (status == SQLITE_DONE) {
        std::error_code failure;
        fs::rename(partial, file, failure);
        if (!failure) return true;
        error = "cannot write " + file + ": " + failure.message();
    }
    fs::remove(partial, ignored);
    return false;
}

// Returns 0 on success and 1 on failure. A store held by a running board is copied by that board
// on request; otherwise it is opened and copied here.
int BackupSqliteStore(const std::string& storeFile, const std::string& file) {
    std::error_code failure;
    if (!fs::is_regular_file(storeFile, failure)) {
        std::fprintf(stderr, "stonestomp-board: no store at %s\n", storeFile.c_str());
        return 1;
    }
    std::string error;
    if (const pid_t board = LockHolder(storeFile); board != 0) {
        const std::string answer = BoardBackupPath(storeFile);
        // An answer left from an earlier request would end the wait below at once and be taken for
        // the new copy.
        fs::remove(answer, failure);
        if (kill(board, SIGUSR1) != 0) {
            std::fprintf(stderr, "stonestomp-board: the board (process %d) holds %s and cannot be asked for a copy\n",
                         static_cast<int>(board), storeFile.c_str());
            return 1;
        }
        const auto until = std::chrono::steady_clock::now() + kMostBackupWait;
        while (!fs::exists(answer, failure)) {
            // Signal 0 delivers nothing and tests whether the process can still be signalled, so a
            // board that exits ends the wait early instead of after 30 minutes.
            if (std::chrono::steady_clock::now() > until || kill(board, 0) != 0) {
                std::fprintf(stderr, "stonestomp-board: the board (process %d) made no copy: see its log\n",
                             static_cast<int>(board));
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!MoveInto(answer, file, error)) {
            std::fprintf(stderr, "stonestomp-board: %s\n", error.c_str());
            return 1;
        }
        std::printf("stonestomp-board: %s copied to %s by the running board (process %d)\n", storeFile.c_str(),
                    file.c_str(), static_cast<int>(board));
        return 0;
    }
    sqlite3* source = nullptr;
    // Opened read-only and without the create flag, so the copy neither changes the store nor
    // makes a new one.
    if (sqlite3_open_v2(storeFile.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "stonestomp-board: cannot open %s: %s\n", storeFile.c_str(),
                     source != nullptr ? sqlite3_errmsg(source) : "out of memory");
        sqlite3_close(source);
        return 1;
    }
    // Gives another process up to five seconds to release a lock before SQLite reports busy.
    sqlite3_busy_timeout(source, 5000);
    // No other thread uses this connection; the mutex is there because CopySqliteStore requires
    // one.
    std::mutex alone;
    const bool copied = CopySqliteStore(source, alone, file, error);
    sqlite3_close(source);
    if (!copied) {
        std::fprintf(stderr, "stonestomp-board: %s\n", error.c_str());
        return 1;
    }
    std::printf("stonestomp-board: %s copied to %s\n", storeFile.c_str(), file.c_str());
    return 0;
}
