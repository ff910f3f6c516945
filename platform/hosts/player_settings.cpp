// The run's player settings: handed to the sound, the pads and the pointer as they change, and
// the screen's changes handed to the game's saver.
#include "platform/hosts/player_settings.h"
#include "platform/hosts/pad_stick.h"
#include "platform/hosts/play_keys.h"
#include "platform/kit/sound_mute.h"

namespace {
PlayerSettings current;
void (*saver)(const SettingsChange&) = nullptr;
}  // namespace

void UsePlayerSettings(const PlayerSettings& settings) {
    current = settings;
    SetSoundVolumes(settings.musicVolume, settings.effectsVolume);
    SetSoundMute(settings.mute);
    SetStickDeadZone(settings.deadZone);
    SetPointerSpeed(settings.pointerSpeed);
}

const PlayerSettings& CurrentPlayerSettings() { return current; }

PlayerSettings SettingsAsTheyAre(int keys[kSettingKeys]) {
    PlayerSettings now = current;
    now.mute = SoundMuted();
    for (int i = 0; i < kSettingKeys; ++i) keys[i] = BoundKeyCode(i);
    return now;
}

void SetSettingsSaver(void (*save)(const SettingsChange&)) { saver = save; }

void SaveSettingsChange(const SettingsChange& change) {
    if (saver != nullptr && (change.changed != 0 || change.keysChanged != 0)) saver(change);
}
