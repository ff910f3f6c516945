// PNG pictures through stb_image_write, kept in memory and written in one go.
#include "platform/kit/png_picture.h"
#include <vector>

#if __has_include(<stb_image_write.h>) || __has_include(<stb/stb_image_write.h>)
// Turns ARGB words into PNG bytes in memory: the pixels are enlarged and repacked as RGB rows,
// then stb_image_write encodes them and a callback gathers its output in a string. This macro, set
// only where the header is found, selects that path; otherwise a stub returns an empty string.
#define STONESTOMP_PNG 1
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wpedantic"
#if __has_include(<stb_image_write.h>)
#include <stb_image_write.h>
#else
#include <stb/stb_image_write.h>
#endif
#pragma GCC diagnostic pop
#endif

namespace {
// 8 times 640x480 makes 5120x3840, far past any screen.
constexpr int kMostScale = 8;
}  // namespace

#ifdef STONESTOMP_PNG
const bool kPngWriting = true;

namespace {
// The context is the string PngOfPicture passes as &png; appending keeps the pieces in order
// however many calls deliver them.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}
}  // namespace

std::string PngOfPicture(const std::uint32_t* argb, int width, int height, int pitch, int scale) {
    // Pitch counts words, not bytes; one below width would make rows overlap.
    if (argb == nullptr || width < 1 || height < 1 || pitch < width || scale < 1 || scale > kMostScale) return {};
    const int outWidth = width * scale;
    const int outHeight = height * scale;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight) * 3);
    std::size_t at = 0;
    for (int y = 0; y < outHeight; ++y) {
        // Integer division repeats the source: at scale 3, output rows 0 to 2 read row 0 and row 3
        // reads row 1.
        const std::uint32_t* row = argb + static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(pitch);
        for (int x = 0; x < outWidth; ++x) {
            const std::uint32_t pixel = row[x / scale];
            // Shifts work on the value, so byte order doesn't matter: 0xFF102030 gives 0x10, 0x20,
            // 0x30.
            rgb[at++] = static_cast<unsigned char>(pixel >> 16);
            rgb[at++] = static_cast<unsigned char>(pixel >> 8);
            rgb[at++] = static_cast<unsigned char>(pixel);
        }
    }
    std::string png;
    // On failure, whatever was already appended is dropped.
    if (stbi_write_png_to_func(Append, &png, outWidth, outHeight, 3, rgb.data(), outWidth * 3) == 0) return {};
    return png;
}
#else
// Built without stb_image_write.h: no PNG pictures.
const bool kPngWriting = false;

// Empty also means wrong sizes in the other build; kPngWriting tells them apart.
std::string PngOfPicture(const std::uint32_t*, int, int, int, int) { return {}; }
#endif
