// Choosing the kit's host, and control of the scripted host: no window, a virtual clock, a
// scripted mouse and Escape key, a record of the sounds, music and draw calls, and the back
// buffer's pixels to read.
//
// Tests and the replay tool call UseScriptedKit before PlatformInit (normally before RunGame);
// from then on the kit's clock, input, messages and presenting come from the scripted host
// instead of a window, while drawing, pictures and sounds stay the same code (platform/hosts/host.h).
// UseWindowKit goes back to the real window for the next PlatformInit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/kit/draw_call.h"

namespace kit {

struct ScriptedKitOptions {
    bool drawPixels = true;      // draw into a 640x480 headless surface (pixels can be read)
    bool recordDrawCalls = false;  // keep a record of this pass's draw calls (see ScriptDrawCalls)
    // Off: no file is opened, for a check of a run in a sandbox. Pictures are loaded as the sizes
    // their loaders give (the picture table's), sounds and music as if found, and Data/ is absent.
    // Needs drawPixels off. On again with the next host chosen.
    bool gameFiles = true;
};

void UseScriptedKit(const ScriptedKitOptions& options = {});
void UseWindowKit();
// A real window with its sound and pace, but the mouse and Escape come from the Script* calls
// below and the real pointer is left alone: for watching a recorded game.
void UseWindowKitWithScriptedInput();
bool IsScriptedKit();

// Input for the passes that follow; stays until changed.
void ScriptSetMouse(int x, int y);  // GetMousePosition returns this until SetMousePosition moves it
void ScriptSetButtons(int mask);    // 1 left, 2 right, 4 middle
void ScriptSetEscape(bool down);
void ScriptCloseWindow();           // PumpMessages returns -1 from now on

// The virtual clock: starts at 0; only Sleep and ScriptAdvanceClock move it (it wraps at 2^31).
int ScriptClock();
void ScriptSetClock(int millis);
void ScriptAdvanceClock(int millis);
// Total of all Sleep calls since UseScriptedKit.
long long ScriptTotalSleep();

// Sounds started by PlaySound since the last call, as file names in call order.
std::vector<std::string> ScriptTakeSounds();
// The file name of the music playing, or "" when none.
std::string ScriptCurrentMusic();
// Live counts, to check that frees really free.
int ScriptLiveImages();
int ScriptLiveSounds();

// The draw calls since the last StartPass (when recordDrawCalls is on).
const std::vector<DrawCall>& ScriptDrawCalls();

// The back buffer as drawn so far (0xAARRGGBB), whichever host runs; after PlatformEnd the last
// run's picture. 0 outside it or without drawPixels.
std::uint32_t ScriptPixel(int x, int y);
// Copies the back buffer as drawn so far: 640*480 ARGB words, row by row.
std::vector<std::uint32_t> ScriptBackBuffer();
// Writes the back buffer as a 24-bit BMP; false when it could not be written.
bool ScriptSaveBackBuffer(const char* path);
// The size of an image handle; false for an invalid handle.
bool ScriptImageSize(int image, int* width, int* height);

}  // namespace kit
