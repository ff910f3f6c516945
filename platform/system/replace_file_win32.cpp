// Replacing a file on Windows, where a plain rename onto an existing file fails.
#include "platform/system/replace_file.h"
#include <io.h>
#include <string>
#include <windows.h>

namespace {
// UTF-8 to the wide characters Windows' file calls take; empty if the text is not UTF-8.
std::wstring Widen(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide.data(), size);
    wide.resize(static_cast<std::size_t>(size - 1));
    return wide;
}
}  // namespace

bool SyncFileToDisk(std::FILE* file) { return _commit(_fileno(file)) == 0; }

bool MoveFileReplacing(const char* from, const char* to) {
    const std::wstring wideFrom = Widen(from), wideTo = Widen(to);
    if (wideFrom.empty() || wideTo.empty()) return false;
    // A target held open for a moment (a reader that takes no lock, a virus scanner) refuses the
    // replace; it is tried again for up to about a second.
    for (int tries = 0;; ++tries) {
        if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
            return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || tries >= 50) return false;
        Sleep(20);
    }
}
