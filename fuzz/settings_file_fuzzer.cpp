// libFuzzer target: ParseSettings on any Data/Settings.txt. Every setting stays within its range,
// what is read is written back and read again the same, and ReadSettingsFile reads the file as
// ParseSettings reads its first kMostSettingsBytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include "fuzz/fuzz_workdir.h"
#include "save/settings_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const PlayerSettings s = ParseSettings(text);
    const bool inRange = s.musicVolume >= 0 && s.musicVolume <= 100 && s.effectsVolume >= 0 &&
                         s.effectsVolume <= 100 && s.scale >= 0 && s.scale <= kMostScale && s.deadZone >= 0 &&
                         s.deadZone <= kMostDeadZone && s.pointerSpeed >= kLeastPointerSpeed &&
                         s.pointerSpeed <= kMostPointerSpeed;
    if (!inRange) std::abort();
    if (FormatSettings(ParseSettings(FormatSettings(s))) != FormatSettings(s)) std::abort();
    WriteDataFile(kSettingsPath, data, size);
    const std::string first = text.substr(0, kMostSettingsBytes);
    if (FormatSettings(ReadSettingsFile()) != FormatSettings(ParseSettings(first))) std::abort();
    return 0;
}
