// The table of functions the kit calls in the host that shows the game, and what the kit gives
// its hosts in return. Hosts include it through platform/hosts/host.h; never included by the game.
//
// The kit's drawing, pictures and sounds are one set of code for every host: the game draws into
// one 640x480 ARGB back buffer through SDL's software renderer (kit/back_buffer.cpp), the same
// pixels whoever shows them. A host supplies only the rest: starting and stopping what it needs,
// the clock and the pacing sleep, reading the pointer, buttons and Escape, moving the pointer,
// window messages and presenting the finished back buffer. The kit calls the chosen host through
// this record of functions; UseWindowKit, UseScriptedKit and UseWindowKitWithScriptedInput
// (hosts/scripted.h) choose it before PlatformInit.
#pragma once
#include <SDL.h>
#include <cstdint>
#include <string>
#include "platform/kit/kit.h"

// The back buffer's size: the game's one screen size, whichever host shows it.
constexpr int kBackBufferWidth = kit::kScreenWidth;
constexpr int kBackBufferHeight = kit::kScreenHeight;

// The pass's input as the game sees it: taken once per pass by SnapshotInput (FrameStep, right
// after the pacing sleep); every read of the pointer, buttons and Escape in the pass answers from
// it, and SetMousePosition's confinement writes its position back.
struct InputSnapshot {
    int x = 0, y = 0;   // the pointer in back buffer pixels, not limited to the window
    int buttons = 0;    // the game's mask: 1 left, 2 right, 4 middle
    bool escape = false;
};

// The window the game asks for before PlatformInit (SetWindowTitle, SetWindowScale, ChangeWindowMode).
struct WindowSettings {
    std::string title;
    double scale = 1.0;    // a magnification the game asks for; 1: none (the window then fits the desktop)
    bool windowed = true;  // false: full screen, the back buffer scaled up to it
    int chosenScale = 0;   // the player's whole scale; 0: the largest that fits the desktop
    int chosenFullscreen = -1;  // the player's 1 full screen, 0 a window; -1: as `windowed` says
    bool pauseInBackground = true;  // no pass runs while the window is behind another or minimised
};

// Columns [begin, end) of one back buffer row; none when end <= begin.
struct RowSpan {
    std::int16_t begin, end;
};

struct Host {
    // PlatformInit, first: starts SDL and whatever the host shows or plays through. 0, or -1 with
    // the reason given to SetPlatformError and SDL shut down again.
    int (*start)(const WindowSettings& settings);
    // PlatformEnd, last, after the images, sounds and back buffer are gone: shuts SDL down.
    void (*stop)();
    // GetMillis and Sleep (FrameStep's pacing): milliseconds 0..2^31-1, then 0 again.
    int (*millis)();
    void (*sleep)(int millis);
    // SnapshotInput, once per pass after the pacing sleep, and PlatformInit: the pointer, the
    // buttons and Escape as they are now, into the snapshot.
    void (*readInput)(InputSnapshot& input);
    // SetMousePosition, after the snapshot took the confined position: the pointer moves there.
    void (*warpPointer)(int x, int y);
    // PumpMessages (FrameStep, last): 0, or -1 once the window is closed. A host that pauses in
    // the background returns only once the game is in front again (or closed).
    int (*pumpMessages)();
    // PresentFrame (FrameStep, after the snapshot): shows the finished back buffer, all of it
    // drawn. changedRows (one span per row) says where it may differ from the picture presented
    // last; null when anywhere may.
    void (*present)(const SDL_Surface* backBuffer, const RowSpan* changedRows);
};

// The hosts that show the game to a player: the window (hosts/window.cpp) on the desktop, the
// page's canvas (hosts/web.cpp) in the browser build. The kit starts with the one its build shows.
extern const Host kWindowHost;
extern const Host kWebHost;
#ifdef __EMSCRIPTEN__
inline constexpr const Host* kShownHost = &kWebHost;
#else
inline constexpr const Host* kShownHost = &kWindowHost;
#endif

// What the kit gives its hosts.
// kit/frame.cpp: the pointer held to the screen, for SetMousePosition with the far edges (640,
// 480) included, for the play keys without them, so that keys keep it on a pixel of the picture.
void HoldPointer(int& x, int& y, bool farEdges);
// The reason PlatformError gives for a failed start.
void SetPlatformError(const std::string& reason);
// kit/sound.cpp: the mixer, opened and closed by the window's and the page's start and stop.
// Without it sounds and music are still checked and named, but nothing plays.
bool OpenAudio();
void CloseAudio();
// Pauses every sound and the music where they are (true), or lets them go on (false).
void PauseAudio(bool paused);
// For the window's F12 and pause: the picture presented last, while the back buffer still holds
// it (from the present to the next pass's first call); null otherwise. Pitch in pixels.
const std::uint32_t* PresentedPicture(int* pitch);
