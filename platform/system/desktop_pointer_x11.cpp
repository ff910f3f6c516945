// The pointer position straight from the X server: SDL clamps its own to the window's edge.
#include "platform/hosts/host.h"

#ifdef STONESTOMP_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>

// Called by the window host's input snapshot, once per pass.
bool QueryDesktopPointer(SDL_Window* window, int* x, int* y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, &windowX,
                       &windowY, &mask)) {
        return false;
    }
    *x = windowX;
    *y = windowY;
    return true;
}
#else
bool QueryDesktopPointer([[maybe_unused]] SDL_Window* window, [[maybe_unused]] int* x, [[maybe_unused]] int* y) {
    return false;
}
#endif
