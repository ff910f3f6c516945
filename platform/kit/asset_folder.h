// Where the kit finds the game's pictures and sounds when they are not in the working folder.
#pragma once
#include <string>

// Called once by the start-up, before the kit starts, in installed mode (or when Data/ is kept
// elsewhere): relative picture and sound names are looked up under this folder from then on.
// "" (the default) reads them from the working folder.
void SetAssetFolder(const std::string& folder);

// Called by the kit's file-name resolution: the name under the asset folder when one is set and
// the name is relative; otherwise the name as given.
std::string InAssetFolder(const char* fileName);
