// The kit's start and end, and the real window's clock, input and messages over SDL2 (the
// scripted kit answers the same operations from kit_script.cpp).
#include <cstring>
#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

KitCore core;
std::string lastError;

// Settings given before PlatformInit, used when the window is made.
std::string windowTitle;
int screenWidth = 640, screenHeight = 480;
double windowScale = 1.0;
bool windowed = true;

SDL_Window* window = nullptr;
bool logicalSize = false;  // the back buffer is scaled to the window (magnified or full screen)
bool active = true;        // the window has the focus, or never had a focus event
bool closed = false;
Uint64 lastPresent = 0;    // performance counter at the previous present, 0 before the first
// Where the pointer was last read or put, in back buffer pixels. A warp to where it already
// stands is skipped: under Wine a warp every frame hides the real pointer from GetCursorPos.
bool pointerKnown = false;
int pointerX = 0, pointerY = 0;

// The window shows a new picture at most once per refresh, as a display synchronised present
// does. The frame step alone tops up only every other frame (its stamp is taken before its
// sleep), so without this wait the game would run at twice its speed.
constexpr Uint64 kRefreshMillis = 16;

void WaitForRefresh() {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    if (lastPresent != 0) {
        const Uint64 due = lastPresent + frequency * kRefreshMillis / 1000;
        Uint64 now = SDL_GetPerformanceCounter();
        if (now < due) {
            const Uint64 millis = (due - now) * 1000 / frequency;
            if (millis > 1) SDL_Delay(static_cast<Uint32>(millis - 1));
            while (SDL_GetPerformanceCounter() < due) {
                // the last millisecond: a sleep that short oversleeps
            }
        }
    }
    lastPresent = SDL_GetPerformanceCounter();
}

void HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        closed = true;
    } else if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE: closed = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: active = false; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: active = true; break;
            default: break;
        }
    }
}

int FailStart(const std::string& reason) {
    lastError = reason;
    if (core.renderer != nullptr) SDL_DestroyRenderer(core.renderer);
    core.renderer = nullptr;
    if (window != nullptr) SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
    return -1;
}

int StartWindowKit() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // The window's pixels go out without OpenGL, like the headless surface's.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return FailStart(std::string("SDL video could not start: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver != nullptr && std::strcmp(driver, "offscreen") == 0 && (asked == nullptr || *asked == '\0')) {
        return FailStart("no display to show the window on (is DISPLAY set?)");
    }
    const int width = static_cast<int>(screenWidth * windowScale);
    const int height = static_cast<int>(screenHeight * windowScale);
    const Uint32 flags = SDL_WINDOW_SHOWN | (windowed ? 0U : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    window = SDL_CreateWindow(windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window == nullptr) return FailStart(std::string("the window could not be made: ") + SDL_GetError());
    core.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (core.renderer == nullptr) return FailStart(std::string("no drawing surface: ") + SDL_GetError());
    logicalSize = !windowed || windowScale != 1.0;
    if (logicalSize) SDL_RenderSetLogicalSize(core.renderer, screenWidth, screenHeight);
    core.width = screenWidth;
    core.height = screenHeight;
    SDL_ShowCursor(SDL_DISABLE);  // the game draws its own cursor
    OpenAudio();
    active = true;
    closed = false;
    lastPresent = 0;
    pointerKnown = false;
    return 0;
}

void StopWindowKit() {
    CloseAudio();
    if (core.renderer != nullptr) SDL_DestroyRenderer(core.renderer);
    core.renderer = nullptr;
    if (window != nullptr) SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
}

}  // namespace

KitCore& Core() { return core; }
void SetPlatformError(const std::string& reason) { lastError = reason; }

// Called by main when PlatformInit failed, to tell the player why.
const char* PlatformError() { return lastError.c_str(); }

// Called by ApplyStartupSettings, before PlatformInit, with "StoneStomp".
void SetWindowTitle(const char* text) { windowTitle = text != nullptr ? text : ""; }

// Called by ApplyStartupSettings with 640 x 480; the scripted kit is always 640 x 480.
void SetScreenMode(int width, int height, [[maybe_unused]] int colourBits, [[maybe_unused]] int refreshRate) {
    if (width > 0 && height > 0) {
        screenWidth = width;
        screenHeight = height;
    }
}

// Called by ApplyStartupSettings with 1.0, -1.0. One scale for both directions: the y scale
// only ever repeats the x scale.
void SetWindowScale(double xScale, [[maybe_unused]] double yScale) { windowScale = xScale > 0.0 ? xScale : 1.0; }

