// The mute: the mixer's master volume for every channel and the music's volume, both kept by
// SDL_mixer across new channels, new music and reopening, so one switch silences everything.
#include "platform/kit/sound_mute.h"
#include <SDL_mixer.h>
#include "platform/kit/internal.h"

void ToggleSoundMute() {
    bool& muted = Core().sound.muted;
    muted = !muted;
    const int volume = muted ? 0 : MIX_MAX_VOLUME;
    Mix_MasterVolume(volume);
    Mix_VolumeMusic(volume);
}

bool SoundMuted() { return Core().sound.muted; }
