// The score file Data/Score.dat: the best distance, four bytes little-endian.
#pragma once
#include <cstdint>

inline constexpr std::uint32_t kDefaultBestScore = 3000000;

// The stored best; a file that cannot be opened is written with the default, which is returned.
std::uint32_t ReadBestScore();
// Stores a new best; a failure is silent and leaves the old file intact.
void WriteBestScore(std::uint32_t score);
