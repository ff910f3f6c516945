// What the kit's own files share: the kit's one core record (the chosen host, the back buffer every
// host draws into, the pass, the pictures, sounds and random numbers, the records tests read) and
// the functions its files call in each other. Never included by the game.
#pragma once
#include <SDL.h>
#include <SDL_mixer.h>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>
#include "platform/kit/blend_arithmetic.h"
#include "platform/kit/draw_call.h"
#include "platform/kit/host_table.h"
#include "platform/kit/kit.h"
#include "platform/kit/pass.h"

// The blend, brightness and colour key the next drawings take (kit/draw.cpp), with room for a
// shape's rectangles, a line's points and a disc's rows, kept from call to call.
struct DrawSettings {
    int blendMode = 0;
    int blendParam = 0;
    int red = 255, green = 255, blue = 255;
    Uint8 keyRed = 128, keyGreen = 128, keyBlue = 255;
    std::vector<SDL_Rect> rects;
    std::vector<SDL_Point> points;
    std::vector<long long> halfWidths;
};

// A loaded picture's opaque pixels, row by row: the runs [begin, end) of columns (of the whole
// picture, not of a tile) of row y are spans[rowFirst[y]] up to spans[rowFirst[y + 1]].
struct OpaqueSpan {
    int begin, end;
};
struct OpaqueRuns {
    std::vector<int> rowFirst;
    std::vector<OpaqueSpan> spans;
};

// The drawing straight into the back buffer (kit/surface_draw.cpp): whether it is on, the
// renderer last checked, and room kept from call to call.
struct DirectDrawingRoom {
    bool on = true;                           // STONESTOMP_SDL_DRAWING=1 turns it off
    SDL_Renderer* checkedRenderer = nullptr;  // the renderer last found to be (or not be) SDL's software one
    bool checkedIsSoftware = false;
    std::vector<int> columns;       // a scaled copy's column map
    std::vector<Uint32> row;        // a scaled source row, gathered once for every row it covers
    std::vector<OpaqueSpan> spans;  // the gathered row's opaque spans, in screen columns from the left
    std::vector<Uint32> tile;       // a tiled grid's rows, each tile row repeated across
    std::vector<double> turn;       // per column of the back buffer: its centre's offset times cos and sin
};

// Image handles (kit/images.cpp). One loaded file: its pixels are kept as
// SDL_CreateTextureFromSurface would store a keyed surface in an ARGB8888 texture, the colour key
// turned into alpha 0 and every other pixel opaque. The kit's drawing copies most pictures
// straight from here into the software renderer's surface, so many pictures (the manual pages)
// never need a texture at all.
struct Picture {
    int width = 0;
    int height = 0;
    std::unique_ptr<Uint32[]> argb;  // null when the kit draws no pixels
    OpaqueRuns runs;                 // found once, with argb
    SDL_Texture* texture = nullptr;  // made on first need
};
// A handle's pixels: a part of one of the loaded pictures (tiles of a strip share theirs).
struct ImageRecord {
    int picture;
    SDL_Rect source;
};
struct ImageTable {
    std::vector<Picture> pictures;
    std::vector<ImageRecord> images;  // handle firstHandle + i is images[i]
    int firstHandle = 1;
};

// Sound handles and music (kit/sound.cpp). A loaded sound: a chunk with `buffers` mixer channels
// of its own, played in turn.
struct SoundRecord {
    Mix_Chunk* chunk;  // null without a mixer
    std::string fileName;
    int firstChannel;
    int buffers;
    int next;
};
struct SoundTable {
    std::vector<SoundRecord> sounds;  // handle firstHandle + i is sounds[i]
    int firstHandle = 1;
    int channelsUsed = 0;  // channels handed to the sounds loaded since the last FreeAllSounds
    bool audioOpen = false;
    Mix_Music* music = nullptr;
    std::string musicName;
    // kit/sound_mute.cpp: the mute and the settings' volumes, percent.
    bool muted = false;
    int musicPercent = 100;
    int effectsPercent = 100;
};

