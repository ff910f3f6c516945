// The desktop window host over SDL2: the window, its sound output, the real clock, the mouse,
// gamepads and Escape read once per pass, and the finished back buffer enlarged by whole pixels
// straight into the window's own pixels, centred on black, where it changed; the pause in the
// background and F12.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include "platform/hosts/game_pads.h"
#include "platform/hosts/host.h"
#include "platform/hosts/paused_picture.h"
#include "platform/hosts/picture_scale.h"
#include "platform/hosts/screenshot.h"
#include "platform/hosts/settings_window.h"
#include "platform/hosts/play_keys.h"
#include "platform/system/precise_sleep.h"
#include "platform/hosts/window_fit.h"

namespace {

SDL_Window* window = nullptr;
SDL_Surface* staging = nullptr;  // the enlarged picture, for a window whose pixels are not 32-bit RGB
bool active = true;              // the window has the focus, or never had a focus event
bool minimised = false;
bool pauseInBackground = true;   // --no-pause and the watch mode run on behind other windows
bool closed = false;
bool shotWanted = false;         // F12 was pressed: the picture last shown goes to a file
bool settingsWanted = false;     // F1 or a pad's Start or Back: the settings screen opens
// The window's pixels must be cleared to black before the next present (new size or surface).
bool clearWindow = true;
const SDL_Surface* lastSurface = nullptr;
// Where the pointer was last read or put, in back buffer pixels.
bool pointerKnown = false;
int pointerX = 0, pointerY = 0;
Uint64 lastPresent = 0;  // performance counter at the previous present, 0 before the first

// The window shows a new picture at most once per refresh, as a display synchronised present
// does. The frame step alone tops up only every other frame (its stamp is taken before its
// sleep), so without this wait the game would run at twice its speed.
constexpr Uint64 kRefreshMillis = 16;

// The refreshes keep to a grid 16 ms apart, as a display's do: a present that woke a little late
// takes its slot, so the next waits that much less; one later than a whole refresh starts the
// grid afresh.
void WaitForRefresh() {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 refresh = frequency * kRefreshMillis / 1000;
    Uint64 now = SDL_GetPerformanceCounter();
    if (lastPresent != 0) {
        const Uint64 due = lastPresent + refresh;
        if (now < due) {
            const long double nanos = static_cast<long double>(due - now) * 1e9L / static_cast<long double>(frequency);
            PreciseSleep(static_cast<long long>(nanos));
            now = SDL_GetPerformanceCounter();
        }
        if (now < due + refresh) {
            lastPresent = due;
            return;
        }
    }
    lastPresent = now;
}

// The window's pixels and how the picture fits them; null when there are none.
SDL_Surface* WindowPixels(PictureFit* fit) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return nullptr;
    *fit = FitPicture(surface->w, surface->h, kBackBufferWidth, kBackBufferHeight);
    return surface;
}

bool IsFullscreen() { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

// F11 and Alt+Enter: desktop full screen and back to the window as it was (SDL keeps its size).
void ToggleFullscreen() {
    SDL_SetWindowFullscreen(window, IsFullscreen() ? 0U : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    clearWindow = true;
}

void HandleEvent(const SDL_Event& event) {
    if (OpensSettings(event)) settingsWanted = true;
    if (event.type == SDL_QUIT) {
        closed = true;
    } else if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE: closed = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: active = false; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: active = true; minimised = false; break;
            case SDL_WINDOWEVENT_MINIMIZED: minimised = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: minimised = false; clearWindow = true; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_EXPOSED: clearWindow = true; break;
            default: break;
        }
    } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
        NoteKeyPress(event.key.keysym.scancode);
        const SDL_Keycode key = event.key.keysym.sym;
        const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) ToggleFullscreen();
        if (key == SDLK_F12) shotWanted = true;
    } else {
        NoteGamePadEvent(event);
    }
}

void CloseWindow() {
    if (staging != nullptr) SDL_FreeSurface(staging);
    staging = nullptr;
    lastSurface = nullptr;
    if (window != nullptr) SDL_DestroyWindow(window);
    window = nullptr;
}

int FailStart(const std::string& reason) {
    SetPlatformError(reason);
    CloseWindow();
    SDL_Quit();
    return -1;
}

