// Checking a best run file: does replaying it reach the distance its header claims?
#pragma once
#include <string>
#include "save/run_file.h"

struct VerifyResult {
    int status = 2;              // 0 verified, 1 the replay differs, 2 the file is unusable,
                                 // 3 the game could not be played (no fault of the run)
    std::string message;         // the one line to print
};
// Plays the run headless without opening a file: the pictures take the sizes of the picture table,
// the sounds play as if found, and Data/ is absent, as in a fresh game folder (the best score is
// the default one and nothing is saved). The player's files are never touched. Messages about the
// file begin with `path`.
VerifyResult VerifyBestRun(const std::string& path, const std::string& text);
