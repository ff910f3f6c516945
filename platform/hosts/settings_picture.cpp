// The settings screen drawn over the dimmed last picture, in the Paused picture's colours.
#include "platform/hosts/settings_picture.h"
#include "platform/hosts/settings_font.h"
#include <cstring>
#include "platform/kit/kit.h"

namespace {
// Each colour carries a full alpha byte, so what is drawn with it is opaque.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kGrey = 0xFFA0A0A0u, kDark = 0xFF303030u;
constexpr int kTitleScale = 4;

// The right and bottom edges are exclusive and the rectangle is cut to the picture, so callers may
// pass one that hangs over a side; an empty one draws nothing.
void Fill(std::uint32_t* pixels, int width, int height, int pitch, int left, int top, int right, int bottom,
          std::uint32_t colour) {
    for (int y = top < 0 ? 0 : top; y < bottom && y < height; ++y)
        for (int x = left < 0 ? 0 : left; x < right && x < width; ++x) pixels[static_cast<long long>(y) * pitch + x] = colour;
}

// Text with the Paused picture's black shadow, one font pixel down and right.
void Text(std::uint32_t* pixels, int width, int height, int pitch, int left, int top, int scale, const std::string& text,
          std::uint32_t colour) {
    // Half the glyph scale, at least 1: the title's 4 gives 2 pixels.
    const int shadow = scale / 2 > 0 ? scale / 2 : 1;
    // The shadow goes first so that the coloured text lies over it.
    DrawFontText(pixels, width, height, pitch, left + shadow, top + shadow, scale, text, kBlack);
    DrawFontText(pixels, width, height, pitch, left, top, scale, text, colour);
}

// The game's own arrow cursor is not drawn while the screen is open: a small white arrow in its place.
void Pointer(std::uint32_t* pixels, int width, int height, int pitch, int x, int y) {
    for (int row = 0; row < 12; ++row) {
        // The tip is at (x, y). Rows 0 to 8 widen by a pixel each, from 1 to 9; rows 9 to 11
        // narrow to a tail of 4, 3 and 2.
        const int reach = row < 9 ? row : 12 - row;
        for (int column = 0; column <= reach; ++column) {
            const bool edge = column == 0 || column == reach || row == 11;
            Fill(pixels, width, height, pitch, x + column, y + row, x + column + 1, y + row + 1, edge ? kBlack : kWhite);
        }
    }
}
}  // namespace

void DrawSettingsPicture(std::uint32_t* pixels, int width, int height, int pitch, const SettingsScreen& screen,
                         const char* hint) {
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels + static_cast<long long>(y) * pitch;
        // Shifting by two quarters all channels at once, and the mask drops the bits that slid in
        // from the neighbouring channel: 0xFFFF8040 becomes 0xFF3F2010. The dimming works in
        // place, so each drawing needs a fresh copy or the picture darkens again.
        for (int x = 0; x < width; ++x) row[x] = kBlack | ((row[x] >> 2) & 0x3F3F3Fu);
    }
    const std::string title = "Settings";
    Text(pixels, width, height, pitch, (width - FontTextWide(title, kTitleScale)) / 2, 16, kTitleScale, title, kWhite);
    constexpr int g = kSettingsGlyphScale;
    const int textDown = (kSettingsRowHigh - kFontHigh * g) / 2;
    for (int r = 0; r < kSettingsRows; ++r) {
        const auto row = static_cast<SettingsRow>(r);
        if (!SettingsRowShown(screen, row)) continue;
        const int top = SettingsRowTop(screen, row);
        const bool chosen = row == screen.row;
        if (chosen) {
            // The chosen row's band and its white bar are filled before the text, which would
            // otherwise be covered.
            Fill(pixels, width, height, pitch, kSettingsPanelLeft, top, kSettingsPanelRight, top + kSettingsRowHigh, kDark);
            Fill(pixels, width, height, pitch, kSettingsPanelLeft, top, kSettingsPanelLeft + 4, top + kSettingsRowHigh, kWhite);
        }
        const std::uint32_t colour = chosen ? kWhite : kGrey;
        Text(pixels, width, height, pitch, kSettingsLabelLeft, top + textDown, g, SettingsRowName(row), colour);
        const std::string value = SettingsRowValue(screen, row);
        // Rows without a value, such as Close, get no arrows either.
        if (value.empty()) continue;
        Text(pixels, width, height, pitch, kSettingsValueLeft, top + textDown, g, value, colour);
        // The same rows as in ClickSettingsScreen: the arrows must show exactly where a click
        // steps the value.
        const bool numeric = row == SettingsRow::Music || row == SettingsRow::Effects || row == SettingsRow::Scale ||
                             row == SettingsRow::DeadZone || row == SettingsRow::PointerSpeed;
        if (numeric) {
            Text(pixels, width, height, pitch, kSettingsLessLeft, top + textDown, g, "<", colour);
            Text(pixels, width, height, pitch, kSettingsMoreLeft + 8, top + textDown, g, ">", colour);
        }
    }
    // Count lies past the last row, so its top is the lower end of the rows shown, and the note
    // moves up when rows are hidden.
    const int noteTop = SettingsRowTop(screen, SettingsRow::Count) + 6;
    if (!screen.note.empty()) {
        Text(pixels, width, height, pitch, (width - FontTextWide(screen.note, g)) / 2, noteTop, g, screen.note, kWhite);
    }
    const std::string help = hint;
    Text(pixels, width, height, pitch, (width - FontTextWide(help, g)) / 2, height - 24, g, help, kGrey);
    // Drawn last to lie over everything; a negative coordinate means no pointer.
    if (screen.pointerX >= 0 && screen.pointerY >= 0) Pointer(pixels, width, height, pitch, screen.pointerX, screen.pointerY);
}

std::vector<std::uint32_t> PictureUnderSettings(const std::uint32_t* lastPicture, int pitch) {
    constexpr std::size_t kWidth = kit::kScreenWidth;
    std::vector<std::uint32_t> under(kWidth * kit::kScreenHeight, 0xFF000000u);
    if (lastPicture == nullptr) return under;
    // Copied row by row because the source's pitch may exceed the width. The copy has no padding,
    // so its own pitch is kScreenWidth.
    for (std::size_t y = 0; y < static_cast<std::size_t>(kit::kScreenHeight); ++y)
        std::memcpy(under.data() + y * kWidth, lastPicture + y * static_cast<std::size_t>(pitch), kWidth * 4);
    return under;
}
