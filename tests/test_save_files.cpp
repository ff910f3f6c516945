// The score file and the key configuration file: bytes on disk, damaged files, failed writes.
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include "save/key_config.h"
#include "save/score_file.h"
#include "tests/support/temp_dir.h"

namespace {
using Bytes = std::vector<unsigned char>;

// The layout is a little-endian 32-bit count followed by that many 32-bit codes. The count here is
// 7, then 0xc8 = 200, 0xcd = 205 and so on, 4 + 7 * 4 = 32 bytes in all. It has to stay in step
// with kDefaultKeys.
const Bytes kDefaultKeyFile = {0x07, 0, 0, 0, 0xc8, 0, 0, 0, 0xcd, 0, 0, 0, 0xd0, 0, 0, 0,
                               0xcb, 0, 0, 0, 0x2c, 0, 0, 0, 0x2d, 0, 0, 0, 0x2a, 0, 0, 0};
const std::vector<std::int32_t> kDefaultKeys = {200, 205, 208, 203, 44, 45, 42};

// Makes every file write beyond `bytes` fail, as a full disk would, until destroyed.
class FileSizeLimit {
public:
    // A write beyond RLIMIT_FSIZE raises SIGXFSZ, which kills the process by default. With the
    // signal ignored, the write fails with an error instead, which is what the code under test has
    // to handle.
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the handler does, so the limit is never in force while the signal
    // could still kill the process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};
}  // namespace

TEST(ScoreFile, MissingFileIsWrittenWithTheDefault) {
    TempWorkDir dir;
    EXPECT_EQ(ReadBestScore(), 3000000u);
    // 3000000 is 0x002dc6c0, stored lowest byte first.
    EXPECT_EQ(ReadBytes("Data/Score.dat"), (Bytes{0xc0, 0xc6, 0x2d, 0x00}));
    EXPECT_FALSE(std::filesystem::exists("Data/Score.dat.new"));
}

TEST(ScoreFile, ReadsWhatever4BytesOrFewerHold) {
    struct Case { Bytes file; std::uint32_t best; };
    // Absent high bytes count as zero, so {0x0a, 0x00} reads as 10 and an empty file as 0, not as
    // the default a missing file gives. Bytes after the fourth are ignored: 01 02 03 04 followed
    // by nines is 0x04030201.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0u},
        {{0x0a, 0x00}, 10u},
        {{}, 0u},
        {{0xff, 0xff, 0xff, 0xff}, 4294967295u},
        {{0x01, 0x02, 0x03, 0x04, 9, 9, 9, 9, 9, 9}, 0x04030201u},
    };
    for (const auto& c : cases) {
        TempWorkDir dir;
        WriteBytes("Data/Score.dat", c.file);
        EXPECT_EQ(ReadBestScore(), c.best);
        EXPECT_EQ(ReadBytes("Data/Score.dat"), c.file) << "a file that was read is never rewritten";
    }
}

TEST(ScoreFile, SomethingUnreadableInItsPlaceGivesTheDefault) {
    TempWorkDir dir;
    // A directory exists under the name but cannot be read as a file. The default is returned and,
    // unlike a missing file, it is not replaced by one.
    std::filesystem::create_directory("Data/Score.dat");
    EXPECT_EQ(ReadBestScore(), 3000000u);
    EXPECT_TRUE(std::filesystem::is_directory("Data/Score.dat"));
}

