// The paused picture: half brightness and the word in a 5x7 pixel font, enlarged.
#include "platform/hosts/paused_picture.h"

namespace {
// Dims the picture in place, then stamps the word over it twice, first as a black shadow and then
// in white. DrawPausedPicture works out the centred place, Word turns the font's set bits into
// squares, and Block fills each square and does all the clipping. The dimming must come first, or
// it would darken the letters too.
constexpr int kGlyphWide = 5, kGlyphHigh = 7;
constexpr int kLetterScale = 6;  // game pixels per font pixel: 210 x 42 for the word
constexpr std::uint32_t kWordColour = 0xFFFFFFFFu;
constexpr std::uint32_t kShadowColour = 0xFF000000u;

// "Paused", each letter seven rows of five pixels, the top bit leftmost.
constexpr unsigned char kWord[][kGlyphHigh] = {
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000},  // P
    {0b00000, 0b00000, 0b01110, 0b00001, 0b01111, 0b10001, 0b01111},  // a
    {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b10011, 0b01101},  // u
    {0b00000, 0b00000, 0b01111, 0b10000, 0b01110, 0b00001, 0b11110},  // s
    {0b00000, 0b00000, 0b01110, 0b10001, 0b11111, 0b10000, 0b01110},  // e
    {0b00001, 0b00001, 0b01101, 0b10011, 0b10001, 0b10001, 0b01111},  // d
};
constexpr int kLetters = static_cast<int>(sizeof kWord / sizeof kWord[0]);

// Clips pixel by pixel, so a picture smaller than the word loses the overhanging parts instead of
// being written outside its bounds.
void Block(std::uint32_t* pixels, int width, int height, int pitch, int left, int top, std::uint32_t colour) {
    for (int y = top; y < top + kLetterScale; ++y) {
        if (y < 0 || y >= height) continue;
        for (int x = left; x < left + kLetterScale; ++x) {
            if (x >= 0 && x < width) pixels[static_cast<long long>(y) * pitch + x] = colour;
        }
    }
}

void Word(std::uint32_t* pixels, int width, int height, int pitch, int left, int top, std::uint32_t colour) {
    for (int letter = 0; letter < kLetters; ++letter) {
        for (int row = 0; row < kGlyphHigh; ++row) {
            for (int column = 0; column < kGlyphWide; ++column) {
                // Column 0 reads bit 4, the leftmost pixel, and column 4 reads bit 0.
                if ((kWord[letter][row] >> (kGlyphWide - 1 - column) & 1) == 0) continue;
                // Letters advance by six font pixels, five of glyph and one of gap, which is 36
                // game pixels.
                Block(pixels, width, height, pitch, left + (letter * (kGlyphWide + 1) + column) * kLetterScale,
                      top + row * kLetterScale, colour);
            }
        }
    }
}
}  // namespace

void DrawPausedPicture(std::uint32_t* pixels, int width, int height, int pitch) {
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels + static_cast<long long>(y) * pitch;
        // The shift halves all channels at once, and the mask drops the bit each one passes to its
        // neighbour: 0xFF0180 becomes 0x7F80C0, then 0x7F0040. Alpha is set back to opaque.
        for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | ((row[x] >> 1) & 0x7F7F7Fu);
    }
    // The last letter has no gap after it: (6 * 6 - 1) * 6 = 210.
    const int wordWide = (kLetters * (kGlyphWide + 1) - 1) * kLetterScale;
    const int left = (width - wordWide) / 2;
    const int top = (height - kGlyphHigh * kLetterScale) / 2;
    // Half a font pixel, 3 game pixels, right and down.
    Word(pixels, width, height, pitch, left + kLetterScale / 2, top + kLetterScale / 2, kShadowColour);
    Word(pixels, width, height, pitch, left, top, kWordColour);
}