// The window's whole scale at the start: the player's, else a magnification the game asked for,
// else the largest that fits the desktop's usable area.
int StartScale(const WindowSettings& settings) {
    if (settings.chosenScale > 0) return settings.chosenScale;
    if (settings.scale != 1.0) return static_cast<int>(std::lround(std::clamp(settings.scale, 1.0, 64.0)));
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return LargestScale(usable.w, usable.h, kBackBufferWidth, kBackBufferHeight);
}

int StartWindow(const WindowSettings& settings) {
    // The window's pixels go out without OpenGL, like the back buffer's.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return FailStart(std::string("SDL video could not start: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver != nullptr && std::strcmp(driver, "offscreen") == 0 && (asked == nullptr || *asked == '\0')) {
        return FailStart("no display to show the window on (is DISPLAY set?)");
    }
    const int scale = StartScale(settings);
    const bool fullscreen = settings.chosenFullscreen >= 0 ? settings.chosenFullscreen == 1 : !settings.windowed;
    const Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (fullscreen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0U);
    window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kBackBufferWidth * scale, kBackBufferHeight * scale, flags);
    if (window == nullptr) return FailStart(std::string("the window could not be made: ") + SDL_GetError());
    if (SDL_GetWindowSurface(window) == nullptr) return FailStart(std::string("no pixels for the window: ") + SDL_GetError());
    SDL_ShowCursor(SDL_DISABLE);  // the game draws its own cursor
    OpenAudio();
    StartGamePads();
    active = true;
    minimised = false;
    pauseInBackground = settings.pauseInBackground;
    shotWanted = false;
    settingsWanted = false;
    closed = false;
    clearWindow = true;
    pointerKnown = false;
    lastPresent = 0;
    return 0;
}

void StopWindow() {
    StopGamePads();
    CloseAudio();
    CloseWindow();
    SDL_Quit();
}

int WindowMillis() { return static_cast<int>(SDL_GetTicks64() & 0x7FFFFFFFU); }

void WindowSleep(int millis) {
    if (millis > 0) SDL_Delay(static_cast<Uint32>(millis));
}

void WarpWindowPointer(int x, int y);
Uint32 ReadGamePointer(int* gameX, int* gameY);

// Once per pass: the buttons and Escape as SDL has them after pumping, the pointer from the X
// server where it can be asked (SDL clamps its own to the window's edge), taken from window
// pixels to game pixels through the scale and the border. SDL counts the middle button as 2 and
// the right as 4; the game the other way round. The play keys and the gamepads join in
// (hosts/play_keys.h, hosts/game_pads.h).
void ReadWindowInput(InputSnapshot& input) {
    if (window == nullptr) return;
    const InputSnapshot previous = input;
    SDL_PumpEvents();
    int x = 0, y = 0;
    const Uint32 state = ReadGamePointer(&x, &y);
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
    const bool keysMoved = MergePlayKeys(input, previous, keys);
    const bool padsMoved = MergePadStep(input, keysMoved ? input : previous, ReadGamePads());
    if (keysMoved || padsMoved) WarpWindowPointer(input.x, input.y);
}

// The pointer in game pixels, and SDL's mouse buttons.
Uint32 ReadGamePointer(int* gameX, int* gameY) {
    int x = 0, y = 0;
    const Uint32 state = SDL_GetMouseState(&x, &y);
    if (!QueryDesktopPointer(window, &x, &y)) {
        // SDL's position is in the window's points; its pixels may be more (HiDPI).
        int pointsWide = 0, pointsHigh = 0;
        SDL_GetWindowSize(window, &pointsWide, &pointsHigh);
        const SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface != nullptr && pointsWide > 0 && pointsHigh > 0) {
            x = static_cast<int>(static_cast<long long>(x) * surface->w / pointsWide);
            y = static_cast<int>(static_cast<long long>(y) * surface->h / pointsHigh);
        }
    }
    PictureFit fit;
    if (WindowPixels(&fit) != nullptr) WindowToGame(fit, x, y, &x, &y);
    *gameX = x;
    *gameY = y;
    return state;
}

