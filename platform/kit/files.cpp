// Finding and opening the game's picture and sound files, also when their names differ in letter case.
#include <filesystem>
#include <strings.h>
#include "platform/system/file_open.h"
#include "platform/kit/asset_folder.h"
#include "platform/kit/internal.h"

// The game's file names come from a case-blind file system: "image/18_tg_Frame.bmp" must find
// "image/18_tg_frame.bmp". Only the last part of the name is matched this way.
std::string ResolveFileName(const char* fileName) {
    namespace fs = std::filesystem;
    if (fileName == nullptr) return {};
    const std::string written = InAssetFolder(fileName);
    std::error_code error;
    if (written.empty() || fs::exists(written, error)) return written;

    const std::size_t slash = written.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : written.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? written : written.substr(slash + 1);
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (strcasecmp(candidate.c_str(), name.c_str()) == 0) {
            return slash == std::string::npos ? candidate : folder + candidate;
        }
    }
    return written;
}

// Regular files only, opened without waiting: a FIFO, a device or a folder in place of a picture
// or a sound is unreadable, and never hangs the loading.
SDL_RWops* OpenGameFile(const std::string& path) {
    std::FILE* file = OpenRegularFile(path.c_str());
    if (file == nullptr) return nullptr;
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (stream == nullptr) std::fclose(file);
    return stream;
}
