// The settings file in Data/: read line by line into the defaults, written whole under the lock.
#include "save/settings_file.h"
#include <cstdio>
#include <filesystem>
#include <sstream>
#include "platform/system/file_open.h"
#include "save/data_file.h"
#include "save/data_lock.h"
#include "save/key_config.h"

namespace {
// Reads the settings text into a PlayerSettings that starts at its defaults, and turns one back
// into text. One table gives each setting its name in the file, its member and its range, and both
// directions go through it. A save takes the data folder's lock, reads the stored settings again,
// lays only the changed ones over them, replaces the file whole and lets the lock go; rebound keys
// follow through BindKeyConfig.
struct Field {
    const char* name;
    int PlayerSettings::*number;
    bool PlayerSettings::*flag;
    int least, most;
};

// Each row has just one of the two member pointers set, and SetField and FieldValue choose by
// which. Rows must stay in step with kFieldBits, since SaveSettingsChanges uses one index for
// both; a new row needs its bit at the same place. The order here is also the order of the lines
// written.
const Field kFields[] = {
    {"music", &PlayerSettings::musicVolume, nullptr, 0, 100},
    {"effects", &PlayerSettings::effectsVolume, nullptr, 0, 100},
    {"mute", nullptr, &PlayerSettings::mute, 0, 1},
    {"scale", &PlayerSettings::scale, nullptr, 0, kMostScale},
    {"fullscreen", nullptr, &PlayerSettings::fullscreen, 0, 1},
    {"pause", nullptr, &PlayerSettings::pauseInBackground, 0, 1},
    {"deadzone", &PlayerSettings::deadZone, nullptr, 0, kMostDeadZone},
    {"pointer", &PlayerSettings::pointerSpeed, nullptr, kLeastPointerSpeed, kMostPointerSpeed},
};
// The fields in the order of the changed bits.
constexpr unsigned kFieldBits[] = {kMusicBit, kEffectsBit, kMuteBit,  kScaleBit,
                                   kFullscreenBit, kPauseBit, kDeadZoneBit, kPointerSpeedBit};

// A whole number of at most six digits, nothing around it.
bool ReadNumber(const std::string& text, int& out) {
    // Six digits give at most 999999, so the sum below cannot overflow an int. Empty text is
    // refused here, or it would pass as 0.
    if (text.empty() || text.size() > 6) return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // Set only on success; a refused text leaves the caller's value alone.
    out = value;
    return true;
}

void SetField(PlayerSettings& settings, const Field& field, int value) {
    if (field.number != nullptr) settings.*field.number = value;
    else settings.*field.flag = value != 0;
}

// A flag is given as 0 or 1, the range its row allows, so a written flag is accepted when read
// back.
int FieldValue(const PlayerSettings& settings, const Field& field) {
    return field.number != nullptr ? settings.*field.number : (settings.*field.flag ? 1 : 0);
}

// The file's text when it is a plain file in Data/ (not a link, whatever it points to), at most
// kMostSettingsBytes of it; "" otherwise.
std::string ReadSettingsText() {
    std::error_code error;
    // Looks at the path itself without following a link; a missing file is not regular either and
    // ends here.
    if (std::filesystem::symlink_status(kSettingsPath, error).type() != std::filesystem::file_type::regular) return {};
    std::FILE* file = OpenRegularFile(kSettingsPath);
    if (file == nullptr) return {};
    std::string text(kMostSettingsBytes, '\0');
    // Cuts the buffer to the bytes really read, so no padding zeros reach the parser.
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}
}  // namespace

PlayerSettings ParseSettings(const std::string& text) {
    PlayerSettings settings;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // A file with Windows line ends leaves a '\r' after the number, and ReadNumber would
        // refuse it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first space parts name and number: "music 70" gives "music" and "70". With two
        // spaces the number would be " 70", which is refused.
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string name = line.substr(0, space);
        int value = 0;
        if (!ReadNumber(line.substr(space + 1), value)) continue;
        for (const Field& field : kFields) {
            // A value out of range is dropped, not clamped: "music 30" followed by "music 101"
            // stays at 30. Of several valid lines for one name the last wins.
            if (name == field.name && value >= field.least && value <= field.most) SetField(settings, field, value);
        }
    }
    return settings;
}

std::string FormatSettings(const PlayerSettings& settings) {
    std::string text;
    for (const Field& field : kFields) text += std::string(field.name) + " " + std::to_string(FieldValue(settings, field)) + "\n";
    return text;
}

PlayerSettings ReadSettingsFile() {
    // A read never spoils the file, so it goes on without the lock when another game keeps it.
    const DataLock lock = HoldDataFolder(kReadWaitMillis);
    const PlayerSettings settings = ParseSettings(ReadSettingsText());
    if (lock == DataLock::Held) ReleaseDataFolder();
    return settings;
}

bool SaveSettingsChanges(const SettingsChange& change) {
    bool saved = true;
    // When only keys changed, the settings file is neither read nor written.
    if (change.changed & ~kKeysBit) {
        const DataLock lock = HoldDataFolder(kWriteWaitMillis);
        if (lock != DataLock::Held) {
            SayNotSaved(lock, "the settings");
            return false;
        }
        // Read afresh under the lock, so that a setting another game has stored meanwhile survives
        // unless this change names it too.
        PlayerSettings stored = ParseSettings(ReadSettingsText());
        for (std::size_t i = 0; i < std::size(kFields); ++i) {
            if (change.changed & kFieldBits[i]) SetField(stored, kFields[i], FieldValue(change.settings, kFields[i]));
        }
        const std::string text = FormatSettings(stored);
        saved = ReplaceFile(kSettingsPath, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        ReleaseDataFolder();
        if (!saved) std::fprintf(stderr, "stonestomp: the settings could not be written to %s\n", kSettingsPath);
    }
    for (int i = 0; i < kSettingKeys; ++i) {
        // Bit i stands for key i. A failed key does not stop the later ones; one failure is enough
        // for a false result.
        if ((change.keysChanged >> i & 1u) != 0 && BindKeyConfig(i, change.keys[i]) != 0) saved = false;
    }
    return saved;
}

PlayerSettings WithCommandLine(PlayerSettings settings, int scale, int fullscreen, bool noPause) {
    // A scale of 0 or less and a negative fullscreen mean no choice was made. The settings come in
    // by value, so the caller's own stay as stored.
    if (scale > 0) settings.scale = scale;
    if (fullscreen >= 0) settings.fullscreen = fullscreen != 0;
    if (noPause) settings.pauseInBackground = false;
    return settings;
}
