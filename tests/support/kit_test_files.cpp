// Small picture and sound files made on the spot for the kit's tests.
#include "tests/support/kit_test_files.h"
#include <SDL.h>
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {
// Makes throwaway input files: pictures go through an SDL surface, while sounds are written byte
// by byte, each header number lowest byte first. TempFolder gives them a place and deletes it with
// its contents when it goes out of scope.
void PutLittle(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFFU));
}
}  // namespace

TempFolder::TempFolder() {
    static std::atomic<int> serial{0};
    const auto base = std::filesystem::temp_directory_path();
    // The process id separates test programs running side by side; the counter separates folders
    // within one.
    path_ = (base / ("stonestomp-kit-" + std::to_string(getpid()) + "-" + std::to_string(serial++))).string();
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code form does not throw for file system errors, which a destructor must not let
    // out.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::File(const std::string& name) const { return path_ + "/" + name; }

void WriteBmp(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    if (surface == nullptr) throw std::runtime_error(SDL_GetError());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The vector must hold at least width × height entries; nothing checks this.
            const std::uint32_t colour = pixels[static_cast<std::size_t>(y * width + x)];
            // Rows are stepped by pitch because SDL pads them: 5 pixels take 15 bytes but a row of
            // 16.
            Uint8* p = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 3;
            p[0] = static_cast<Uint8>(colour >> 16);
            p[1] = static_cast<Uint8>(colour >> 8);
            p[2] = static_cast<Uint8>(colour);
        }
    }
    const int saved = SDL_SaveBMP(surface, path.c_str());
    // Freed before the result is tested, so a failed save does not leak the surface.
    SDL_FreeSurface(surface);
    if (saved != 0) throw std::runtime_error(SDL_GetError());
}

void WriteWav(const std::string& path, int millis) {
    // Whole samples only: 1000 ms gives 44100 samples and 88200 bytes. The product fits 32 bits up
    // to 97391 ms.
    const std::uint32_t samples = 44100U * static_cast<std::uint32_t>(millis) / 1000U;
    const std::uint32_t dataBytes = samples * 2U;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 of header - 8 = 36.
    PutLittle(out, 36U + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLittle(out, 16, 4);       // format chunk size
    PutLittle(out, 1, 2);        // PCM
    PutLittle(out, 1, 2);        // mono
    PutLittle(out, 44100, 4);    // sample rate
    PutLittle(out, 88200, 4);    // bytes per second
    PutLittle(out, 2, 2);        // block align
    PutLittle(out, 16, 2);       // bits per sample
    out.write("data", 4);
    PutLittle(out, dataBytes, 4);
    for (std::uint32_t i = 0; i < dataBytes; ++i) out.put('\0');
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}
