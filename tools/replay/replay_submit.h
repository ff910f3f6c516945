// Submitting a best run to a board and waiting for its verdict (Linux builds with the board's
// libraries only).
#pragma once
#include <string>

// Keys the board handed out are kept per board and name in this file of the game folder.
inline constexpr const char* kBoardKeysPath = "Data/BoardKeys.txt";

// 0 verified, 1 rejected or already on the board, 2 not submitted (printed to stderr).
int SubmitRun(const std::string& url, const std::string& name, const std::string& text);
