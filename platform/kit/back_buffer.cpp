// The one 640x480 ARGB back buffer every host draws into, with SDL's software renderer over it,
// and the readers of its pixels for tests and the replay tool's pictures.
#include <cstdint>
#include "platform/kit/internal.h"

namespace {

constexpr std::size_t kPixels = static_cast<std::size_t>(kBackBufferWidth) * kBackBufferHeight;

std::vector<std::uint32_t> lastFrame;  // the picture as PlatformEnd left it, for tests that look afterwards

// The back buffer's pixels with everything queued drawn, or the last run's; null when none.
const std::uint32_t* Pixels() {
    KitCore& core = Core();
    if (core.backBuffer == nullptr) return lastFrame.empty() ? nullptr : lastFrame.data();
    SDL_RenderFlush(core.renderer);
    return static_cast<const std::uint32_t*>(core.backBuffer->pixels);
}

}  // namespace

// Called by PlatformInit after the host has started SDL: the same surface and renderer for
// every host, so every host gets the same pixels. None when drawPixels is off.
bool CreateBackBuffer() {
    KitCore& core = Core();
    lastFrame.clear();
    if (!core.drawPixels) return true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kBackBufferWidth, kBackBufferHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (renderer == nullptr) {
        SetPlatformError(std::string("no drawing surface: ") + SDL_GetError());
        if (surface != nullptr) SDL_FreeSurface(surface);
        return false;
    }
    core.backBuffer = surface;
    core.renderer = renderer;
    return true;
}

// Called by PlatformEnd after the images are freed (their textures belong to the renderer).
void DestroyBackBuffer() {
    KitCore& core = Core();
    if (core.backBuffer != nullptr) {
        const std::uint32_t* pixels = Pixels();
        lastFrame.assign(pixels, pixels + kPixels);
    }
    if (core.renderer != nullptr) SDL_DestroyRenderer(core.renderer);
    core.renderer = nullptr;
    if (core.backBuffer != nullptr) SDL_FreeSurface(core.backBuffer);
    core.backBuffer = nullptr;
}

// Called by tests and the replay tool's pictures; after PlatformEnd they read the last picture.
std::uint32_t kit::ScriptPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= kBackBufferWidth || y >= kBackBufferHeight) return 0;
    const std::uint32_t* pixels = Pixels();
    return pixels != nullptr ? pixels[y * kBackBufferWidth + x] : 0;
}

std::vector<std::uint32_t> kit::ScriptBackBuffer() {
    const std::uint32_t* pixels = Pixels();
    if (pixels == nullptr) return std::vector<std::uint32_t>(kPixels, 0);
    return {pixels, pixels + kPixels};
}

bool kit::ScriptSaveBackBuffer(const char* path) {
    if (path == nullptr) return false;
    std::vector<std::uint32_t> pixels = kit::ScriptBackBuffer();
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kBackBufferWidth, kBackBufferHeight, 32,
                                                           kBackBufferWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (argb == nullptr) return false;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(argb, SDL_PIXELFORMAT_BGR24, 0);
    SDL_FreeSurface(argb);
    if (rgb == nullptr) return false;
    const bool saved = SDL_SaveBMP(rgb, path) == 0;
    SDL_FreeSurface(rgb);
    return saved;
}
