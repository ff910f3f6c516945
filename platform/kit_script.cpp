// The scripted kit: no window; a virtual clock, scripted mouse and Escape, records of sounds
// and draw calls, and a headless 640x480 surface that the shared drawing renders into.
#include <utility>
#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr long long kClockWrap = 1LL << 31;

int virtualClock = 0;
long long totalSleep = 0;
int mouseX = 0, mouseY = 0;
int buttons = 0;
bool escape = false;
bool closed = false;
std::vector<std::string> soundsPlayed;
std::vector<DrawCall> drawCalls;
SDL_Surface* surface = nullptr;
std::vector<std::uint32_t> lastFrame;  // the picture as PlatformEnd left it, for tests that look afterwards

int WrapClock(long long millis) { return static_cast<int>(((millis % kClockWrap) + kClockWrap) % kClockWrap); }

// The surface's pixels with everything queued drawn.
const std::uint32_t* Pixels() {
    if (surface == nullptr) return lastFrame.empty() ? nullptr : lastFrame.data();
    if (Core().renderer != nullptr) SDL_RenderFlush(Core().renderer);
    return static_cast<const std::uint32_t*>(surface->pixels);
}

// Input, clock and records start afresh for the next run.
void ResetScript() {
    virtualClock = 0;
    totalSleep = 0;
    mouseX = mouseY = 0;
    buttons = 0;
    escape = false;
    closed = false;
    soundsPlayed.clear();
    drawCalls.clear();
    lastFrame.clear();
}

}  // namespace

// Called by tests and the replay tool before PlatformInit (a running kit is ended first).
void UseScriptedKit(const ScriptedKitOptions& options) {
    if (Core().running) PlatformEnd();
    Core().scripted = true;
    Core().scriptedInput = true;
    Core().options = options;
    ResetScript();
}

// Called by the replay tool's watch mode: the real window, sound and pace, the scripted input.
void UseWindowKitWithScriptedInput() {
    if (Core().running) PlatformEnd();
    Core().scripted = false;
    Core().scriptedInput = true;
    Core().options = {};
    ResetScript();
}

// Called by tests that want the real window next time.
void UseWindowKit() {
    if (Core().running) PlatformEnd();
    Core().scripted = false;
    Core().scriptedInput = false;
}

bool IsScriptedKit() { return Core().scripted; }

// PlatformInit's scripted half: the clock starts at 0; scripted input and a ScriptCloseWindow
// given before the run stay.
int StartScriptedKit() {
    SDL_Init(0);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    Core().width = kWidth;
    Core().height = kHeight;
    virtualClock = 0;
    soundsPlayed.clear();
    drawCalls.clear();
    lastFrame.clear();
    if (Core().options.drawPixels) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        Core().renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        Core().headless = Core().renderer != nullptr ? surface : nullptr;
        if (Core().renderer == nullptr) {
            SetPlatformError(std::string("no headless drawing surface: ") + SDL_GetError());
            if (surface != nullptr) SDL_FreeSurface(surface);
            surface = nullptr;
            SDL_Quit();
            return -1;
        }
    }
    return 0;
}

// PlatformEnd's scripted half, after the images and sounds are freed.
void StopScriptedKit() {
    if (surface != nullptr) {
        const std::uint32_t* pixels = Pixels();
        lastFrame.assign(pixels, pixels + kWidth * kHeight);
    }
    if (Core().renderer != nullptr) SDL_DestroyRenderer(Core().renderer);
    Core().renderer = nullptr;
    Core().headless = nullptr;
    if (surface != nullptr) SDL_FreeSurface(surface);
    surface = nullptr;
    SDL_Quit();
}

// The scripted answers of GetMillis, Sleep, GetMouseButtons, GetMousePosition, SetMousePosition,
// IsKeyDown and PumpMessages (kit_window.cpp), called by FrameStep, UpdateAim and the main loop.
int ScriptedMillis() { return virtualClock; }

void ScriptedSleep(int millis) {
    if (millis <= 0) return;
    totalSleep += millis;
    virtualClock = WrapClock(static_cast<long long>(virtualClock) + millis);
}

int ScriptedButtons() { return buttons; }

void ScriptedMousePosition(int* x, int* y) {
    *x = mouseX;
    *y = mouseY;
}

void ScriptedMoveMouse(int x, int y) {
    mouseX = x;
    mouseY = y;
}

int ScriptedEscape() { return escape ? 1 : 0; }
bool ScriptedClosed() { return closed; }
// Called by ClearScreen (FrameStep), and by the drawing and PlaySound for every call they get.
void ScriptedClear() { drawCalls.clear(); }
bool RecordingDrawCalls() { return Core().scripted && Core().options.recordDrawCalls; }
void RecordDrawCall(const DrawCall& call) { drawCalls.push_back(call); }
void RecordSound(const std::string& fileName) { soundsPlayed.push_back(fileName); }

// Called by tests and the replay tool between passes.
void ScriptSetMouse(int x, int y) { ScriptedMoveMouse(x, y); }
void ScriptSetButtons(int mask) { buttons = mask; }
void ScriptSetEscape(bool down) { escape = down; }
void ScriptCloseWindow() { closed = true; }

int ScriptClock() { return virtualClock; }
void ScriptSetClock(int millis) { virtualClock = WrapClock(millis); }
void ScriptAdvanceClock(int millis) { virtualClock = WrapClock(static_cast<long long>(virtualClock) + millis); }
long long ScriptTotalSleep() { return totalSleep; }

// Called by tests and the replay tool after a pass to see what it did.
std::vector<std::string> ScriptTakeSounds() { return std::exchange(soundsPlayed, {}); }
std::string ScriptCurrentMusic() { return CurrentMusicName(); }
int ScriptLiveImages() { return LiveImageCount(); }
int ScriptLiveSounds() { return LiveSoundCount(); }
const std::vector<DrawCall>& ScriptDrawCalls() { return drawCalls; }

// Called by tests and the replay tool's pictures; after PlatformEnd they read the last picture.
std::uint32_t ScriptPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
    const std::uint32_t* pixels = Pixels();
    return pixels != nullptr ? pixels[y * kWidth + x] : 0;
}

std::vector<std::uint32_t> ScriptBackBuffer() {
    const std::uint32_t* pixels = Pixels();
    if (pixels == nullptr) return std::vector<std::uint32_t>(kWidth * kHeight, 0);
    return {pixels, pixels + kWidth * kHeight};
}

bool ScriptSaveBackBuffer(const char* path) {
    if (path == nullptr) return false;
    std::vector<std::uint32_t> pixels = ScriptBackBuffer();
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWidth, kHeight, 32, kWidth * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (argb == nullptr) return false;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(argb, SDL_PIXELFORMAT_BGR24, 0);
    SDL_FreeSurface(argb);
    if (rgb == nullptr) return false;
    const bool saved = SDL_SaveBMP(rgb, path) == 0;
    SDL_FreeSurface(rgb);
    return saved;
}

bool ScriptImageSize(int image, int* width, int* height) {
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
    if (!FindImage(image, &texture, &source)) return false;
    if (width != nullptr) *width = source.w;
    if (height != nullptr) *height = source.h;
    return true;
}