TEST(ScoreFile, WriteLeavesExactlyFourBytes) {
    TempWorkDir dir;
    // The old file is longer than a score, so any of its bytes surviving behind the new four would
    // show up in the comparison below.
    WriteBytes("Data/Score.dat", Bytes(10, 7));
    WriteBestScore(0x12345678u);
    EXPECT_EQ(ReadBytes("Data/Score.dat"), (Bytes{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(ReadBestScore(), 0x12345678u);
}

TEST(ScoreFile, NoDataFolderGivesTheDefaultAndCreatesNothing) {
    // With false the working directory has no Data folder. Reading and writing must both cope with
    // that without creating one.
    TempWorkDir dir(false);
    EXPECT_EQ(ReadBestScore(), 3000000u);
    // The write is dropped, so the next read still finds nothing and gives the default rather than
    // 5.
    WriteBestScore(5u);
    EXPECT_EQ(ReadBestScore(), 3000000u);
    EXPECT_FALSE(std::filesystem::exists("Data"));
}

TEST(ScoreFile, WriteFailingHalfWayKeepsTheOldBest) {
    TempWorkDir dir;
    WriteBestScore(123456u);
    {
        FileSizeLimit limit(2);  // the new file gets two bytes, then the disk is "full"
        WriteBestScore(654321u);
    }
    // The old best survives because the new bytes go to a separate file first. Had they gone
    // straight over Data/Score.dat, two bytes of 654321 would now stand in it.
    EXPECT_EQ(ReadBestScore(), 123456u);
    EXPECT_FALSE(std::filesystem::exists("Data/Score.dat.new"));
}

// Whatever holds the temporary name (left by a kill, or planted) is never written through: the
// new best lands in Data/Score.dat, and a file a link points to keeps its bytes.
TEST(ScoreFile, WhateverHoldsTheTemporaryNameIsNeverWrittenThrough) {
    struct Case { const char* name; void (*plant)(const std::filesystem::path& outside); };
    // Each row would betray a plain open of the temporary name in its own way: the first link
    // would overwrite the file elsewhere, the dangling one would create its "-none" target, and
    // the FIFO would block a writer that has no reader.
    const Case cases[] = {
        {"link to a file elsewhere", [](const auto& outside) { std::filesystem::create_symlink(outside, "Data/Score.dat.new"); }},
        {"dangling link", [](const auto& outside) { std::filesystem::create_symlink(outside.string() + "-none", "Data/Score.dat.new"); }},
        {"FIFO", [](const auto&) { ASSERT_EQ(mkfifo("Data/Score.dat.new", 0644), 0); }},
        {"half-written file", [](const auto&) { WriteBytes("Data/Score.dat.new", {1, 2}); }},
    };
    for (const auto& c : cases) {
        TempWorkDir dir;
        const std::filesystem::path outside = dir.path() / "elsewhere";
        WriteBytes(outside, {'k', 'e', 'e', 'p'});
        WriteBytes("Data/Score.dat", {1, 0, 0, 0});
        // An ASSERT inside a plant function returns from that function only, so the checks below
        // still run after a failed mkfifo.
        c.plant(outside);
        WriteBestScore(0x01020304u);
        EXPECT_EQ(ReadBytes("Data/Score.dat"), (Bytes{4, 3, 2, 1})) << c.name;
        EXPECT_FALSE(std::filesystem::is_symlink("Data/Score.dat")) << c.name;
        // symlink_status looks at the name itself. A plain exists() follows links and would call a
        // leftover dangling link absent.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("Data/Score.dat.new"))) << c.name;
        EXPECT_EQ(ReadBytes(outside), (Bytes{'k', 'e', 'e', 'p'})) << c.name;
        EXPECT_FALSE(std::filesystem::exists(outside.string() + "-none")) << c.name;
    }
}

// A FIFO in place of either file is unreadable, and is read without waiting for a writer.
TEST(SaveFiles, FifosReadAsUnreadableAtOnce) {
    TempWorkDir dir;
    ASSERT_EQ(mkfifo("Data/Score.dat", 0644), 0);
    ASSERT_EQ(mkfifo("Data/KeyConfig.dat", 0644), 0);
    EXPECT_EQ(ReadBestScore(), 3000000u);
    EXPECT_TRUE(std::filesystem::is_fifo("Data/Score.dat")) << "not a stored best: left alone";
    KeyConfig keys;
    // The 9 is a marker: if the failed read cleared or partly filled the list, the comparison
    // below would notice.
    keys.keyList = {9};
    EXPECT_EQ(ReadKeyConfigFile(keys, "KeyConfig.dat"), -1);
    EXPECT_EQ(keys.keyList, (std::vector<std::int32_t>{9}));
}

// The announced count is held against the file's size and a cap before anything is read: a
// sparse file of gigabytes announcing 2^31 - 1 codes is refused at once.
TEST(KeyConfig, CountsBeyondTheCapReadLikeAShortFile) {
    struct Case { std::int32_t count; off_t size; int result; };
    // In each row the file is exactly as long as its count demands, so only the cap can refuse it.
    // For 2^31 - 1 codes that is 4 + 4 * (2^31 - 1) = 2^33 bytes, the 8 GiB given. The off_t
    // arithmetic keeps these sizes from overflowing an int.
    const Case cases[] = {
        {kMostKeyCodes, 4 + 4 * off_t{kMostKeyCodes}, 0},
        {kMostKeyCodes + 1, 4 + 4 * off_t{kMostKeyCodes + 1}, -1},
        {0x7fffffff, off_t{8} << 30, -1},
    };
    for (const auto& c : cases) {
        TempWorkDir dir;
        const auto n = static_cast<std::uint32_t>(c.count);
        WriteBytes("Data/KeyConfig.dat", {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                          static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)});
        // truncate lengthens the file with a hole that reads as zeros and takes up next to no disk
        // space, so the accepted row yields a list of zero codes.
        ASSERT_EQ(truncate("Data/KeyConfig.dat", c.size), 0);
        KeyConfig keys;
        EXPECT_EQ(ReadKeyConfigFile(keys, "KeyConfig.dat"), c.result) << c.count;
        EXPECT_EQ(keys.keyList.size(), c.result == 0 ? static_cast<std::size_t>(c.count) : 0u) << c.count;
    }
}

// LoadKeyConfig turns a failed read into the default list and writes that list back.
// ReadKeyConfigFile on its own only returns -1.
TEST(KeyConfig, MissingOrShortFileGivesDefaultsAndIsRewritten) {
    const Bytes shortFiles[] = {
        {},                              // empty
        {0x03, 0x00, 0x00},              // shorter than the count
        {0x03, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0},  // announces three, holds two
        {0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0},     // negative count
        {0xff, 0xff, 0xff, 0x7f, 1, 0, 0, 0},     // a count no file this size can hold
    };
    {
        // The missing file has a block of its own because every row of shortFiles, even the empty
        // one, puts a file on disk first.
        TempWorkDir dir;
        KeyConfig keys;
        LoadKeyConfig(keys);
        EXPECT_EQ(keys.keyList, kDefaultKeys);
        EXPECT_EQ(ReadBytes("Data/KeyConfig.dat"), kDefaultKeyFile);
    }
    for (const auto& file : shortFiles) {
        TempWorkDir dir;
        WriteBytes("Data/KeyConfig.dat", file);
        KeyConfig keys;
        LoadKeyConfig(keys);
        EXPECT_EQ(keys.keyList, kDefaultKeys);
        EXPECT_EQ(ReadBytes("Data/KeyConfig.dat"), kDefaultKeyFile);
    }
}

TEST(KeyConfig, FileThatReadsInFullIsTakenAsItStandsAndKept) {
    struct Case { Bytes file; std::vector<std::int32_t> keys; };
    // A count of zero is a complete file, so it gives an empty list and not the defaults. Codes
    // are not checked for range: 0xfffffffb is taken as -5 and 0x03e7 as 999.
    const Case cases[] = {
        {{0, 0, 0, 0}, {}},
        {{3, 0, 0, 0, 0, 0, 0, 0, 0xfb, 0xff, 0xff, 0xff, 0xe7, 0x03, 0, 0}, {0, -5, 999}},
        {{2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, {1, 2}},  // the third code is ignored
    };
    for (const auto& c : cases) {
        TempWorkDir dir;
        WriteBytes("Data/KeyConfig.dat", c.file);
        KeyConfig keys;
        LoadKeyConfig(keys);
        EXPECT_EQ(keys.keyList, c.keys);
        // A successful load writes nothing back, so even the surplus third code stays on disk.
        EXPECT_EQ(ReadBytes("Data/KeyConfig.dat"), c.file);
    }
}

TEST(KeyConfig, ReadFailureLeavesTheListAlone) {
    TempWorkDir dir;
    KeyConfig keys;
    keys.keyList = {7};
    EXPECT_EQ(ReadKeyConfigFile(keys, "KeyConfig.dat"), -1);
    // Three bytes cannot hold the count, so this fails at a different point from the missing file
    // above, again without touching the list.
    WriteBytes("Data/KeyConfig.dat", {1, 0, 0});
    EXPECT_EQ(ReadKeyConfigFile(keys, "KeyConfig.dat"), -1);
    EXPECT_EQ(keys.keyList, (std::vector<std::int32_t>{7}));
}

TEST(KeyConfig, NoDataFolderUsesDefaultsAndWritesNothing) {
    TempWorkDir dir(false);
    KeyConfig keys;
    LoadKeyConfig(keys);
    EXPECT_EQ(keys.keyList, kDefaultKeys);
    EXPECT_EQ(WriteKeyConfigFile(keys, "KeyConfig.dat"), -1);
    EXPECT_FALSE(std::filesystem::exists("Data"));
}

TEST(KeyConfig, WriteFailingHalfWayKeepsTheOldFile) {
    TempWorkDir dir;
    const Bytes old = {1, 0, 0, 0, 9, 0, 0, 0};
    WriteBytes("Data/KeyConfig.dat", old);
    KeyConfig keys;
    keys.keyList = kDefaultKeys;
    {
        // Seven codes need 32 bytes, so the write stops after 10. The old file is only 8 bytes
        // long, and it must come through whole.
        FileSizeLimit limit(10);
        EXPECT_EQ(WriteKeyConfigFile(keys, "KeyConfig.dat"), -1);
    }
    EXPECT_EQ(ReadBytes("Data/KeyConfig.dat"), old);
}

// --bind's rewrite: the other codes stay, a damaged file starts from the defaults, a short one is
// filled up with them, a long one keeps its extra codes; a file that cannot be replaced stays.
TEST(KeyConfig, BindingReplacesOneCodeAndKeepsTheRest) {
    struct Case {
        const char* name;
        Bytes file;
        int position;
        std::vector<std::int32_t> keys;
    };
    // In the short row, codes 2 to 4 come from the defaults, 57 lands at position 5 and the list
    // ends there, with no seventh code added. The damaged row announces three codes and holds one,
    // so even that one is discarded.
    const Case cases[] = {
        {"missing", {}, 6, {200, 205, 208, 203, 44, 45, 57}},
        {"defaults", kDefaultKeyFile, 0, {17, 205, 208, 203, 44, 45, 42}},
        {"damaged", {0x03, 0, 0, 0, 1, 0, 0, 0}, 4, {200, 205, 208, 203, 57, 45, 42}},
        {"short", {2, 0, 0, 0, 0x11, 0, 0, 0, 0x1f, 0, 0, 0}, 5, {17, 31, 208, 203, 44, 57}},
        {"long",
         {8, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0},
         6, {1, 2, 3, 4, 5, 6, 57, 8}},
    };
    for (const Case& c : cases) {
        TempWorkDir dir;
        // An empty file would be a damaged one, so this row must leave the name absent.
        if (std::string(c.name) != "missing") WriteBytes("Data/KeyConfig.dat", c.file);
        const std::int32_t code = c.position == 0 ? 17 : 57;
        ASSERT_EQ(BindKeyConfig(c.position, code), 0) << c.name;
        KeyConfig keys;
        ASSERT_EQ(ReadKeyConfigFile(keys, "KeyConfig.dat"), 0) << c.name;
        EXPECT_EQ(keys.keyList, c.keys) << c.name;
    }
    TempWorkDir noData(false);
    EXPECT_EQ(BindKeyConfig(6, 57), -1) << "no Data/ folder";
    TempWorkDir dir;
    WriteBytes("Data/KeyConfig.dat", kDefaultKeyFile);
    // The last position that can be bound is 6, as positions count from 0.
    EXPECT_EQ(BindKeyConfig(7, 57), -1) << "no such position";
    {
        FileSizeLimit full(8);
        EXPECT_EQ(BindKeyConfig(6, 57), -1) << "a full disk";
    }
    // One comparison covers both refusals above, since neither may change the file.
    EXPECT_EQ(ReadBytes("Data/KeyConfig.dat"), kDefaultKeyFile);
}
