// What the kit's own files share: the chosen host, the back buffer every host draws into, the
// pass's input snapshot and the records tests read. Never included by the game.
#pragma once
#include <SDL.h>
#include <cstdint>
#include <string>
#include <vector>
#include "platform/hosts/host.h"
#include "platform/hosts/picture_scale.h"
#include "platform/hosts/scripted.h"
#include "platform/kit/kit.h"

// The back buffer's size: the game's one screen size, whichever host shows it.
constexpr int kBackBufferWidth = kit::kScreenWidth;
constexpr int kBackBufferHeight = kit::kScreenHeight;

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
};
KitCore& Core();
// The reason PlatformError gives for a failed start.
void SetPlatformError(const std::string& reason);

// kit/frame.cpp: the pointer held to the screen, for SetMousePosition with the far edges (640,
// 480) included, for the play keys without them, so that keys keep it on a pixel of the picture.
void HoldPointer(int& x, int& y, bool farEdges);

// kit/back_buffer.cpp, called by PlatformInit and PlatformEnd: the back buffer and its renderer.
// CreateBackBuffer makes none when drawPixels is off, and gives false (with the reason set) when
// it cannot be made.
bool CreateBackBuffer();
void DestroyBackBuffer();
// The back buffer's pixels with everything queued drawn, or the last run's after PlatformEnd;
// null when there are none (hosts/scripted_pictures.cpp reads them).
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
// The brightness (per channel) and blend opacity a picture is drawn with; 255s copy it as it is.
struct DrawTint {
    Uint8 red, green, blue, opacity;
};
// kit/tinted_copy.cpp, called by the copies of kit/surface_draw.cpp for a tint other than all
// 255s: count pixels of a picture's row laid over out as SDL's modulating blend lays them. Each
// channel c of an opaque pixel becomes (c m / 255) a / 255 + d (255 - a) / 255 (m the tint's
// brightness, a its opacity, d the pixel under it, every division truncating), alpha becomes
// a + d (255 - a) / 255; keyed pixels (alpha 0) leave out as it is.
void TintRow(Uint32* out, const Uint32* in, int count, DrawTint tint);
// Called by ResetDrawSettings: reads STONESTOMP_SDL_DRAWING and forgets the renderer checked
// and the blended fills waiting.
void ResetSurfaceDrawing();
// Called by the blended fills: the back buffer's pixels (pitch in pixels) with SDL's queue drawn
// but the fills waiting still waiting; false when the drawing must go through SDL.
bool DirectCanvas(Uint32** pixels, int* pitch);
// kit/blend_fill.cpp. Called by FillShape for blended shapes only: the rectangles, already
// clipped to the back buffer, blended with the shaded colour at opacity 0-255. They wait, with
// the blended fills drawn just before them, until FlushBlendedFills.
bool FillDirect(const std::vector<SDL_Rect>& rects, Uint8 red, Uint8 green, Uint8 blue, Uint32 opacity);
// Draws the waiting fills. Called before anything else draws into the back buffer or reads it:
// the direct drawings, every SDL drawing call in kit/draw.cpp, BackBufferPixels and PresentFrame.
void FlushBlendedFills();
// Called by ResetSurfaceDrawing: the waiting fills are forgotten undrawn (and room for them made
// at the first start).
void DropBlendedFills();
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

// A draw call as the pass memo compares and draws it again: the recorded call, with a tiled
// grid's steps and counts and a box's fill.
struct PassCall {
    kit::DrawCall call{};
    bool tiled = false;
    int stepX = 0, stepY = 0, columns = 0, rows = 0;
    int fill = 0;
};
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
// kit/pass_memo.cpp: the unchanged front of a pass copied back rather than drawn.
// Called by StartPass as a pass begins, with a renderer: the clear is left to the pass's
// first call (or to the kept picture), so until then the back buffer holds what was presented.
void PassMemoStartPass();
// Called by every draw call; true when its pixels are already accounted for.
bool PassMemoSkips(const PassCall& call);
// Called before the back buffer's pixels are read or shown: whatever was skipped is there.
void PassMemoSettle();
// Called by PresentFrame once the host has the picture.
void PassMemoPresented();
// For the window's present (and valid from the pass's last call on): where each back buffer row
// may differ from the picture presented last, columns [begin, end) (none when end <= begin); null
// when anything may (the first present, or a pass that cannot be held against the last one).
const RowSpan* RowsChangedSincePresent();
// For the window's F12 and pause: the picture presented last, while the back buffer still holds
// it (from the present to the next pass's first call); null otherwise. Pitch in pixels.
const Uint32* PresentedPicture(int* pitch);
// Called when pictures are freed and at every PlatformInit: nothing remembered still holds.
void ForgetPassMemo();
// Called by DestroyBackBuffer: the kept picture's memory goes with the back buffer.
void ReleasePassMemo();
// For tests: the memo on (the default) or off, and how many calls the kept picture stands for.
void UsePassMemo(bool on);
int PassMemoKeptCalls();

// kit/images.cpp / kit/sound.cpp: start numbering handles afresh for a new run.
void ResetImageHandles();
void ResetSoundHandles();
// Where an image handle's pixels are; false for an invalid handle. texture is null when the
// kit draws no pixels (drawPixels off).
bool FindImage(int image, SDL_Texture** texture, SDL_Rect* source);
// The same handle's pixels as its texture holds them (ARGB, the keyed ones with alpha 0), for
// drawing straight into the renderer's surface; pitch in pixels. False when none are kept.
bool FindImagePixels(int image, const Uint32** pixels, int* pitch, SDL_Rect* source);
// A loaded picture's opaque pixels, row by row: the runs [begin, end) of columns (of the whole
// picture, not of a tile) of row y are spans[rowFirst[y]] up to spans[rowFirst[y + 1]].
struct OpaqueSpan {
    int begin, end;
};
struct OpaqueRuns {
    std::vector<int> rowFirst;
    std::vector<OpaqueSpan> spans;
};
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
// kit/sound.cpp: the mixer, opened and closed by the window host's start and stop. Without it
// sounds and music are still checked and named, but nothing plays.
bool OpenAudio();
void CloseAudio();
// Pauses every sound and the music where they are (true), or lets them go on (false).
void PauseAudio(bool paused);
