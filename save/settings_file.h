// The settings file Data/Settings.txt: one "name value" line for each of the player's settings.
#pragma once
#include <string>
#include "platform/hosts/player_settings.h"

inline constexpr const char* kSettingsPath = "Data/Settings.txt";
// The most of the file read: far more than its few lines; the rest is passed over.
inline constexpr std::size_t kMostSettingsBytes = 4096;

// The settings a file's text gives: each line that names a setting with a whole number in its
// range sets it; anything else (unknown names, bad numbers, binary bytes) leaves the default.
PlayerSettings ParseSettings(const std::string& text);
std::string FormatSettings(const PlayerSettings& settings);
// The stored settings: the defaults for what is missing or unreadable, and for a file that is no
// plain file in Data/ (a link, a FIFO, a folder). Read under the data folder's lock when it can be
// had, and never written.
PlayerSettings ReadSettingsFile();
// The settings the screen changed, stored: under the lock the file is read again, only the changed
// settings go over it, and it is written whole; the rebound keys go to the key file. False when
// something could not be stored (said on standard error).
bool SaveSettingsChanges(const SettingsChange& change);
// The run's settings: the stored ones with the command line's choices over them (scale > 0, full
// screen 0 or 1, no pause), which are not stored.
PlayerSettings WithCommandLine(PlayerSettings settings, int scale, int fullscreen, bool noPause);
