// The best run file Data/BestRun.txt: the replay script of the game that set the stored best.
#pragma once
#include <string>

inline constexpr const char* kBestRunPath = "Data/BestRun.txt";

// Replaces the file as a whole, like the score file; false (old file kept) when it cannot.
bool WriteBestRunFile(const std::string& text);
