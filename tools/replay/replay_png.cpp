// PNG pictures through stb_image_write, kept in memory and written in one go.
#include "tools/replay/replay_png.h"
#include <cstdio>

#if __has_include(<stb_image_write.h>)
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
#include <stb_image_write.h>
#pragma GCC diagnostic pop
#endif

#ifdef STONESTOMP_PNG
const bool kPngWriting = true;

namespace {
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}
}  // namespace

std::string EncodePng(const std::vector<std::uint32_t>& argb, int width, int height, int scale) {
    if (width < 1 || height < 1 || scale < 1 || scale > kMostShotScale ||
        argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return {};
    }
    const int outWidth = width * scale;
    const int outHeight = height * scale;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight) * 3);
    std::size_t at = 0;
    for (int y = 0; y < outHeight; ++y) {
        const std::uint32_t* row = argb.data() + static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(width);
        for (int x = 0; x < outWidth; ++x) {
            const std::uint32_t pixel = row[x / scale];
            rgb[at++] = static_cast<unsigned char>(pixel >> 16);
            rgb[at++] = static_cast<unsigned char>(pixel >> 8);
            rgb[at++] = static_cast<unsigned char>(pixel);
        }
    }
    std::string png;
    if (stbi_write_png_to_func(Append, &png, outWidth, outHeight, 3, rgb.data(), outWidth * 3) == 0) return {};
    return png;
}
#else
// Built without stb_image_write.h (libstb-dev): no PNG pictures.
const bool kPngWriting = false;

std::string EncodePng(const std::vector<std::uint32_t>&, int, int, int) { return {}; }
#endif

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fclose(file) == 0 && written;
    return written;
}
