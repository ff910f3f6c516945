// The game's SDL window as the X server knows it, for the real-window test programs.
#pragma once
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

// False when there is no game window or it is not an X11 one.
inline bool FindGameWindow(Display** display, Window* window) {
    for (Uint32 id = 1; id < 16; ++id) {
        SDL_Window* sdlWindow = SDL_GetWindowFromID(id);
        if (sdlWindow == nullptr) continue;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
        *display = info.info.x11.display;
        *window = info.info.x11.window;
        return true;
    }
    return false;
}
