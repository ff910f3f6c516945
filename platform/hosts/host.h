// The host interface: what differs between running in a desktop window and running scripted.
//
// The kit's drawing, pictures and sounds are one set of code for every host: the game draws into
// one 640x480 ARGB back buffer through SDL's software renderer (kit/back_buffer.cpp), the same
// pixels whoever shows them. A host supplies only the rest: starting and stopping what it needs,
// the clock and the pacing sleep, reading the pointer, buttons and Escape, moving the pointer,
// window messages and presenting the finished back buffer. The kit calls the chosen host through
// this record of functions; UseWindowKit, UseScriptedKit and UseWindowKitWithScriptedInput
// (hosts/scripted.h) choose it before PlatformInit. Never included by the game.
#pragma once
#include <SDL.h>
#include <string>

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
    // drawn (SDL_RenderFlush done).
    void (*present)(const SDL_Surface* backBuffer);
};

// hosts/window.cpp: a desktop window over SDL2, its sound output and real pace; the default on the desktop.
extern const Host kWindowHost;
// system/desktop_pointer_x11.cpp (system/desktop_pointer_win32.cpp on Windows), for the window host: the pointer read from the desktop, in window pixels
// and not clamped to the window; false where the window is not an X11 one (dummy, Wayland) or
// the pointer is on another screen.
bool QueryDesktopPointer(SDL_Window* window, int* x, int* y);
// hosts/scripted.cpp: no window; a virtual clock and input set by the Script* calls of hosts/scripted.h.
extern const Host kScriptedHost;
// hosts/scripted.cpp: the desktop window with the scripted host's input, for watching a recorded game.
extern const Host kWatchHost;
// hosts/web.cpp, only in the browser build: the page's canvas, its pointer and buttons, and pacing
// by sleeps that yield to the page.
extern const Host kWebHost;

// The host that shows the game to a player: the page's in the browser build, else the window's.
#ifdef __EMSCRIPTEN__
inline constexpr const Host* kShownHost = &kWebHost;
#else
inline constexpr const Host* kShownHost = &kWindowHost;
#endif
