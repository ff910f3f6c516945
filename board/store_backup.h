// Copies of a SQLite store made with SQLite's online backup, by the board that holds the store or,
// when none does, by `stonestomp-board --backup` itself.
#pragma once
#include <mutex>
#include <string>

struct sqlite3;

// Copies `source` into a new file `file` (written beside it, then renamed into place), a few pages
// at a time; `mutex` is held for each step, so the store goes on answering between steps and what
// it changes meanwhile is copied too. False with `error` set when it cannot.
bool CopySqliteStore(sqlite3* source, std::mutex& mutex, const std::string& file, std::string& error);

// Where a running board leaves the copy SIGUSR1 asks for: beside its store.
std::string BoardBackupPath(const std::string& storeFile);

// `stonestomp-board --backup FILE`: from the board holding the store (SIGUSR1, then its copy is
// moved to FILE) or, with no board running, straight from the file. The exit status.
int BackupSqliteStore(const std::string& storeFile, const std::string& file);
