// The ten-digit counter: digits of the number strip in a row, then its sign.
#include "records/digit_counter.h"
#include "records/pictures.h"

void DrawDigitCounter(Sprite& digit, const Sprite& sign, const int (&tiles)[11], std::uint32_t value,
                      int spacing) {
    constexpr int w = TileWidth(Pictures::kNumbers);
    constexpr int h = TileHeight(Pictures::kNumbers);
    const std::uint32_t shown = value / 100u;
    std::uint32_t place = 1000000000u;  // the most significant digit first
    for (int k = 0; k < 10; ++k, place /= 10u) {
        digit.image = tiles[shown / place % 10u];
        DrawSpriteAt(digit, digit.x + spacing * k, digit.y, w, h);
    }
    DrawSprite(sign, w, h);
}
