// The player's settings the settings screen holds (sound, window, pad, pause) and the calls that
// hand them to the hosts; the keys stay in the key file.
#pragma once

struct PlayerSettings {
    int musicVolume = 100;    // percent
    int effectsVolume = 100;  // percent
    bool mute = false;
    int scale = 0;            // the window's whole scale; 0: the largest that fits the desktop
    bool fullscreen = false;
    bool pauseInBackground = true;
    int deadZone = 8000;      // the pad stick's tilt that counts as centred, of 32767
    int pointerSpeed = 100;   // percent of the keys' and pads' pointer speed
};

// Each setting's range, its step on the screen, and the bit that says it was changed there.
inline constexpr int kMostScale = 16;
inline constexpr int kMostDeadZone = 30000;
inline constexpr int kDeadZoneStep = 1000;
inline constexpr int kLeastPointerSpeed = 25;
inline constexpr int kMostPointerSpeed = 400;
inline constexpr int kPointerSpeedStep = 25;
inline constexpr int kVolumeStep = 10;

enum SettingBit : unsigned {
    kMusicBit = 1u << 0,
    kEffectsBit = 1u << 1,
    kMuteBit = 1u << 2,
    kScaleBit = 1u << 3,
    kFullscreenBit = 1u << 4,
    kPauseBit = 1u << 5,
    kDeadZoneBit = 1u << 6,
    kPointerSpeedBit = 1u << 7,
    kKeysBit = 1u << 8,  // one of the seven play keys
};

// The seven play keys as the screen shows and binds them (configuration codes, 0 unbound).
inline constexpr int kSettingKeys = 7;

// What the screen changed when it closes: the settings as they now are, the bits of those the
// player changed, and the seven play keys with the bits of the positions rebound.
struct SettingsChange {
    PlayerSettings settings;
    unsigned changed = 0;
    int keys[kSettingKeys] = {};
    unsigned keysChanged = 0;  // bit i: position i
};

// Called by the game's start, before PlatformInit: the settings this run starts with (the file's
// with the command line's over them); sound, pad and pointer take them at once. The window takes
// its scale, full screen and pause from SetDisplayChoice and SetBackgroundPause.
void UsePlayerSettings(const PlayerSettings& settings);
// The settings as they are now, after the screen's changes.
const PlayerSettings& CurrentPlayerSettings();
// Called by the game's start: where the screen's changes go when it closes (the settings file and
// the key file). Without one they last for the run.
void SetSettingsSaver(void (*save)(const SettingsChange& change));
// What the screen opens on: the settings as they are now, the mute as the M key left it, and the
// seven play keys as bound.
PlayerSettings SettingsAsTheyAre(int keys[kSettingKeys]);
// Called by the hosts when the screen closes with something changed.
void SaveSettingsChange(const SettingsChange& change);

// The seven play keys' defaults: arrows, Z, X, left Shift (the key file's codes).
inline constexpr int kDefaultPlayKeys[kSettingKeys] = {200, 205, 208, 203, 44, 45, 42};
