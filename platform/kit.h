// The game kit: window, drawing, sound, input, clock and random numbers, as the game sees them.
//
// Every operation is called from the main loop's thread only. The game never calls SDL
// directly; it calls these. Two implementations sit behind them: a real window over SDL2
// (the default) and a scripted, window-less one for tests and replays (see kit_script.h).
// Handles are positive ints; 0 and -1 are never valid, and drawing or playing an invalid
// or freed handle does nothing.
#pragma once

// --- Start-up and shutdown (ApplyStartupSettings, RunGame's shutdown) ---

// Caption of the main window; called before PlatformInit.
void SetWindowTitle(const char* text);
// Back buffer size; colour bits and refresh rate are accepted and ignored.
void SetScreenMode(int width, int height, int colourBits, int refreshRate);
// Window magnification; yScale <= 0 means the same as xScale, and a scale <= 0 then means 1.0.
void SetWindowScale(double xScale, double yScale);
// 1: a normal window with caption and close box; 0: full screen.
void ChangeWindowMode(int windowed);
// Creates the window, input, sound output and drawing surface. 0 on success, -1 on failure.
int PlatformInit();
// Images loaded afterwards treat pixels of exactly this colour as transparent.
void SetTransparentColor(int r, int g, int b);
// -2 selects the back buffer, which PresentFrame shows.
void SetDrawTarget(int target);
// A one-line reason why the last PlatformInit failed (no display, ...).
const char* PlatformError();
// Shuts the kit down; the last call of the program.
void PlatformEnd();

// --- Random numbers (battle: shake, spawning, knock-away) ---

// MT19937 with the 1998 reference seeding (sgenrand).
void SeedRandom(unsigned int seed);
// A uniform integer 0..max inclusive: floor(r * (max + 1) / 2^32) of the next 32-bit output r.
int RandomUpTo(int max);
// Outputs drawn since the last SeedRandom. The app notes it when a title scene starts, so a best
// run can say where in the sequence its game began.
long long RandomDrawCount();
// Draws and discards this many outputs: a replay of a best run catches up with its game.
void SkipRandom(long long count);

// --- Clock and input (FrameStep, the main loop, the scenes) ---

// Milliseconds from an arbitrary start, 0..2^31-1, then 0 again. The argument is ignored.
int GetMillis(int unused);
// Blocks for about this many milliseconds (the frame pacing).
void Sleep(int millis);
// The mouse buttons: 1 left, 2 right, 4 middle, summed.
int GetMouseButtons();
// The pointer in client pixels, not limited to the client area (may be negative or beyond 639/479).
void GetMousePosition(int* x, int* y);
// Moves the pointer to a client position; x is limited to 0..640 and y to 0..480.
void SetMousePosition(int x, int y);
// 1 while the key is down, else 0. Scan codes as DirectInput numbers them: 1 is Escape.
int IsKeyDown(int scanCode);
// Handles window messages. 0 normally, -1 once the window has been closed. While the window
// is inactive it waits until it is active again or closed.
int PumpMessages();
// Shows the back buffer in the window.
void PresentFrame();
// Clears the whole back buffer to black.
void ClearScreen();

// --- Images (scene loading and drawing) ---

// Loads a BMP as one image; the handle, or -1. A name not found as written is matched
// without regard to letter case within its folder.
int LoadImage(const char* fileName, int flags);
// Loads a BMP and cuts it into `count` tiles of tileWidth x tileHeight, row by row from the top
// left (tile i is column i % across of row i / across). 0 on success, -1 on failure; on failure
// every element of `handles` is set to -1.
int LoadImageTiles(const char* fileName, int count, int across, int down, int tileWidth,
                   int tileHeight, int* handles, int flags);
// Deletes every image handle.
void FreeAllImages(int unused);

// Drawing: integer pixels of the 640x480 back buffer, clipped to it. Rectangles are half-open
// (x1 <= x < x2). Every drawing is coloured by SetDrawBrightness and, in blend mode 1, drawn
// with opacity param / 255.
void DrawImage(int x, int y, int image, int transparent);
void DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent);
// Centred on (x, y), scaled, turned clockwise by `angle` radians; mirror flips left-right first.
void DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror);
// A one-pixel line; the end point is not drawn.
void DrawLine(int x1, int y1, int x2, int y2, unsigned int colour, int thickness);
// A rectangle over x1..x2-1, y1..y2-1; the corners may come in either order.
void DrawBox(int x1, int y1, int x2, int y2, unsigned int colour, int fill);
// A disc of one span per row, 2*radius+1 wide; radius 0 is one pixel, negative draws nothing.
void DrawCircle(int x, int y, int radius, unsigned int colour, int fill);
// Mode 0 opaque; mode 1 alpha blending with opacity param / 255, param clamped to 0..255.
void SetBlendMode(int mode, int param);
// Per-channel brightness, each clamped to 0..255; 255, 255, 255 leaves colours unchanged.
void SetDrawBrightness(int r, int g, int b);
// A colour value for the shape operations.
unsigned int MakeColor(int r, int g, int b);

// --- Sound (scene loading, the battle, the title) ---

// Loads a WAV with `buffers` playback buffers; the handle, or -1.
int LoadSound(const char* fileName, int buffers, int unused);
// Plays once from the start on the sound's next buffer, cutting that buffer off if it still plays.
void PlaySound(int sound, int playType, int restart);
// Replaces the current music with this MP3, looping. 0, or -1 when it cannot be loaded.
int PlayMusic(const char* fileName, int playType);
// Stops the current music, if any.
void StopMusic();
// Stops and deletes every sound and the current music.
void FreeAllSounds(int unused);