// The random generator (kit/random.cpp): MT19937's words, the next one to give (past the end
// and unseeded: the first draw seeds with 0) and the outputs since the last seeding.
inline constexpr int kRandomWords = 624;
struct RandomState {
    std::uint32_t words[kRandomWords];
    int next = kRandomWords + 1;
    long long drawn = 0;
};

// Everything the kit holds, in one record reached through Core().
struct KitCore {
    const Host* host = kShownHost;     // chosen by UseWindowKit / UseScriptedKit / ...WithScriptedInput
    bool drawPixels = true;            // a back buffer is drawn (off: drawing is only recorded, for fast replays)
    bool gameFiles = true;             // pictures and sounds are read from their files (ScriptedKitOptions)
    // Where a run keeps its draw calls since the last StartPass and the sounds it started, for
    // tests and the replay tool (hosts/scripted_records.cpp); none in the shipped game.
    std::vector<kit::DrawCall>* drawCalls = nullptr;
    std::vector<std::string>* soundsPlayed = nullptr;
    bool running = false;              // between a successful PlatformInit and PlatformEnd
    WindowSettings window;             // what the game asked for before PlatformInit
    InputSnapshot input;               // the pass's input
    SDL_Surface* backBuffer = nullptr; // kBackBufferWidth x kBackBufferHeight ARGB8888, or none
    SDL_Renderer* renderer = nullptr;  // SDL's software renderer over the back buffer, or none
    DrawSettings draw;                 // the blend, brightness and colour key of the next drawings
    DirectDrawingRoom direct;          // the direct drawing's switch and room
    Pass pass;                         // what the pass being drawn knows (kit/pass.h)
    ImageTable images;
    SoundTable sound;
    RandomState random;
    std::string platformError;         // the reason PlatformError gives for a failed start
    std::string assetFolder;           // where picture and sound names are read under (kit/asset_folder.cpp)
    std::vector<std::uint32_t> lastFrame;  // the picture as PlatformEnd left it, for tests that look afterwards
};
inline KitCore& Core() {
    static KitCore core;
    return core;
}

// kit/back_buffer.cpp, called by PlatformInit and PlatformEnd: the back buffer and its renderer.
// CreateBackBuffer makes none when drawPixels is off, and gives false (with the reason set) when
// it cannot be made.
bool CreateBackBuffer();
void DestroyBackBuffer();
// The back buffer's pixels, pitch in pixels.
struct Canvas {
    Uint32* pixels = nullptr;
    int pitch = 0;
};
// The one way to the back buffer's pixels, to read or to write them: whatever waits (the fills
// held back, SDL's queue) is drawn first. False when there are none.
bool BackBufferCanvas(Canvas& canvas);
// SDL's renderer over the back buffer, for drawing through SDL: the fills held back are drawn
// first. Null when there is none.
SDL_Renderer* BackBufferRenderer();
// For the held-back fills alone (kit/blend_fill.cpp): the pixels with SDL's queue drawn and the
// fills still waiting; false when they cannot be drawn directly.
bool CanvasUnderHeldFills(Canvas& canvas);
// The back buffer's pixels with the pass settled, or the last run's after PlatformEnd; null when
// there are none (hosts/scripted_pictures.cpp reads them).
const std::uint32_t* BackBufferPixels();

// The file as written if it exists, else the one in its folder whose name matches without regard
// to letter case, else the name as written (which then fails to load).
std::string ResolveFileName(const char* fileName);
// A resolved picture or sound file opened for reading; null when it is missing or not a regular
// file (a FIFO, a device, a folder). Closing the stream closes the file.
SDL_RWops* OpenGameFile(const std::string& path);

// kit/images.cpp: the largest picture the kit loads, far beyond the game's own (a few hundred
// pixels a side) and small enough that no header makes it allocate more than 64 MB of pixels.
inline constexpr std::int64_t kMostPictureSide = 8192;
inline constexpr std::int64_t kMostPicturePixels = std::int64_t{1} << 24;
// False when the BMP's header declares a picture larger than that; leaves the file at its start.
bool PictureSizeAllowed(SDL_RWops* file);

