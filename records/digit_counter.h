// The ten-digit counter of both scenes: the title's best score, the battle's distance and result.
#pragma once
#include <cstdint>
#include "records/sprite.h"

// Ten digits of value / 100, leading zeros included, `spacing` pixels apart from the digit
// sprite's corner, each in the standard drawing; then the sign sprite. The digit sprite is left
// holding the last digit's picture. `tiles` are the number strip's: 0 to 9, then the sign.
void DrawDigitCounter(Sprite& digit, const Sprite& sign, const int (&tiles)[11], std::uint32_t value,
                      int spacing);
