// F12's screenshots: the picture last shown, as a PNG in Screenshots/ beside Data/.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// The folder, in the save folder (the game's working folder) beside Data/.
inline constexpr const char* kScreenshotFolder = "Screenshots";

// The file name for a picture taken at `when` (local time), e.g. StoneStomp-2026-12-14_03-55-12.png;
// `attempt` 2, 3, ... adds -2, -3 for pictures taken within the same second.
std::string ScreenshotName(std::time_t when, int attempt);

// Writes the 640x480 ARGB picture (pitch in words) as a new PNG in Screenshots/, making the folder
// when missing, and returns the line for standard error: where it went, or why it could not be.
std::string SaveScreenshot(const std::uint32_t* pixels, int pitch);
