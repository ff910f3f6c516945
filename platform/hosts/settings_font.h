// The hosts' pixel font: capitals, digits and the keys' signs, five by seven, in the look of the
// Paused picture.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int kFontWide = 5, kFontHigh = 7;

// Writes text (letters in capitals) into a width x height ARGB picture (pitch in words) at (left,
// top), each font pixel a scale x scale block; a sign the font lacks is a hollow box.
void DrawFontText(std::uint32_t* pixels, int width, int height, int pitch, int left, int top, int scale,
                  const std::string& text, std::uint32_t colour);
// The text's width in game pixels: six font pixels a sign, the last one's gap left out.
int FontTextWide(const std::string& text, int scale);
