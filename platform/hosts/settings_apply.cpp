// The settings screen's changes taken up as they are made, the same in every host.
#include "platform/hosts/settings_apply.h"
#include "platform/hosts/pad_stick.h"
#include "platform/hosts/play_keys.h"
#include "platform/kit/kit.h"
#include "platform/kit/sound_mute.h"

void ApplySettingsEffect(const SettingsScreen& screen, const ScreenEffect& effect) {
    const PlayerSettings& s = screen.change.settings;
    if (effect.applied & (kMusicBit | kEffectsBit)) SetSoundVolumes(s.musicVolume, s.effectsVolume);
    if (effect.applied & kMuteBit) SetSoundMute(s.mute);
    if (effect.sample) PlayEffectSample();
    if (effect.applied & kDeadZoneBit) SetStickDeadZone(s.deadZone);
    if (effect.applied & kPointerSpeedBit) SetPointerSpeed(s.pointerSpeed);
    if (effect.applied & kKeysBit) kit::SetPlayKeys(screen.change.keys, kSettingKeys);
}
