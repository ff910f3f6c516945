// Pictures of the back buffer as PNG files (F12's screenshots), through stb_image_write.
#pragma once
#include <cstdint>
#include <string>

// Whether this build writes PNG pictures (it needs stb_image_write.h, Debian's libstb-dev).
extern const bool kPngWriting;

// Encodes width x height ARGB pixels (alpha ignored; `pitch` words a row) as an RGB PNG, each
// pixel repeated scale x scale times. The same pixels always give the same bytes. Empty when the
// sizes are wrong or the build writes no PNG.
std::string PngOfPicture(const std::uint32_t* argb, int width, int height, int pitch, int scale);
