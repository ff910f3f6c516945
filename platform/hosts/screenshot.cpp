// Screenshot files: named by date and time, never written over, failures said and survived.
#include "platform/hosts/screenshot.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include "platform/hosts/host.h"
#include "platform/kit/png_picture.h"

namespace {
// Pictures taken within one second get -2, -3, ...; past this many the key is being held down
// by something, and the picture is skipped.
constexpr int kMostAttempts = 100;
}  // namespace

std::string ScreenshotName(std::time_t when, int attempt) {
    char stamp[32] = "unknown-time";
    if (const std::tm* local = std::localtime(&when)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", local);
    std::string name = std::string("StoneStomp-") + stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + ".png";
}

std::string SaveScreenshot(const std::uint32_t* pixels, int pitch) {
    namespace fs = std::filesystem;
    if (!kPngWriting) return "stonestomp: this build writes no screenshots (built without stb_image_write.h)";
    const std::string png = PngOfPicture(pixels, kBackBufferWidth, kBackBufferHeight, pitch, 1);
    if (png.empty()) return "stonestomp: the screenshot could not be made";
    std::error_code error;
    fs::create_directory(kScreenshotFolder, error);
    const std::time_t now = std::time(nullptr);
    for (int attempt = 1; attempt <= kMostAttempts; ++attempt) {
        const std::string path = (fs::path(kScreenshotFolder) / ScreenshotName(now, attempt)).string();
        // Whatever is already there (another picture, a link) is never written over.
        if (fs::exists(fs::symlink_status(path, error))) continue;
        errno = 0;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return "stonestomp: the screenshot could not be written to " + path + ": " + std::strerror(errno);
        bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
        const int writeError = errno;
        written = std::fclose(file) == 0 && written;
        if (!written) {
            std::remove(path.c_str());
            return "stonestomp: the screenshot could not be written to " + path + ": " +
                   std::strerror(writeError != 0 ? writeError : EIO);
        }
        return "stonestomp: screenshot saved to " + (fs::absolute(path, error)).string();
    }
    return "stonestomp: too many screenshots this second; this one was skipped";
}