// kit/draw.cpp: back to opaque, full brightness and the game's transparent colour.
void ResetDrawSettings();
// The colour key images take when they are loaded.
void ImageColorKey(Uint8* r, Uint8* g, Uint8* b);

// kit/surface_draw.cpp: kit/draw.cpp's drawing straight into the back buffer. The Direct calls
// return false when the drawing must go through SDL instead (no back buffer, no pixels kept for
// the image, or STONESTOMP_SDL_DRAWING=1); true when it is done, drawing nothing if nothing lies
// on screen.
// Called by ResetDrawSettings: reads STONESTOMP_SDL_DRAWING and forgets the renderer checked
// and the blended fills waiting.
void ResetSurfaceDrawing();
// Called by the back buffer's accessors and the blended fills: false when the drawing must go
// through SDL (STONESTOMP_SDL_DRAWING=1, or a renderer or surface unlike the one the direct
// drawing's arithmetic copies).
bool DirectDrawing();
// Called by DrawImage (w 0: natural size) and DrawImageStretched: the image at (x, y), w x h.
bool ImageDirect(int image, long long x, long long y, long long w, long long h, DrawTint tint);
// Called by DrawImageTiled: the grid drawn at once when the image is opaque throughout, stepped
// by its own size and drawn as it is; false when it must be drawn tile by tile.
bool TiledDirect(int image, long long x, long long y, int stepX, int stepY, int columns, int rows, DrawTint tint);
// Called by DrawImageRotated: the turn's cosine and sine, exact for whole quarter turns.
void TurnCosSin(double angle, double* cosine, double* sine);
// Called by DrawImageRotated with TurnCosSin's cosine and sine: the image mirrored (if asked),
// turned and scaled about its centre at (x, y). A turn too large to draw counts as done.
bool RotatedDirect(int image, int x, int y, double scale, double cosine, double sine, bool mirror,
                   DrawTint tint);
// Called by DrawImageRotated before turning through SDL: a copy this large is skipped.
bool TurnedTooLarge(const SDL_Rect& source, double scale);

// kit/draw.cpp: draws the call with the blend and brightness it holds, recording nothing.
void PaintPassCall(const PassCall& call);
// The part of the back buffer a call may change, [left, right) x [top, bottom); the whole of it
// when it cannot tell.
struct CallReach {
    int left, top, right, bottom;
};
CallReach CallReachOf(const PassCall& call);
// True when the call sets every pixel of the back buffer whatever was there: a grid of opaque
// tiles over the whole screen, drawn opaque as they are.
bool CallCoversScreen(const PassCall& call);
// kit/images.cpp / kit/sound.cpp: start numbering handles afresh for a new run.
void ResetImageHandles();
void ResetSoundHandles();
// Where an image handle's pixels are; false for an invalid handle. texture is null when the
// kit draws no pixels (drawPixels off).
bool FindImage(int image, SDL_Texture** texture, SDL_Rect* source);
// The same handle's pixels as its texture holds them (ARGB, the keyed ones with alpha 0), for
// drawing straight into the renderer's surface; pitch in pixels. False when none are kept.
bool FindImagePixels(int image, const Uint32** pixels, int* pitch, SDL_Rect* source);
// Finds the runs of a width x height ARGB picture (keyed pixels have alpha 0).
void FindOpaqueRuns(const Uint32* argb, int width, int height, OpaqueRuns& runs);
// True when every pixel of the part of the picture is opaque: each of its rows lies within one run.
bool OpaqueThroughout(const OpaqueRuns& runs, const SDL_Rect& part);
// The runs of the picture an image handle's pixels are in; null when no pixels are kept.
const OpaqueRuns* FindImageRuns(int image);
int LiveImageCount();
int LiveSoundCount();
// The file name of the music playing, "" when none.
const std::string& CurrentMusicName();
