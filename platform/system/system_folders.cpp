// The executable's folder through SDL, owner-only folders and the environment, per system.
#include "platform/system/system_folders.h"
#include <SDL.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#if defined(_WIN32)
#include <stdlib.h>
#else
#include <sys/stat.h>
#endif

std::string ExecutableFolder() {
    // SDL reads /proc/self/exe on Linux and asks the system elsewhere; it needs no SDL_Init.
    char* base = SDL_GetBasePath();
    if (base == nullptr) return {};
    std::string folder = base;
    SDL_free(base);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

std::string MakePrivateFolders(const std::string& folder) {
    namespace fs = std::filesystem;
    // The root ("/", "C:\") is never made or looked at: Windows cannot stat a bare "C:".
    const fs::path normal = fs::path(folder).lexically_normal();
    fs::path built = normal.root_path();
    for (const fs::path& part : normal.relative_path()) {
        if (part.empty()) continue;
        built /= part;
        std::error_code error;
        const fs::file_status status = fs::status(built, error);
        if (fs::is_directory(status)) continue;
        if (fs::exists(status)) return built.string() + " is not a folder";
#if defined(_WIN32)
        if (!fs::create_directory(built, error) && error) return built.string() + ": " + error.message();
#else
        if (mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
            return built.string() + ": " + std::strerror(errno);
        }
#endif
    }
    return {};
}

void SetEnvironmentValue(const char* name, const std::string& value) {
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

std::string RoamingAppData() {
#if defined(_WIN32)
    const char* value = std::getenv("APPDATA");
    return value == nullptr ? std::string() : std::string(value);
#else
    return {};
#endif
}
