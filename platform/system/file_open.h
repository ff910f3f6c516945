// Opening the game's own files so that nothing planted under their names can hang the game or
// turn a write elsewhere: only regular files are read, and temporary files are made afresh.
#pragma once
#include <cstdio>

// Off: every call below fails at once without touching the file system, and the data folder's lock
// answers that there is no Data/ folder (a check of a run in a sandbox, which may open nothing).
void SetFileAccess(bool allowed);
bool FileAccess();

// An existing regular file (or a link to one) opened for reading, "rb". Null for anything else
// (missing, a folder, a FIFO, a device), found without ever waiting on it.
std::FILE* OpenRegularFile(const char* path);
// A file that did not exist, created for writing, "wb". Null when the name is taken by anything,
// a link included, so a write never goes through a link.
std::FILE* CreateNewFile(const char* path);
// A regular file created or emptied for writing, "w". Null for a folder, a FIFO or a device.
std::FILE* OpenOutputFile(const char* path);
