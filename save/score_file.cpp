// The best score in Data/Score.dat: four bytes, little-endian.
#include "save/score_file.h"
#include <cstdio>
#include <filesystem>
#include "platform/system/file_open.h"
#include "save/data_file.h"
#include "save/data_lock.h"

namespace {
const char* const kScorePath = "Data/Score.dat";

// The file's best; the default when it cannot be read, with `missing` set when nothing is there.
std::uint32_t ReadScoreFile(bool& missing) {
    missing = false;
    std::FILE* file = OpenRegularFile(kScorePath);
    if (file == nullptr) {
        // Anything else standing there (a folder, a FIFO, a file this user may not read) counts as
        // no file but is left as it is.
        // Without file access (a check of a run) nothing is there to look at.
        std::error_code error;
        missing = FileAccess() && std::filesystem::symlink_status(kScorePath, error).type() == std::filesystem::file_type::not_found;
        return kDefaultBestScore;
    }
    // A short file gives its bytes as the low-order bytes; the missing ones stay 0.
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    const std::size_t got = std::fread(bytes, 1, 4, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // Something that opens but cannot be read (a folder of that name, a disk error) counts as no
    // file, but is not written over: a passing error must not cost the stored best.
    if (failed) return kDefaultBestScore;
    std::uint32_t score = 0;
    for (std::size_t i = 0; i < got; ++i) score |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return score;
}
}  // namespace

std::uint32_t ReadBestScore() {
    // Without the lock the file is still read (a read never spoils it), but never written.
    const DataLock lock = HoldDataFolder(kReadWaitMillis);
    bool missing = false;
    const std::uint32_t score = ReadScoreFile(missing);
    if (lock == DataLock::Held) {
        if (missing) WriteBestScore(kDefaultBestScore);
        ReleaseDataFolder();
    } else if (missing) {
        SayNotSaved(lock, "the default best score");
    }
    return score;
}

BestSave SaveBestIfHigher(std::uint32_t score, void (*beforeStore)(void*, std::uint32_t), void* context) {
    const DataLock lock = HoldDataFolder(kWriteWaitMillis);
    if (lock != DataLock::Held) {
        SayNotSaved(lock, "the new best");
        return BestSave::NotStored;
    }
    bool missing = false;
    const bool higher = score > ReadScoreFile(missing);
    if (higher) {
        // The run first: a crash between the two leaves a run ahead of the score, never a score
        // without its run.
        if (beforeStore != nullptr) beforeStore(context, score);
        WriteBestScore(score);
    }
    ReleaseDataFolder();
    return higher ? BestSave::Stored : BestSave::NotHigher;
}

void WriteBestScore(std::uint32_t score) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(score), static_cast<std::uint8_t>(score >> 8),
        static_cast<std::uint8_t>(score >> 16), static_cast<std::uint8_t>(score >> 24)};
    ReplaceFile(kScorePath, bytes, sizeof bytes);  // a failure is silent
}
