// The score file Data/Score.dat: the best distance, four bytes little-endian.
#pragma once
#include <cstdint>

inline constexpr std::uint32_t kDefaultBestScore = 3000000;

// The stored best; a missing file is written with the default, which is returned. Read under the
// data folder's lock, so it is never a view older than another game's finished save.
std::uint32_t ReadBestScore();
// Stores a score as it is, without comparing; a failure is silent and leaves the old file intact.
void WriteBestScore(std::uint32_t score);

enum class BestSave { Stored, NotHigher, NotStored };
// A game's new best at the moment of saving: under the data folder's lock the stored best is read
// again, and only a higher score is stored, after `beforeStore` has written what goes with it (its
// run). Otherwise both stay as they are: NotHigher when another game stored as much or more
// meanwhile, NotStored when the lock could not be had (said on standard error).
BestSave SaveBestIfHigher(std::uint32_t score, void (*beforeStore)(void* context, std::uint32_t score),
                          void* context);
