// Replacing writes for the files in Data/: a crash or a full disk never leaves half a file.
#include "save/data_file.h"
#include <cstdio>
#include <filesystem>
#include <string>
#include "platform/system/file_open.h"
#include "platform/system/replace_file.h"

bool ReplaceFile(const char* path, const std::uint8_t* bytes, std::size_t size) {
    // The new contents go to a file of their own first; only a complete file is renamed
    // over the old one, which stays intact until then.
    const std::string temp = std::string(path) + ".new";
    std::error_code error;
    // Whatever holds the temporary name (left by a crash, or planted: a link, a FIFO) is removed,
    // never written through; the new file is then made afresh or not at all.
    std::filesystem::remove(temp, error);
    std::FILE* file = CreateNewFile(temp.c_str());
    if (file == nullptr) return false;
    bool ok = std::fwrite(bytes, 1, size, file) == size;
    ok = std::fflush(file) == 0 && ok;
    ok = ok && SyncFileToDisk(file);
    ok = std::fclose(file) == 0 && ok;
    ok = ok && MoveFileReplacing(temp.c_str(), path);
    if (!ok) {
        std::filesystem::remove(temp, error);
        return false;
    }
    return true;
}