// Called by ApplyStartupSettings with 1. Full screen keeps the back buffer's size, scaled up.
void ChangeWindowMode(int windowedMode) { windowed = windowedMode != 0; }

// Called by ApplyStartupSettings, and by every test after UseScriptedKit. A kit still running
// from before is ended first, so tests can start one run after another.
int PlatformInit() {
    if (core.running) PlatformEnd();
    lastError.clear();
    ResetDrawSettings();
    ResetImageHandles();
    ResetSoundHandles();
    const int result = core.scripted ? StartScriptedKit() : StartWindowKit();
    if (result != 0) return -1;
    core.running = true;
    ClearScreen();
    return 0;
}

// Called by RunGame's shutdown, last; frees whatever the game left.
void PlatformEnd() {
    if (!core.running) return;
    FreeAllImages(0);
    FreeAllSounds(0);
    if (core.scripted) {
        StopScriptedKit();
    } else {
        StopWindowKit();
    }
    core.renderer = nullptr;
    core.running = false;
}

// Called by FrameStep at the start of every pass, before the pacing sleep.
int GetMillis([[maybe_unused]] int unused) {
    if (core.scripted) return ScriptedMillis();
    return static_cast<int>(SDL_GetTicks64() & 0x7FFFFFFFU);
}

// Called by FrameStep to top the frame up to 16 ms.
void Sleep(int millis) {
    if (core.scripted) {
        ScriptedSleep(millis);
    } else if (millis > 0) {
        SDL_Delay(static_cast<Uint32>(millis));
    }
}

// Called by FrameStep three times per pass for the button snapshot. SDL counts the middle
// button as 2 and the right as 4; the game the other way round.
int GetMouseButtons() {
    if (core.scriptedInput) return ScriptedButtons();
    if (!core.running) return 0;
    SDL_PumpEvents();
    const Uint32 state = SDL_GetMouseState(nullptr, nullptr);
    return ((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0) |
           ((state & SDL_BUTTON_MMASK) ? 4 : 0);
}

// Called by UpdateAim and the title every frame before they confine the cursor; it must see
// the pointer outside the window, so the desktop (X11, Windows) is asked directly where it can be.
void GetMousePosition(int* x, int* y) {
    int px = 0, py = 0;
    if (core.scriptedInput) {
        ScriptedMousePosition(&px, &py);
    } else if (core.running) {
        if (!QueryDesktopPointer(window, &px, &py)) {
            SDL_PumpEvents();
            SDL_GetMouseState(&px, &py);
        }
        if (logicalSize) {
            float lx = 0.0f, ly = 0.0f;
            SDL_RenderWindowToLogical(core.renderer, px, py, &lx, &ly);
            px = static_cast<int>(lx);
            py = static_cast<int>(ly);
        }
        pointerKnown = true;
        pointerX = px;
        pointerY = py;
    }
    if (x != nullptr) *x = px;
    if (y != nullptr) *y = py;
}

// Called by UpdateAim and the title every frame with the confined position.
void SetMousePosition(int x, int y) {
    x = x < 0 ? 0 : (x > 640 ? 640 : x);
    y = y < 0 ? 0 : (y > 480 ? 480 : y);
    if (core.scriptedInput) {
        ScriptedMoveMouse(x, y);
        return;
    }
    if (!core.running || (pointerKnown && x == pointerX && y == pointerY)) return;
    pointerKnown = true;
    pointerX = x;
    pointerY = y;
    int wx = x, wy = y;
    if (logicalSize) SDL_RenderLogicalToWindow(core.renderer, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
    SDL_WarpMouseInWindow(window, wx, wy);
}

// Called by the main loop at the end of every pass with 1 (Escape); no other key is known.
int IsKeyDown(int scanCode) {
    if (scanCode != 1) return 0;
    if (core.scriptedInput) return ScriptedEscape();
    if (!core.running) return 0;
    SDL_PumpEvents();
    return SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_ESCAPE] != 0 ? 1 : 0;
}

// Called by FrameStep last. Without a window there is nothing to run in, so it reports closed.
int PumpMessages() {
    if (core.scripted) return ScriptedClosed() ? -1 : 0;
    if (!core.running) return -1;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    // In the background the game stands still until it gets the focus back.
    while (!active && !closed) {
        if (!SDL_WaitEvent(&event)) break;
        HandleEvent(event);
    }
    return closed || (core.scriptedInput && ScriptedClosed()) ? -1 : 0;
}

// Called by FrameStep after the pacing sleep: shows what the previous pass drew.
void PresentFrame() {
    if (core.scripted || core.renderer == nullptr) return;
    WaitForRefresh();
    SDL_RenderPresent(core.renderer);
}
