// The hosts: what differs between running in a desktop window, in the page and scripted. The
// table they fill in and what the kit gives them are the kit's (platform/kit/host_table.h).
// Never included by the game.
#pragma once
#include <SDL.h>
#include "platform/kit/host_table.h"

// system/desktop_pointer_x11.cpp (system/desktop_pointer_win32.cpp on Windows), for the window host: the pointer read from the desktop, in window pixels
// and not clamped to the window; false where the window is not an X11 one (dummy, Wayland) or
// the pointer is on another screen.
bool QueryDesktopPointer(SDL_Window* window, int* x, int* y);
// hosts/scripted.cpp: no window; a virtual clock and input set by the Script* calls of hosts/scripted.h.
extern const Host kScriptedHost;
// hosts/scripted.cpp: the desktop window with the scripted host's input, for watching a recorded game.
extern const Host kWatchHost;
