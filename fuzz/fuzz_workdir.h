// A scratch working folder with a Data/ folder for the file fuzzers, and the file they read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Moves into a fresh folder holding an empty Data/; the fuzzing run stays there. A memory-backed
// folder when there is one: a million file writes on a disk cost minutes.
inline void EnterScratchFolder() {
    struct stat info {};
    std::string pattern = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
    pattern += "/stonestomp-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0 || mkdir("Data", 0755) != 0) std::abort();
    static std::string folder;
    folder = pattern;
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    });
}

// A new file each time (not one cut to zero, which some file systems flush to disk on close).
inline void WriteDataFile(const char* path, const std::uint8_t* data, std::size_t size) {
    unlink(path);
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

inline std::string ReadDataFile(const char* path) {
    std::string bytes;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return "<missing>";
    for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
    std::fclose(file);
    return bytes;
}