void WarpWindowPointer(int x, int y) {
    // A warp to where the pointer already stands is skipped: under Wine a warp every frame hides
    // the real pointer from GetCursorPos.
    if (window == nullptr || (pointerKnown && x == pointerX && y == pointerY)) return;
    pointerKnown = true;
    pointerX = x;
    pointerY = y;
    PictureFit fit;
    int wx = x, wy = y;
    if (const SDL_Surface* surface = WindowPixels(&fit)) {
        GameToWindow(fit, x, y, &wx, &wy);
        // Back from the window's pixels to its points, which SDL warps in.
        int pointsWide = 0, pointsHigh = 0;
        SDL_GetWindowSize(window, &pointsWide, &pointsHigh);
        if (surface->w > 0 && surface->h > 0 && pointsWide != surface->w) {
            wx = static_cast<int>(static_cast<long long>(wx) * pointsWide / surface->w);
            wy = static_cast<int>(static_cast<long long>(wy) * pointsHigh / surface->h);
        }
    }
    SDL_WarpMouseInWindow(window, wx, wy);
}

// The bands an enlarging changed as SDL's rectangles, in room kept from one present to the next.
std::vector<SDL_Rect>& ChangedRects(const ChangedBand* bands, int count) {
    static std::vector<SDL_Rect> rects;
    rects.clear();
    for (int i = 0; i < count; ++i) rects.push_back(SDL_Rect{bands[i].x, bands[i].y, bands[i].w, bands[i].h});
    return rects;
}

bool PlainRgb(const SDL_Surface* surface) {
    return surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
}

// A 640x480 picture into the window, enlarged by whole pixels: its ARGB words are the window's
// 32-bit RGB as they are (the top byte unused there). The window's pixels keep the last picture
// shown, so after the first only what changed is enlarged and sent, looking only where the kit
// says it may have changed (everywhere when it cannot tell).
void ShowPicture(const std::uint32_t* pixels, int pitch, const RowSpan* changedRows) {
    PictureFit fit;
    SDL_Surface* surface = WindowPixels(&fit);
    if (surface == nullptr) {
        clearWindow = true;  // what the window shows is no longer the last picture
        return;
    }
    if (surface != lastSurface) clearWindow = true;
    lastSurface = surface;
    SDL_Surface* target = surface;
    if (!PlainRgb(surface)) {
        // Another pixel format: enlarged into a 32-bit copy, which SDL converts.
        if (staging == nullptr || staging->w != surface->w || staging->h != surface->h) {
            if (staging != nullptr) SDL_FreeSurface(staging);
            staging = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
            clearWindow = true;
            if (staging == nullptr) return;
        }
        target = staging;
    }
    static ChangedBand bands[kBackBufferHeight];
    int bandCount = 0;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    auto* out = static_cast<std::uint32_t*>(target->pixels);
    if (clearWindow) {
        ScalePicture(pixels, kBackBufferWidth, kBackBufferHeight, pitch, out, target->w, target->h, target->pitch / 4,
                     fit, true);
    } else {
        bandCount = ScaleChangedPicture(pixels, kBackBufferWidth, kBackBufferHeight, pitch, out, target->w, target->h,
                                        target->pitch / 4, fit, changedRows, bands);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    std::vector<SDL_Rect>& rects = ChangedRects(bands, bandCount);
    if (clearWindow) {
        clearWindow = false;
        if (target == staging) SDL_BlitSurface(staging, nullptr, surface, nullptr);
        SDL_UpdateWindowSurface(window);
        return;
    }
    if (target == staging) {
        for (SDL_Rect& rect : rects) {
            SDL_Rect place = rect;  // SDL may clip the place it is given
            SDL_BlitSurface(staging, &rect, surface, &place);
        }
    }
    // Sent even when nothing changed: the present still waits for the display to take it.
    SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
}

// The finished picture goes to the window once per refresh. F12 and the pause read it from the
// back buffer, which holds it until the next pass draws (PresentedPicture).
void PresentWindow(const SDL_Surface* backBuffer, const RowSpan* changedRows) {
    if (window == nullptr || backBuffer->w != kBackBufferWidth || backBuffer->h != kBackBufferHeight) {
        clearWindow = true;
        return;
    }
    WaitForRefresh();
    ShowPicture(static_cast<const std::uint32_t*>(backBuffer->pixels), backBuffer->pitch / 4, changedRows);
}

// The paused picture over the one last shown (black before the first).
void ShowPaused() {
    std::vector<std::uint32_t> paused(static_cast<std::size_t>(kBackBufferWidth) * kBackBufferHeight, 0xFF000000u);
    int pitch = 0;
    if (const std::uint32_t* shown = PresentedPicture(&pitch)) {
        for (int y = 0; y < kBackBufferHeight; ++y) {
            std::memcpy(paused.data() + static_cast<std::size_t>(y) * kBackBufferWidth,
                        shown + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch), kBackBufferWidth * 4);
        }
    }
    DrawPausedPicture(paused.data(), kBackBufferWidth, kBackBufferHeight, kBackBufferWidth);
    clearWindow = true;
    ShowPicture(paused.data(), kBackBufferWidth, nullptr);
}

