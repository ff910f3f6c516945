// libFuzzer target: the kit's picture loading (its own BMP reader and SDL_LoadBMP behind it) on
// any file. A picture whose header declares more than the kit's limit is refused; any other
// loads exactly when SDL_LoadBMP loads it, with SDL's size and SDL's pixels, keyed as the kit keys.
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>
#include "fuzz/fuzz_workdir.h"
#include "platform/kit/kit.h"
#include "platform/kit/internal.h"
#include "platform/hosts/scripted.h"

namespace {
constexpr std::uint32_t kKey = 0x8080FF;  // the game's transparent colour, 128 128 255
// Larger (allowed) pictures cost a second or more each: the hostile-files test covers them.
constexpr std::int64_t kMostFuzzedPixels = std::int64_t{1} << 20;
const char* const kPath = "image/fuzzed.bmp";

std::uint32_t Le(const std::uint8_t* b, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | b[i];
    return value;
}

// The sides the header declares, read as SDL_LoadBMP reads them (absolute values); 0, 0 when the
// file ends before both sides or is no BMP.
void DeclaredSides(const std::uint8_t* data, std::size_t size, std::int64_t& width, std::int64_t& height) {
    width = height = 0;
    if (size < 18 || data[0] != 'B' || data[1] != 'M') return;
    if (Le(data + 14, 4) == 12) {
        if (size < 22) return;
        width = Le(data + 18, 2);
        height = Le(data + 20, 2);
    } else if (size >= 26) {
        width = static_cast<std::int32_t>(Le(data + 18, 4));
        height = static_cast<std::int32_t>(Le(data + 22, 4));
    }
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterScratchFolder();
    if (mkdir("image", 0755) != 0) std::abort();
    kit::UseScriptedKit({.drawPixels = true, .recordDrawCalls = false});
    if (kit::PlatformInit() != 0) std::abort();
    kit::SetTransparentColor(128, 128, 255);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int64_t width = 0, height = 0;
    DeclaredSides(data, size, width, height);
    const bool tooLarge = width > kMostPictureSide || height > kMostPictureSide || width * height > kMostPicturePixels;
    if (!tooLarge && width * height > kMostFuzzedPixels) return 0;
    WriteDataFile(kPath, data, size);

    const int image = kit::LoadImage(kPath);
    const Uint32* pixels = nullptr;
    int pitch = 0;
    SDL_Rect source{};
    const bool kept = image != -1 && FindImagePixels(image, &pixels, &pitch, &source);
    if (tooLarge) {
        if (image != -1) std::abort();
        kit::FreeAllImages();
        return 0;
    }

    SDL_Surface* loaded = SDL_LoadBMP(kPath);
    if ((loaded != nullptr) != (image != -1)) std::abort();
    if (loaded != nullptr) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        if (argb == nullptr || !kept || source.x != 0 || source.y != 0 || source.w != argb->w || source.h != argb->h ||
            pitch != argb->w)
            std::abort();
        for (int y = 0; y < argb->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(argb->pixels) +
                                                                     static_cast<std::ptrdiff_t>(y) * argb->pitch);
            const Uint32* mine = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
            for (int x = 0; x < argb->w; ++x) {
                const std::uint32_t rgb = row[x] & 0xFFFFFFU;
                if (mine[x] != (rgb == kKey ? rgb : rgb | 0xFF000000U)) std::abort();
            }
        }
        SDL_FreeSurface(argb);
        SDL_FreeSurface(loaded);
    }
    kit::FreeAllImages();
    return 0;
}
