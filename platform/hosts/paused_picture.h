// The picture a paused game shows: the last one dimmed, with the word Paused over it. Drawn by the
// host into its own copy, never into the game's back buffer.
#pragma once
#include <cstdint>

// Dims a width x height ARGB picture (pitch in words) to half its brightness and writes Paused
// across its middle.
void DrawPausedPicture(std::uint32_t* pixels, int width, int height, int pitch);