void TakeScreenshot() {
    shotWanted = false;
    int pitch = 0;
    const std::uint32_t* shown = PresentedPicture(&pitch);
    if (shown == nullptr) return;
    std::fprintf(stderr, "%s\n", SaveScreenshot(shown, pitch).c_str());
}

bool InBackground() { return !active || minimised; }

// Behind another window or minimised: no pass runs and the sound waits, with the picture dimmed
// under the word Paused, until the player comes back or closes the window.
void WaitInBackground() {
    PauseAudio(true);
    ShowPaused();
    SDL_Event event;
    while (InBackground() && !closed) {
        if (!SDL_WaitEvent(&event)) break;
        HandleEvent(event);
        if (shotWanted) TakeScreenshot();
        if (clearWindow) ShowPaused();
    }
    PauseAudio(false);
    // The refreshes start a new grid: the time away is no refresh missed.
    lastPresent = 0;
    clearWindow = true;
}

// The settings screen over the picture last shown, lent the window's showing and events.
void OpenSettings() {
    settingsWanted = false;
    SDL_Rect usable{};
    const int most = SDL_GetDisplayUsableBounds(0, &usable) == 0
                         ? LargestScale(usable.w, usable.h, kBackBufferWidth, kBackBufferHeight) : 1;
    SettingsWindowHooks hooks{};
    hooks.show = [](const std::uint32_t* pixels) {
        clearWindow = true;
        ShowPicture(pixels, kBackBufferWidth, nullptr);
    };
    hooks.handle = HandleEvent;
    hooks.closed = [] { return closed; };
    hooks.pointer = [](int* x, int* y) { ReadGamePointer(x, y); };
    hooks.display = [](int scale, bool fullscreen) {
        if (fullscreen != IsFullscreen()) ToggleFullscreen();
        if (!fullscreen) {
            SDL_Rect area{};
            const int whole = scale > 0 ? scale
                              : SDL_GetDisplayUsableBounds(0, &area) == 0
                                  ? LargestScale(area.w, area.h, kBackBufferWidth, kBackBufferHeight) : 1;
            SDL_SetWindowSize(window, kBackBufferWidth * whole, kBackBufferHeight * whole);
        }
        clearWindow = true;
    };
    hooks.pause = [](bool pause) { pauseInBackground = pause; };
    hooks.fullscreen = IsFullscreen();
    hooks.mostScale = most;
    int pitch = 0;
    RunSettingsWindow(PresentedPicture(&pitch), pitch, hooks);
    settingsWanted = false;
    // The refreshes start a new grid, and the next present redraws the whole window.
    lastPresent = 0;
    clearWindow = true;
}

// Without a window there is nothing to run in, so it reports closed.
int PumpWindowMessages() {
    if (window == nullptr) return -1;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    if (shotWanted) TakeScreenshot();
    if (settingsWanted && !closed) OpenSettings();
    if (pauseInBackground && InBackground() && !closed) WaitInBackground();
    return closed ? -1 : 0;
}

}  // namespace

const Host kWindowHost = {StartWindow,     StopWindow,        WindowMillis,       WindowSleep,
                          ReadWindowInput, WarpWindowPointer, PumpWindowMessages, PresentWindow};
