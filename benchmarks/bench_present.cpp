// The window's final present: the 640x480 picture enlarged by whole pixels into window-sized
// pixels (1x, 2x, 3x, and 2x centred in 1920x1080 full screen), against the floor; and the same
// through SDL's software renderer with a streaming texture, the way the window presented before.
#include <SDL.h>
#include <cstdint>
#include <vector>
#include <benchmark/benchmark.h>
#include "benchmarks/bench_support.h"
#include "platform/hosts/picture_scale.h"
#include "platform/hosts/window_fit.h"
#include "platform/kit/kit.h"

namespace {

constexpr int kWidth = kit::kScreenWidth, kHeight = kit::kScreenHeight;

// A picture with some variety, as the back buffer holds one.
std::vector<std::uint32_t> Picture() {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i * 2654435761U) | 0xFF000000U;
    return pixels;
}

// Window pixels: 0 fits the picture's scale exactly; otherwise the output's own size.
void BM_WholePixelPresent(benchmark::State& state) {
    ReportFloor(state);
    const int outWidth = static_cast<int>(state.range(0)), outHeight = static_cast<int>(state.range(1));
    const std::vector<std::uint32_t> picture = Picture();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight));
    const PictureFit fit = FitPicture(outWidth, outHeight, kWidth, kHeight);
    ScalePicture(picture.data(), kWidth, kHeight, kWidth, out.data(), outWidth, outHeight, outWidth, fit, true);
    for (auto _ : state) {
        ScalePicture(picture.data(), kWidth, kHeight, kWidth, out.data(), outWidth, outHeight, outWidth, fit, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WholePixelPresent)
    ->Args({kWidth, kHeight})
    ->Args({1280, 960})
    ->Args({1920, 1440})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

// The present as it was: the picture into a streaming texture, cleared and copied scaled by
// SDL's software renderer into the window's pixels (a surface here).
void BM_SoftwareRendererPresent(benchmark::State& state) {
    ReportFloor(state);
    const int outWidth = static_cast<int>(state.range(0)), outHeight = static_cast<int>(state.range(1));
    const std::vector<std::uint32_t> picture = Picture();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, outWidth, outHeight, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SDL_Texture* texture = renderer != nullptr ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                                   SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                               : nullptr;
    if (texture == nullptr) {
        state.SkipWithError("no software renderer");
    } else {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);
        for (auto _ : state) {
            SDL_UpdateTexture(texture, nullptr, picture.data(), kWidth * 4);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            benchmark::DoNotOptimize(static_cast<std::uint32_t*>(surface->pixels)[0]);
        }
    }
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (surface != nullptr) SDL_FreeSurface(surface);
}
BENCHMARK(BM_SoftwareRendererPresent)->Args({kWidth, kHeight})->Args({1920, 1440})->Unit(benchmark::kMicrosecond);

}  // namespace
