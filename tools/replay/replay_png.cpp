// The replay tool's PNG pictures: the kit's one PNG writer, and writing a file in one go.
#include "tools/replay/replay_png.h"
#include <cstdio>
#include "platform/kit/png_picture.h"

std::string EncodePng(const std::vector<std::uint32_t>& argb, int width, int height, int scale) {
    if (width < 1 || height < 1 || scale < 1 || scale > kMostShotScale ||
        argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return {};
    }
    return PngOfPicture(argb.data(), width, height, width, scale);
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fclose(file) == 0 && written;
    return written;
}
