// The pointer position straight from Windows: SDL clamps its own to the window's edge.
#include "platform/hosts/host.h"
#include <SDL_syswm.h>
#include <windows.h>

// Called by the window host's input snapshot, once per pass.
bool QueryDesktopPointer(SDL_Window* window, int* x, int* y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return false;
    POINT point{};
    if (!GetCursorPos(&point) || !ScreenToClient(info.info.win.window, &point)) return false;
    *x = static_cast<int>(point.x);
    *y = static_cast<int>(point.y);
    return true;
}
