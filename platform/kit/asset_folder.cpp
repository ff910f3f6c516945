// The folder the game's picture and sound names are read under.
#include "platform/kit/asset_folder.h"
#include <filesystem>
#include "platform/kit/internal.h"

void SetAssetFolder(const std::string& folder) { Core().assetFolder = folder; }

std::string InAssetFolder(const char* fileName) {
    const std::string& assetFolder = Core().assetFolder;
    const std::string name = fileName == nullptr ? "" : fileName;
    if (assetFolder.empty() || name.empty() || std::filesystem::path(name).is_absolute()) return name;
    return (std::filesystem::path(assetFolder) / name).string();
}
