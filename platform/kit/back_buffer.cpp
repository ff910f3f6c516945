// The one 640x480 ARGB back buffer every host draws into, with SDL's software renderer over it.
#include <cstdint>
#include "platform/kit/internal.h"

namespace {

constexpr std::size_t kPixels = static_cast<std::size_t>(kBackBufferWidth) * kBackBufferHeight;

std::vector<std::uint32_t> lastFrame;  // the picture as PlatformEnd left it, for tests that look afterwards

}  // namespace

// The back buffer's pixels with everything queued drawn, or the last run's; null when none.
const std::uint32_t* BackBufferPixels() {
    KitCore& core = Core();
    if (core.backBuffer == nullptr) return lastFrame.empty() ? nullptr : lastFrame.data();
    PassMemoSettle();
    FlushBlendedFills();
    SDL_RenderFlush(core.renderer);
    return static_cast<const std::uint32_t*>(core.backBuffer->pixels);
}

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
        const std::uint32_t* pixels = BackBufferPixels();
        lastFrame.assign(pixels, pixels + kPixels);
    }
    ReleasePassMemo();
    if (core.renderer != nullptr) SDL_DestroyRenderer(core.renderer);
    core.renderer = nullptr;
    if (core.backBuffer != nullptr) SDL_FreeSurface(core.backBuffer);
    core.backBuffer = nullptr;
}
