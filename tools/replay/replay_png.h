// Pictures of the back buffer as PNG files, enlarged by whole pixels, for the store screenshots.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The most a picture may be enlarged: 8 times makes 5120x3840.
inline constexpr int kMostShotScale = 8;

// Whether this build can write PNG pictures: kPngWriting, from the kit's writer.
#include "platform/kit/png_picture.h"

// Encodes width x height ARGB pixels (alpha ignored), each one repeated scale x scale times, as
// an RGB PNG. The same pixels always give the same bytes. Empty when the sizes are wrong.
std::string EncodePng(const std::vector<std::uint32_t>& argb, int width, int height, int scale);

// Writes bytes to a file; false when it could not be written in full.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
