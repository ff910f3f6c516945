// libFuzzer target: ReadKeyConfigFile on any Data/KeyConfig.dat. The list is replaced exactly
// when the file holds a count n from 0 to kMostKeyCodes and at least n codes after it; otherwise
// it is untouched.
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "fuzz/fuzz_workdir.h"
#include "save/key_config.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterScratchFolder();
    return 0;
}

namespace {
std::int32_t Word(const std::uint8_t* b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                     static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteDataFile("Data/KeyConfig.dat", data, size);
    KeyConfig keys;
    const std::vector<std::int32_t> before = {1, 2, 3};
    keys.keyList = before;
    const int result = ReadKeyConfigFile(keys, "KeyConfig.dat");

    const bool whole = size >= 4 && Word(data) >= 0 && Word(data) <= kMostKeyCodes &&
                       static_cast<unsigned long long>(Word(data)) * 4 <= size - 4;
    if (whole) {
        std::vector<std::int32_t> codes;
        for (std::int32_t i = 0; i < Word(data); ++i) codes.push_back(Word(data + 4 + 4 * i));
        if (result != 0 || keys.keyList != codes) std::abort();
    } else if (result != -1 || keys.keyList != before) {
        std::abort();
    }
    return 0;
}
