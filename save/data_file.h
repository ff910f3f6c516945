// Whole-file reads and replacing writes for the small files in Data/.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Writes the bytes to a temporary file beside `path`, then renames it over `path`, so the old
// file stays whole until the new one is complete. False (old file untouched) on any failure.
bool ReplaceFile(const char* path, const std::uint8_t* bytes, std::size_t size);
