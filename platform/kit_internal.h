// What the kit's own files share: which kit runs, the renderer both kits draw with, and the
// hooks between the window parts and the scripted parts. Never included by the game.
#pragma once
#include <SDL.h>
#include <string>
#include <vector>
#include "platform/kit_script.h"

// Which kit runs and what the drawing goes to.
struct KitCore {
    bool scripted = false;             // UseScriptedKit chose the window-less kit
    bool scriptedInput = false;        // mouse, Escape and closing come from the Script* calls
    ScriptedKitOptions options;        // its options
    bool running = false;              // between a successful PlatformInit and PlatformEnd
    SDL_Renderer* renderer = nullptr;  // the window's, the headless surface's, or none
    SDL_Surface* headless = nullptr;   // the scripted kit's surface, which its renderer draws into
    int width = 640, height = 480;     // the back buffer
};
KitCore& Core();
// The reason PlatformError gives for a failed start.
void SetPlatformError(const std::string& reason);
// The pointer read from the desktop (the X server, or Windows), in window pixels and not clamped
// to the window; false where the window is neither (dummy, Wayland) or the pointer cannot be read.
bool QueryDesktopPointer(SDL_Window* window, int* x, int* y);

// The file as written if it exists, else the one in its folder whose name matches without regard
// to letter case, else the name as written (which then fails to load).
std::string ResolveFileName(const char* fileName);

// kit_draw.cpp: back to opaque, full brightness and the game's transparent colour.
void ResetDrawSettings();
// The colour key images take when they are loaded.
void ImageColorKey(Uint8* r, Uint8* g, Uint8* b);

// kit_surface_draw.cpp: kit_draw.cpp's drawing straight into the software renderer's surface.
// The Direct calls return false when the drawing must go through SDL instead (not SDL's software
// renderer, a scaled window or other surface format, no pixels kept for the image, or
// STONESTOMP_SDL_DRAWING=1); true when it is done, drawing nothing if nothing lies on screen.
// The brightness (per channel) and blend opacity a picture is drawn with; 255s copy it as it is.
struct DrawTint {
    Uint8 red, green, blue, opacity;
};
// Called by ResetDrawSettings: reads STONESTOMP_SDL_DRAWING and forgets the renderer checked.
void ResetSurfaceDrawing();
// Called by FillShape for blended shapes only: the rectangles, already clipped to the back
// buffer, blended with the shaded colour at opacity 0-255.
bool FillDirect(const std::vector<SDL_Rect>& rects, Uint8 red, Uint8 green, Uint8 blue, Uint32 opacity);
// Called by DrawImage (w 0: natural size) and DrawImageStretched: the image at (x, y), w x h.
bool ImageDirect(int image, long long x, long long y, long long w, long long h, DrawTint tint);
// Called by DrawImageRotated: the turn's cosine and sine, exact for whole quarter turns.
void TurnCosSin(double angle, double* cosine, double* sine);
// Called by DrawImageRotated with TurnCosSin's cosine and sine: the image mirrored (if asked),
// turned and scaled about its centre at (x, y). A turn too large to draw counts as done.
bool RotatedDirect(int image, int x, int y, double scale, double cosine, double sine, bool mirror,
                   DrawTint tint);
// Called by DrawImageRotated before turning through SDL: a copy this large is skipped.
bool TurnedTooLarge(const SDL_Rect& source, double scale);

// kit_images.cpp / kit_sound.cpp: start numbering handles afresh for a new run.
void ResetImageHandles();
void ResetSoundHandles();
// Where an image handle's pixels are; false for an invalid handle. texture is null when the
// kit draws no pixels (scripted kit without drawPixels).
bool FindImage(int image, SDL_Texture** texture, SDL_Rect* source);
// The same handle's pixels as its texture holds them (ARGB, the keyed ones with alpha 0), for
// drawing straight into the renderer's surface; pitch in pixels. False when none are kept.
bool FindImagePixels(int image, const Uint32** pixels, int* pitch, SDL_Rect* source);
int LiveImageCount();
int LiveSoundCount();
// The file name of the music playing, "" when none (both kits).
const std::string& CurrentMusicName();
// kit_sound.cpp: the window kit's mixer, opened and closed by PlatformInit / PlatformEnd.
bool OpenAudio();
void CloseAudio();

// kit_script.cpp: the scripted kit's side of the operations.
int StartScriptedKit();
void StopScriptedKit();
int ScriptedMillis();
void ScriptedSleep(int millis);
int ScriptedButtons();
void ScriptedMousePosition(int* x, int* y);
void ScriptedMoveMouse(int x, int y);
int ScriptedEscape();
bool ScriptedClosed();
void ScriptedClear();
bool RecordingDrawCalls();
void RecordDrawCall(const DrawCall& call);
void RecordSound(const std::string& fileName);
