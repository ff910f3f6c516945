// Sound handles and music: SDL2_mixer chunks on channels of their own when a host opened the
// mixer; without it (the scripted host) the files are still checked and named, and nothing plays.
#include <SDL_mixer.h>
#include <vector>
#include "platform/kit/kit.h"
#include "platform/kit/internal.h"
#include "platform/kit/sound_mute.h"

namespace {

constexpr int kMostBuffers = 16;

SoundTable& Sounds() { return Core().sound; }


SoundRecord* FindSound(int sound) {
    if (sound < Sounds().firstHandle || sound - Sounds().firstHandle >= static_cast<int>(Sounds().sounds.size())) return nullptr;
    return &Sounds().sounds[static_cast<std::size_t>(sound - Sounds().firstHandle)];
}

bool TryOpenAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

bool FileExists(const std::string& path) {
    SDL_RWops* file = OpenGameFile(path);
    if (file == nullptr) return false;
    SDL_RWclose(file);
    return true;
}

}  // namespace

// Called by the window host's start. A machine without a sound device still gets the
// game: the mixer then runs on SDL's silent "dummy" output.
bool OpenAudio() {
    Mix_Init(MIX_INIT_MP3);
    Sounds().audioOpen = TryOpenAudio();
    if (!Sounds().audioOpen) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        Sounds().audioOpen = TryOpenAudio();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    Sounds().channelsUsed = 0;
    if (Sounds().audioOpen) ApplySoundLevels();
    return Sounds().audioOpen;
}

// Called by the window host while the game waits in the background: every channel and the
// music stop where they are and go on from there.
void PauseAudio(bool paused) {
    if (!Sounds().audioOpen) return;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

// Called by the window host's stop, after PlatformEnd freed the sounds.
void CloseAudio() {
    if (Sounds().audioOpen) Mix_CloseAudio();
    Sounds().audioOpen = false;
    Mix_Quit();
}

// Called by PlatformInit, after the previous run freed its sounds.
void ResetSoundHandles() {
    kit::FreeAllSounds();
    Sounds().firstHandle = 1;
}

int LiveSoundCount() { return static_cast<int>(Sounds().sounds.size()); }
const std::string& CurrentMusicName() { return Sounds().musicName; }

// Called by the scene loaders for each sound effect, always with 3 buffers.
int kit::LoadSound(const char* fileName, int buffers) {
    if (!Core().running || fileName == nullptr) return -1;
    buffers = buffers < 1 ? 1 : (buffers > kMostBuffers ? kMostBuffers : buffers);
    const std::string path = Core().gameFiles ? ResolveFileName(fileName) : std::string();
    SoundRecord record{nullptr, fileName, 0, buffers, 0};
    if (!Core().gameFiles) {
        // Named as if found; nothing plays without a mixer.
    } else if (!Sounds().audioOpen) {
        // No mixer, but only a real WAV gives a handle, as with one.
        SDL_AudioSpec format;
        Uint8* samples = nullptr;
        Uint32 length = 0;
        if (SDL_LoadWAV_RW(OpenGameFile(path), 1, &format, &samples, &length) == nullptr) return -1;
        SDL_FreeWAV(samples);
    } else {
        record.chunk = Mix_LoadWAV_RW(OpenGameFile(path), 1);
        if (record.chunk == nullptr) return -1;
        record.firstChannel = Sounds().channelsUsed;
        Sounds().channelsUsed += buffers;
        if (Mix_AllocateChannels(-1) < Sounds().channelsUsed) {
            Mix_AllocateChannels(Sounds().channelsUsed);
            ApplySoundLevels();  // new channels start at full volume
        }
    }
    Sounds().sounds.push_back(record);
    return Sounds().firstHandle + static_cast<int>(Sounds().sounds.size()) - 1;
}

// Called by the scenes for effects, always with Once. The sound's next channel is cut off if it
// still plays.
void kit::PlaySound(int sound, PlayType playType) {
    SoundRecord* record = FindSound(sound);
    if (record == nullptr) return;
    if (Core().soundsPlayed != nullptr) Core().soundsPlayed->push_back(record->fileName);
    if (record->chunk == nullptr) return;
    const int channel = record->firstChannel + record->next;
    record->next = (record->next + 1) % record->buffers;
    Mix_PlayChannel(channel, record->chunk, playType == PlayType::Loop ? -1 : 0);
}

// Called by the title and the battle phases when their music starts, always with Loop.
// Whatever played before stops, also when the new file cannot be loaded.
int kit::PlayMusic(const char* fileName, PlayType playType) {
    kit::StopMusic();
    if (!Core().running || fileName == nullptr) return -1;
    const std::string path = Core().gameFiles ? ResolveFileName(fileName) : std::string();
    if (!Sounds().audioOpen) {
        if (Core().gameFiles && !FileExists(path)) return -1;
        Sounds().musicName = fileName;
        return 0;
    }
    Sounds().music = Mix_LoadMUS_RW(OpenGameFile(path), 1);
    if (Sounds().music == nullptr) return -1;
    if (Mix_PlayMusic(Sounds().music, playType == PlayType::Loop ? -1 : 1) != 0) {
        Mix_FreeMusic(Sounds().music);
        Sounds().music = nullptr;
        return -1;
    }
    Sounds().musicName = fileName;
    return 0;
}

// Called by the title's leaving animation and the battle's game over and fade-out.
void kit::StopMusic() {
    if (Sounds().music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(Sounds().music);
        Sounds().music = nullptr;
    }
    Sounds().musicName.clear();
}

// Called by the main loop at every scene switch and at shutdown. Channels stop before their
// chunks are freed; the next sounds get channels from 0 again.
void kit::FreeAllSounds() {
    if (Sounds().audioOpen) Mix_HaltChannel(-1);
    for (SoundRecord& record : Sounds().sounds) {
        if (record.chunk != nullptr) Mix_FreeChunk(record.chunk);
    }
    Sounds().firstHandle += static_cast<int>(Sounds().sounds.size());
    Sounds().sounds.clear();
    Sounds().channelsUsed = 0;
    kit::StopMusic();
}

// Called by the settings screen when the effects volume changes, so the player hears it: the last
// sound loaded, on a channel past the sounds' own, which the screen's pause of the game leaves free.
void PlayEffectSample() {
    const SoundTable& table = Sounds();
    if (!table.audioOpen || table.sounds.empty() || table.sounds.back().chunk == nullptr) return;
    const int channel = table.channelsUsed;
    if (Mix_AllocateChannels(-1) <= channel) {
        Mix_AllocateChannels(channel + 1);
        ApplySoundLevels();
    }
    Mix_PlayChannel(channel, table.sounds.back().chunk, 0);
}

void PauseEffects(bool paused) {
    if (!Sounds().audioOpen) return;
    if (paused) Mix_Pause(-1);
    else Mix_Resume(-1);
}
