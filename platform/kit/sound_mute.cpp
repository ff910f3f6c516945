// The sound's levels at the mixer: the music's volume, each effects channel's volume, and the
// master volume for the mute, which SDL_mixer keeps across new channels, new music and reopening.
#include "platform/kit/sound_mute.h"
#include <SDL_mixer.h>
#include <algorithm>
#include "platform/kit/internal.h"

namespace {
int MixerVolume(int percent) { return percent * MIX_MAX_VOLUME / 100; }
}  // namespace

void ApplySoundLevels() {
    Mix_MasterVolume(Core().sound.muted ? 0 : MIX_MAX_VOLUME);
    Mix_VolumeMusic(MusicMixerVolume());
    // The channels exist only while the mixer is open; the next opening sets them.
    if (Mix_QuerySpec(nullptr, nullptr, nullptr) != 0) Mix_Volume(-1, EffectsMixerVolume());
}

void ToggleSoundMute() { SetSoundMute(!Core().sound.muted); }

void SetSoundMute(bool mute) {
    Core().sound.muted = mute;
    ApplySoundLevels();
}

bool SoundMuted() { return Core().sound.muted; }

void SetSoundVolumes(int music, int effects) {
    Core().sound.musicPercent = std::clamp(music, 0, 100);
    Core().sound.effectsPercent = std::clamp(effects, 0, 100);
    ApplySoundLevels();
}

int MusicMixerVolume() { return Core().sound.muted ? 0 : MixerVolume(Core().sound.musicPercent); }
int EffectsMixerVolume() { return MixerVolume(Core().sound.effectsPercent); }
