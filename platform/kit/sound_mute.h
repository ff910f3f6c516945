// The sound's levels: the mute key's and the settings screen's mute, and the music's and the
// effects' volumes, applied at the mixer.
#pragma once

void ToggleSoundMute();
bool SoundMuted();
void SetSoundMute(bool muted);
// Percent, 0..100 each (clamped).
void SetSoundVolumes(int music, int effects);
// The mixer's volume of the music and of each effects channel for these levels, 0..MIX_MAX_VOLUME.
int MusicMixerVolume();
int EffectsMixerVolume();
// kit/sound.cpp, once the mixer is open and whenever it makes channels: the levels to the mixer.
void ApplySoundLevels();
// kit/sound.cpp, for the settings screen: the effects wait where they are (the music plays on, to
// be heard as its volume changes), and the last sound loaded plays once at the effects' volume.
void PauseEffects(bool paused);
void PlayEffectSample();
