// libFuzzer target: ReadBestScore on any Data/Score.dat. A file that opens is read as its first
// four bytes, little-endian, the missing ones 0, and is never rewritten by the read.
#include <cstdint>
#include <cstdlib>
#include "fuzz/fuzz_workdir.h"
#include "save/score_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteDataFile("Data/Score.dat", data, size);
    std::uint32_t expected = 0;
    for (std::size_t i = 0; i < size && i < 4; ++i) expected |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    if (ReadBestScore() != expected) std::abort();
    if (ReadDataFile("Data/Score.dat") != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
    return 0;
}
