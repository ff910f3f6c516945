// Sound handles and music: SDL2_mixer chunks on channels of their own when a host opened the
// mixer; without it (the scripted host) the files are still checked and named, and nothing plays.
#include <SDL_mixer.h>
#include <vector>
#include "platform/kit/kit.h"
#include "platform/kit/internal.h"

namespace {

// A loaded sound: a chunk with `buffers` mixer channels of its own, played in turn.
struct SoundRecord {
    Mix_Chunk* chunk;  // null without a mixer
    std::string fileName;
    int firstChannel;
    int buffers;
    int next;
};

constexpr int kMostBuffers = 16;

std::vector<SoundRecord> sounds;  // handle firstHandle + i is sounds[i]
int firstHandle = 1;
int channelsUsed = 0;             // channels handed to the sounds loaded since the last FreeAllSounds
bool audioOpen = false;
Mix_Music* music = nullptr;
std::string musicName;

SoundRecord* FindSound(int sound) {
    if (sound < firstHandle || sound - firstHandle >= static_cast<int>(sounds.size())) return nullptr;
    return &sounds[static_cast<std::size_t>(sound - firstHandle)];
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
    audioOpen = TryOpenAudio();
    if (!audioOpen) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        audioOpen = TryOpenAudio();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    channelsUsed = 0;
    return audioOpen;
}

// Called by the window host's stop, after PlatformEnd freed the sounds.
// Called by the window host while the game waits in the background: every channel and the
// music stop where they are and go on from there.
void PauseAudio(bool paused) {
    if (!audioOpen) return;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

void CloseAudio() {
    if (audioOpen) Mix_CloseAudio();
    audioOpen = false;
    Mix_Quit();
}

// Called by PlatformInit, after the previous run freed its sounds.
void ResetSoundHandles() {
    kit::FreeAllSounds();
    firstHandle = 1;
}

int LiveSoundCount() { return static_cast<int>(sounds.size()); }
const std::string& CurrentMusicName() { return musicName; }

// Called by the scene loaders for each sound effect, always with 3 buffers.
int kit::LoadSound(const char* fileName, int buffers) {
    if (!Core().running || fileName == nullptr) return -1;
    buffers = buffers < 1 ? 1 : (buffers > kMostBuffers ? kMostBuffers : buffers);
    const std::string path = Core().gameFiles ? ResolveFileName(fileName) : std::string();
    SoundRecord record{nullptr, fileName, 0, buffers, 0};
    if (!Core().gameFiles) {
        // Named as if found; nothing plays without a mixer.
    } else if (!audioOpen) {
        // No mixer, but only a real WAV gives a handle, as with one.
        SDL_AudioSpec format;
        Uint8* samples = nullptr;
        Uint32 length = 0;
        if (SDL_LoadWAV_RW(OpenGameFile(path), 1, &format, &samples, &length) == nullptr) return -1;
        SDL_FreeWAV(samples);
    } else {
        record.chunk = Mix_LoadWAV_RW(OpenGameFile(path), 1);
        if (record.chunk == nullptr) return -1;
        record.firstChannel = channelsUsed;
        channelsUsed += buffers;
        if (Mix_AllocateChannels(-1) < channelsUsed) Mix_AllocateChannels(channelsUsed);
    }
    sounds.push_back(record);
    return firstHandle + static_cast<int>(sounds.size()) - 1;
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
    if (!audioOpen) {
        if (Core().gameFiles && !FileExists(path)) return -1;
        musicName = fileName;
        return 0;
    }
    music = Mix_LoadMUS_RW(OpenGameFile(path), 1);
    if (music == nullptr) return -1;
    if (Mix_PlayMusic(music, playType == PlayType::Loop ? -1 : 1) != 0) {
        Mix_FreeMusic(music);
        music = nullptr;
        return -1;
    }
    musicName = fileName;
    return 0;
}

// Called by the title's leaving animation and the battle's game over and fade-out.
void kit::StopMusic() {
    if (music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        music = nullptr;
    }
    musicName.clear();
}

// Called by the main loop at every scene switch and at shutdown. Channels stop before their
// chunks are freed; the next sounds get channels from 0 again.
void kit::FreeAllSounds() {
    if (audioOpen) Mix_HaltChannel(-1);
    for (SoundRecord& record : sounds) {
        if (record.chunk != nullptr) Mix_FreeChunk(record.chunk);
    }
    firstHandle += static_cast<int>(sounds.size());
    sounds.clear();
    channelsUsed = 0;
    kit::StopMusic();
}
