// The settings screen's picture: the last picture dimmed, the rows in the pixel font, the
// pointer. Drawn by the host into its own copy, never into the game's back buffer.
#pragma once
#include <cstdint>
#include <vector>
#include "platform/hosts/settings_screen.h"

// Draws the screen over a width x height ARGB copy of the last picture (pitch in words). The
// hint names how the host closes it ("F1: close").
void DrawSettingsPicture(std::uint32_t* pixels, int width, int height, int pitch, const SettingsScreen& screen,
                         const char* hint);
// A copy of the last picture (pitch in words) for the screen to be drawn over; black without one.
std::vector<std::uint32_t> PictureUnderSettings(const std::uint32_t* lastPicture, int pitch);
