// The back buffer's pixels for tests and the replay tool's pictures. Linked only into them.
#include <cstdint>
#include <vector>
#include "platform/kit/internal.h"
#include "platform/hosts/host.h"
#include "platform/hosts/scripted.h"

namespace {
constexpr std::size_t kPixels = static_cast<std::size_t>(kBackBufferWidth) * kBackBufferHeight;
}  // namespace

// Called by tests and the replay tool's pictures; after PlatformEnd they read the last picture.
std::uint32_t kit::ScriptPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= kBackBufferWidth || y >= kBackBufferHeight) return 0;
    const std::uint32_t* pixels = BackBufferPixels();
    return pixels != nullptr ? pixels[y * kBackBufferWidth + x] : 0;
}

std::vector<std::uint32_t> kit::ScriptBackBuffer() {
    const std::uint32_t* pixels = BackBufferPixels();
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
