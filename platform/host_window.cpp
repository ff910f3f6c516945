// The desktop window host over SDL2: the window, its sound output, the real clock, the mouse and
// Escape read once per pass, and the finished back buffer presented through a streaming texture.
#include <cstring>
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "platform/play_keys.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* windowRenderer = nullptr;  // the window's own, used only to show the back buffer
SDL_Texture* shown = nullptr;            // the back buffer's copy that the window shows
bool scaled = false;  // the back buffer is scaled to the window (magnified or full screen)
bool active = true;   // the window has the focus, or never had a focus event
bool closed = false;
// Where the pointer was last read or put, in back buffer pixels.
bool pointerKnown = false;
int pointerX = 0, pointerY = 0;
Uint64 lastPresent = 0;  // performance counter at the previous present, 0 before the first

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
    } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
        NoteKeyPress(event.key.keysym.scancode);
    }
}

void CloseWindow() {
    if (shown != nullptr) SDL_DestroyTexture(shown);
    shown = nullptr;
    if (windowRenderer != nullptr) SDL_DestroyRenderer(windowRenderer);
    windowRenderer = nullptr;
    if (window != nullptr) SDL_DestroyWindow(window);
    window = nullptr;
}

int FailStart(const std::string& reason) {
    SetPlatformError(reason);
    CloseWindow();
    SDL_Quit();
    return -1;
}

int StartWindow(const WindowSettings& settings) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // The window's pixels go out without OpenGL, like the back buffer's.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return FailStart(std::string("SDL video could not start: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver != nullptr && std::strcmp(driver, "offscreen") == 0 && (asked == nullptr || *asked == '\0')) {
        return FailStart("no display to show the window on (is DISPLAY set?)");
    }
    const int width = static_cast<int>(kBackBufferWidth * settings.scale);
    const int height = static_cast<int>(kBackBufferHeight * settings.scale);
    const Uint32 flags =
        SDL_WINDOW_SHOWN | (settings.windowed ? 0U : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              flags);
    if (window == nullptr) return FailStart(std::string("the window could not be made: ") + SDL_GetError());
    windowRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (windowRenderer == nullptr) return FailStart(std::string("no window renderer: ") + SDL_GetError());
    // The back buffer's ARGB words taken as RGB888 (the same layout, the top byte unused): the
    // screen has no use for its alpha, and the copy to the window is then a plain one.
    shown = SDL_CreateTexture(windowRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kBackBufferWidth,
                              kBackBufferHeight);
    if (shown == nullptr) return FailStart(std::string("no texture for the picture: ") + SDL_GetError());
    SDL_SetTextureBlendMode(shown, SDL_BLENDMODE_NONE);
    scaled = !settings.windowed || settings.scale != 1.0;
    if (scaled) SDL_RenderSetLogicalSize(windowRenderer, kBackBufferWidth, kBackBufferHeight);
    SDL_SetRenderDrawColor(windowRenderer, 0, 0, 0, 255);
    SDL_ShowCursor(SDL_DISABLE);  // the game draws its own cursor
    OpenAudio();
    active = true;
    closed = false;
    pointerKnown = false;
    lastPresent = 0;
    return 0;
}

void StopWindow() {
    CloseAudio();
    CloseWindow();
    SDL_Quit();
}

int WindowMillis() { return static_cast<int>(SDL_GetTicks64() & 0x7FFFFFFFU); }

void WindowSleep(int millis) {
    if (millis > 0) SDL_Delay(static_cast<Uint32>(millis));
}

void WarpWindowPointer(int x, int y);

// Once per pass: the buttons and Escape as SDL has them after pumping, the pointer from the X
// server where it can be asked (SDL clamps its own to the window's edge). SDL counts the middle
// button as 2 and the right as 4; the game the other way round. The play keys join in
// (play_keys.h).
void ReadWindowInput(InputSnapshot& input) {
    if (window == nullptr) return;
    const InputSnapshot previous = input;
    SDL_PumpEvents();
    int x = 0, y = 0;
    const Uint32 state = SDL_GetMouseState(&x, &y);
    QueryDesktopPointer(window, &x, &y);
    if (scaled) {
        float lx = 0.0f, ly = 0.0f;
        SDL_RenderWindowToLogical(windowRenderer, x, y, &lx, &ly);
        x = static_cast<int>(lx);
        y = static_cast<int>(ly);
    }
    input.x = x;
    input.y = y;
    pointerKnown = true;
    pointerX = x;
    pointerY = y;
    input.buttons = ((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0) |
                    ((state & SDL_BUTTON_MMASK) ? 4 : 0);
    input.escape = SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_ESCAPE] != 0;
    bool keys[kPadKeys];
    BoundKeysDown(SDL_GetKeyboardState(nullptr), keys);
    if (MergePlayKeys(input, previous, keys)) WarpWindowPointer(input.x, input.y);
}

void WarpWindowPointer(int x, int y) {
    // A warp to where the pointer already stands is skipped: under Wine a warp every frame hides
    // the real pointer from GetCursorPos.
    if (window == nullptr || (pointerKnown && x == pointerX && y == pointerY)) return;
    pointerKnown = true;
    pointerX = x;
    pointerY = y;
    int wx = x, wy = y;
    if (scaled) SDL_RenderLogicalToWindow(windowRenderer, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
    SDL_WarpMouseInWindow(window, wx, wy);
}

// Without a window there is nothing to run in, so it reports closed.
int PumpWindowMessages() {
    if (window == nullptr) return -1;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    // In the background the game stands still until it gets the focus back.
    while (!active && !closed) {
        if (!SDL_WaitEvent(&event)) break;
        HandleEvent(event);
    }
    return closed ? -1 : 0;
}

// The finished picture goes to the window once per refresh, scaled there if the window is.
void PresentWindow(const SDL_Surface* backBuffer) {
    if (shown == nullptr) return;
    WaitForRefresh();
    SDL_UpdateTexture(shown, nullptr, backBuffer->pixels, backBuffer->pitch);
    if (scaled) SDL_RenderClear(windowRenderer);  // the bars beside a picture that does not fill the window
    SDL_RenderCopy(windowRenderer, shown, nullptr, nullptr);
    SDL_RenderPresent(windowRenderer);
}

}  // namespace

const Host kWindowHost = {StartWindow,     StopWindow,        WindowMillis,       WindowSleep,
                          ReadWindowInput, WarpWindowPointer, PumpWindowMessages, PresentWindow};

// Called by tests that want the real window next time (the page, in the browser build).
void UseWindowKit() {
    if (Core().running) PlatformEnd();
    Core().host = kShownHost;
    Core().drawPixels = true;
    Core().recordDrawCalls = false;
    Core().recordSounds = false;
    ClearRecords();
}
