// The one 640x480 ARGB back buffer every host draws into, with SDL's software renderer over it,
// and the one way to its pixels.
#include <cstdint>
#include "platform/kit/internal.h"

namespace {
constexpr std::size_t kPixels = static_cast<std::size_t>(kBackBufferWidth) * kBackBufferHeight;

// The surface SDL's renderer draws into, with what SDL still holds queued drawn.
bool RenderedCanvas(Canvas& canvas) {
    SDL_Surface* surface = Core().backBuffer;
    if (surface == nullptr || Core().renderer == nullptr || SDL_MUSTLOCK(surface) || surface->pixels == nullptr) {
        return false;
    }
    SDL_RenderFlush(Core().renderer);
    canvas.pixels = static_cast<Uint32*>(surface->pixels);
    canvas.pitch = surface->pitch / 4;
    return true;
}

}  // namespace

// Fills held back are drawn before anything reads or writes the pixels: here, and nowhere else.
bool BackBufferCanvas(Canvas& canvas) {
    DrawHeldFills(Core().pass.fills);
    return RenderedCanvas(canvas);
}

SDL_Renderer* BackBufferRenderer() {
    DrawHeldFills(Core().pass.fills);
    return Core().renderer;
}

bool CanvasUnderHeldFills(Canvas& canvas) { return DirectDrawing() && RenderedCanvas(canvas); }

const std::uint32_t* BackBufferPixels() {
    KitCore& core = Core();
    if (core.backBuffer == nullptr) return core.lastFrame.empty() ? nullptr : core.lastFrame.data();
    SettlePass();
    Canvas canvas;
    if (BackBufferCanvas(canvas)) return canvas.pixels;
    return static_cast<const std::uint32_t*>(core.backBuffer->pixels);
}

// Called by PlatformInit after the host has started SDL: the same surface and renderer for
// every host, so every host gets the same pixels. None when drawPixels is off.
bool CreateBackBuffer() {
    KitCore& core = Core();
    core.lastFrame.clear();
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
        core.lastFrame.assign(pixels, pixels + kPixels);
    }
    ReleasePass();
    if (core.renderer != nullptr) SDL_DestroyRenderer(core.renderer);
    core.renderer = nullptr;
    if (core.backBuffer != nullptr) SDL_FreeSurface(core.backBuffer);
    core.backBuffer = nullptr;
}
