// The game kit: window, drawing, sound, input, clock and random numbers, as the game sees them.
//
// Every operation is called from the main loop's thread only. The game never calls SDL
// directly; it calls these. The drawing, pictures and sounds are one set of code: the game
// draws into one 640x480 back buffer, pixel for pixel the same wherever it is shown. What differs
// between running in a desktop window (the default) and running scripted for tests and replays
// (hosts/scripted.h) is a host of its own (platform/hosts/host.h): the clock and sleep, the input, the
// presenting of the finished back buffer and the window messages.
// The input is read once per pass (SnapshotInput); every read of the pointer, the buttons and
// Escape in that pass gives that snapshot.
// Handles are positive ints; 0 and -1 are never valid, and drawing or playing an invalid
// or freed handle does nothing.
#pragma once

namespace kit {

// The game's one picture size: the back buffer, and the field the pointer is held in.
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// --- Start-up and shutdown (ApplyStartupSettings, RunGame's shutdown) ---

// Caption of the main window; called before PlatformInit.
void SetWindowTitle(const char* text);
// Window magnification, the same in both directions; a scale <= 0 means 1.0. The window scales
// the finished picture; the drawing never changes.
void SetWindowScale(double scale);
// How the game asks to be shown.
enum class WindowMode : int { FullScreen = 0, Windowed = 1 };
// Windowed: a normal window with caption and close box.
void ChangeWindowMode(WindowMode mode);
// The player's choice of full screen from the command line.
enum class ScreenChoice : int { AsGameAsks = -1, Window = 0, FullScreen = 1 };
// The player's choice from the command line, before PlatformInit: the window's whole scale
// (0: the largest that fits the desktop) and full screen, a window or as the game asks.
void SetDisplayChoice(int scale, ScreenChoice screen);
// Before PlatformInit: true (the default) pauses the game while its window is behind another one
// or minimised (no pass runs, sound and music wait, the window shows the picture dimmed with the
// word Paused); false lets it run on. The replay tool's watch mode never pauses.
void SetBackgroundPause(bool pause);
// Creates the window, input, sound output and the back buffer, the one drawing target, which
// PresentFrame shows. 0 on success, -1 on failure.
int PlatformInit();
// Images loaded afterwards treat pixels of exactly this colour as transparent.
void SetTransparentColor(int r, int g, int b);
// A one-line reason why the last PlatformInit failed (no display, ...).
const char* PlatformError();
// Shuts the kit down; the last call of the program.
void PlatformEnd();
// True where the program may end itself; false in a web page, which cannot close its tab (the
// title's Quit then does nothing).
bool CanQuitProgram();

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

// Milliseconds from an arbitrary start, 0..2^31-1, then 0 again.
int GetMillis();
// Blocks for about this many milliseconds (the frame pacing).
void Sleep(int millis);
// Called by FrameStep once per pass, right after the pacing sleep: reads the pointer, the
// buttons and Escape from the system into the pass's snapshot, which the next four answer from
// until the next call.
void SnapshotInput();
// The mouse buttons of the snapshot: 1 left, 2 right, 4 middle, summed.
int GetMouseButtons();
// The pointer of the snapshot in back buffer pixels, not limited to the window (may be negative
// or beyond 639/479).
void GetMousePosition(int* x, int* y);
// Moves the pointer to a position, x limited to 0..kScreenWidth and y to 0..kScreenHeight (the
// far edges included); the snapshot takes it, so later reads in the pass see the moved pointer.
void SetMousePosition(int x, int y);
// True while the key is down in the snapshot. Scan codes as DirectInput numbers them: 1 is
// Escape, the only key known.
bool IsKeyDown(int scanCode);
// Called by RunGame once the key file is loaded: its codes (DirectInput scan codes) as live
// controls in the window and the page. The first four move the pointer (up, right, down, left),
// the next three hold the left, right and middle buttons. Fewer codes bind fewer keys; a code
// that names no key binds nothing. The scripted host ignores them.
void SetPlayKeys(const int* codes, int count);
// Handles window messages. 0 normally, -1 once the window has been closed. While the window
// is inactive or minimised it waits until it is in front again or closed, unless
// SetBackgroundPause(0) asked it to run on. F12 saves the picture last shown (Screenshots/).
int PumpMessages();
// Shows the finished back buffer (the window waits for its next refresh; the scripted host shows nothing).
void PresentFrame();
// Starts the pass's drawing on a black back buffer. The black is laid down only where the
// pass's own drawing leaves it showing, so a pass that covers the screen pays for no clear.
void StartPass();

// --- Images (scene loading and drawing) ---

// Loads a BMP as one image; the handle, or -1. A name not found as written is matched
// without regard to letter case within its folder. Pixels of the transparent colour are never
// drawn.
int LoadImage(const char* fileName);
// Loads a BMP and cuts it into `count` tiles of tileWidth x tileHeight, row by row from the top
// left (tile i is column i % across of row i / across). 0 on success, -1 on failure; on failure
// every element of `handles` is set to -1.
int LoadImageTiles(const char* fileName, int count, int across, int down, int tileWidth,
                   int tileHeight, int* handles);
// Deletes every image handle.
void FreeAllImages();

// Drawing: integer pixels of the 640x480 back buffer, clipped to it. Rectangles are half-open
// (x1 <= x < x2). Every drawing is coloured by SetDrawBrightness and, in BlendMode::Alpha, drawn
// with opacity param / 255. Every image leaves out its pixels of the transparent colour.
void DrawImage(int x, int y, int image);
// The same as DrawImage at (x + i * stepX, y + j * stepY) for each column i < columns and, within
// it, each row j < rows; quicker for a grid of opaque tiles edge to edge.
void DrawImageTiled(int x, int y, int stepX, int stepY, int columns, int rows, int image);
void DrawImageStretched(int x1, int y1, int x2, int y2, int image);
// LeftRight flips the picture left to right before it is turned; the record keeps the number.
enum class Mirror : int { Off = 0, LeftRight = 1 };
// Centred on (x, y), scaled, turned clockwise by `angle` radians.
void DrawImageRotated(int x, int y, double scale, double angle, int image, Mirror mirror);
// A one-pixel line; the end point is not drawn.
void DrawLine(int x1, int y1, int x2, int y2, unsigned int colour);
// A box filled, or only its one-pixel edge.
enum class Fill : int { Outline = 0, Filled = 1 };
// A rectangle over x1..x2-1, y1..y2-1; the corners may come in either order.
void DrawBox(int x1, int y1, int x2, int y2, unsigned int colour, Fill fill);
// A filled disc of one span per row, 2*radius+1 wide; radius 0 is one pixel, negative draws nothing.
void DrawCircle(int x, int y, int radius, unsigned int colour);
// How a drawing meets the pixels under it; the record of draw calls keeps the number.
enum class BlendMode : int { Opaque = 0, Alpha = 1 };
// Alpha blends with opacity param / 255, param clamped to 0..255; Opaque draws over and keeps
// param only for the record of draw calls.
void SetBlendMode(BlendMode mode, int param);
// Per-channel brightness, each clamped to 0..255; 255, 255, 255 leaves colours unchanged.
void SetDrawBrightness(int r, int g, int b);
// A colour value for the shape operations.
unsigned int MakeColor(int r, int g, int b);

// --- Sound (scene loading, the battle, the title) ---

// Loads a WAV with `buffers` playback buffers; the handle, or -1.
int LoadSound(const char* fileName, int buffers);
// Once plays to the end in the background; Loop starts again at the end.
enum class PlayType : int { Once = 1, Loop = 3 };
// Plays from the start on the sound's next buffer, cutting that buffer off if it still plays.
void PlaySound(int sound, PlayType playType);
// Replaces the current music with this MP3. 0, or -1 when it cannot be loaded.
int PlayMusic(const char* fileName, PlayType playType);
// Stops the current music, if any.
void StopMusic();
// Stops and deletes every sound and the current music.
void FreeAllSounds();

}  // namespace kit
