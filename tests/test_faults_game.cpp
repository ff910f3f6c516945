// Whole scripted games under faults: missing or damaged pictures and sounds, a missing or
// unwritable Data/, damaged score and key files, and the clock wrapping during play.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include "battle/battle_scene.h"
#include "platform/hosts/scripted.h"
#include "tests/support/temp_dir.h"
#include "title/title_scene.h"
#include "tools/replay/replay_run.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t kDefaultBest = 3000000;
const Bytes kDefaultKeys = {7, 0, 0, 0, 200, 0, 0, 0, 205, 0, 0, 0, 208, 0, 0, 0,
                            203, 0, 0, 0, 44, 0, 0, 0, 45, 0, 0, 0, 42, 0, 0, 0};

const ParsedScript& FullGame() {
    static const ParsedScript script = [] {
        std::ifstream in(fs::path(STONESTOMP_SOURCE_DIR) / "tests/replays/full_game.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return ParseReplayScript(text.str());
    }();
    return script;
}

// What a played game showed, pass by pass.
struct GameLog {
    ReplayResult result;
    std::vector<int> phases;                // battle phases in the order they began
    std::vector<std::uint32_t> titleBests;  // the best each title showed
    std::uint32_t finalDistance = 0;
    bool newRecordShown = false;
    bool endedInTitle = false;
    std::string trace;
};

// Plays the whole game in the current folder. pixels: draw every frame into the back buffer.
// clockAt, when set, is called after each pass with the pass number and may move the clock.
GameLog Play(bool pixels, const std::function<void(long)>& clockAt = {}) {
    GameLog log;
    std::FILE* trace = std::tmpfile();
    ReplayOptions options;
    options.trace = trace;
    if (pixels) options.shots = {0};  // no pass 0: pixels are drawn, no picture is written
    bool inTitle = false;
    options.observer = [&](long pass, const TitleScene* title, const BattleScene* battle,
                           const std::vector<std::string>&) {
        if (title != nullptr) {
            if (!inTitle) log.titleBests.push_back(static_cast<std::uint32_t>(title->bestScore));
            inTitle = true;
        } else {
            inTitle = false;
            if (log.phases.empty() || log.phases.back() != static_cast<int>(battle->sequence.phase))
                log.phases.push_back(static_cast<int>(battle->sequence.phase));
            log.finalDistance = battle->advance.distance;
            log.newRecordShown = log.newRecordShown || battle->sequence.newRecordMark.visible;
        }
        if (clockAt) clockAt(pass);
    };
    log.result = RunReplay(FullGame(), options);
    log.endedInTitle = inTitle;
    std::rewind(trace);
    for (int c; (c = std::fgetc(trace)) != EOF;) log.trace += static_cast<char>(c);
    std::fclose(trace);
    return log;
}

// The game as it goes with every file in order, played once per test program.
const GameLog& Reference() {
    static const GameLog log = [] {
        TempWorkDir dir;
        LinkGameFiles(dir.path());
        return Play(false);
    }();
    return log;
}

// The run went through the whole game and back to the title, as the script plays it.
void ExpectWholeGame(const GameLog& log) {
    EXPECT_EQ(log.result.status, 0);
    EXPECT_EQ(log.result.passes, FullGame().totalFrames);
    EXPECT_EQ(log.phases, (std::vector<int>{0, 1, 2, 3, 4, -1}));
    EXPECT_EQ(log.titleBests.size(), 2u) << "a second title after the game";
    EXPECT_TRUE(log.endedInTitle);
    // Pictures, sounds and files never change the play itself.
    EXPECT_EQ(log.finalDistance, Reference().finalDistance);
}

Bytes Le32(std::uint32_t value) {
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// A working folder with the game's pictures and sounds linked in, or with the pictures copied
// (so that a test may damage them), or with neither.
enum class GameFiles { Linked, PicturesCopied, None };

class GameFolder : public TempWorkDir {
public:
    explicit GameFolder(bool withData = true, GameFiles files = GameFiles::Linked) : TempWorkDir(withData) {
        const fs::path game = STONESTOMP_GAME_DIR;
        if (files == GameFiles::Linked) LinkGameFiles(path());
        if (files != GameFiles::PicturesCopied) return;
        fs::copy(game / "image", path() / "image", fs::copy_options::recursive);
        fs::create_directory_symlink(game / "sound", path() / "sound");
    }
};

// Writes fail with EFBIG (SIGXFSZ ignored) while this lives, as on a full disk.
class NoFileSpace {
public:
    NoFileSpace() {
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~NoFileSpace() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    NoFileSpace(const NoFileSpace&) = delete;
    NoFileSpace& operator=(const NoFileSpace&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace

TEST(FaultsAssets, EveryPictureAndSoundMissing) {
    GameFolder folder(true, GameFiles::None);
    const GameLog log = Play(true);
    ExpectWholeGame(log);
    EXPECT_EQ(log.titleBests, (std::vector<std::uint32_t>{kDefaultBest, kDefaultBest}));
}

TEST(FaultsAssets, EmptyPictureAndSoundFolders) {
    GameFolder folder(true, GameFiles::None);
    fs::create_directory("image");
    fs::create_directory("sound");
    ExpectWholeGame(Play(true));
}

// One picture damaged in a given way: the game plays on, drawing the others.
struct BmpDamage {
    const char* name;
    const char* file;
    void (*damage)(Bytes& bmp);
};

void PutLe32(Bytes& bmp, std::size_t at, std::uint32_t value) {
    const Bytes word = Le32(value);
    std::copy(word.begin(), word.end(), bmp.begin() + static_cast<long>(at));
}

const BmpDamage kBmpDamages[] = {
    {"TruncatedInTheHeader", "image/00_g_golem.bmp", [](Bytes& b) { b.resize(30); }},
    {"TruncatedInThePixels", "image/00_g_golem.bmp", [](Bytes& b) { b.resize(b.size() / 2); }},
    {"EmptyFile", "image/04_tg_ground_chip.bmp", [](Bytes& b) { b.clear(); }},
    {"WrongMagic", "image/00_g_golem.bmp", [](Bytes& b) { b[0] = 'X'; }},
    {"HugeWidthAndHeight", "image/05_tg_mountain.bmp", [](Bytes& b) { PutLe32(b, 18, 0x7FFFFFFF); PutLe32(b, 22, 0x7FFFFFFF); }},
    {"NegativeWidth", "image/04_tg_ground_chip.bmp", [](Bytes& b) { PutLe32(b, 18, 0xFFFFFFF0u); }},
    {"PixelsPastTheEnd", "image/14_g_number.bmp", [](Bytes& b) { PutLe32(b, 10, 0x7FFFFFF0); }},
    {"BogusBitsPerPixel", "image/03_g_golem_ude3.bmp", [](Bytes& b) { b[28] = 7; b[29] = 0; }},
    {"BogusHeaderSize", "image/18_tg_frame.bmp", [](Bytes& b) { PutLe32(b, 14, 0xFFFFFFFFu); }},
    {"NotAPictureAtAll", "image/25_g_cursor_1.bmp", [](Bytes& b) { b.assign(100, 'z'); }},
    // Sides beyond the kit's limit are refused before anything is allocated.
    {"HeightMinus2To31", "image/04_tg_ground_chip.bmp", [](Bytes& b) { PutLe32(b, 22, 0x80000000u); }},
    {"Rle8Of16384By32769", "image/18_tg_frame.bmp", [](Bytes& b) {
         b.resize(64);
         PutLe32(b, 18, 16384); PutLe32(b, 22, 32769); b[28] = 8; PutLe32(b, 30, 1);
     }},
    {"OldHeader65535Square", "image/14_g_number.bmp", [](Bytes& b) {
         b.resize(26);
         PutLe32(b, 14, 12); b[18] = b[19] = b[20] = b[21] = 0xff; b[22] = 1; b[23] = 0; b[24] = 24; b[25] = 0;
     }},
};

class FaultsDamagedBmp : public ::testing::TestWithParam<BmpDamage> {};

TEST_P(FaultsDamagedBmp, WholeGameStillPlays) {
    GameFolder folder(true, GameFiles::PicturesCopied);
    Bytes bmp = ReadBytes(GetParam().file);
    ASSERT_GT(bmp.size(), 54u);
    GetParam().damage(bmp);
    WriteBytes(GetParam().file, bmp);
    ExpectWholeGame(Play(true));
}

INSTANTIATE_TEST_SUITE_P(Damages, FaultsDamagedBmp, ::testing::ValuesIn(kBmpDamages),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FaultsData, NoDataFolderStoresNothing) {
    GameFolder folder(false);
    WriteBytes("Score.dat", Le32(1));  // beside, not in Data/: never read
    const GameLog log = Play(false);
    ExpectWholeGame(log);
    EXPECT_EQ(log.titleBests, (std::vector<std::uint32_t>{kDefaultBest, kDefaultBest}));
    EXPECT_FALSE(fs::exists("Data")) << "the game never creates the folder";
}

TEST(FaultsData, DataIsAFile) {
    GameFolder folder(false);
    WriteBytes("Data", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'l', 'd', 'e', 'r'});
    const GameLog log = Play(false);
    ExpectWholeGame(log);
    EXPECT_EQ(log.titleBests, (std::vector<std::uint32_t>{kDefaultBest, kDefaultBest}));
    EXPECT_TRUE(fs::is_regular_file("Data"));
    EXPECT_EQ(ReadBytes("Data"), (Bytes{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'l', 'd', 'e', 'r'}));
}

TEST(FaultsData, FoldersInPlaceOfBothFiles) {
    GameFolder folder;
    fs::create_directory("Data/Score.dat");
    fs::create_directory("Data/KeyConfig.dat");
    const GameLog log = Play(false);
    ExpectWholeGame(log);
    EXPECT_EQ(log.titleBests, (std::vector<std::uint32_t>{kDefaultBest, kDefaultBest}))
        << "an unreadable score file counts as none";
    EXPECT_TRUE(fs::is_directory("Data/Score.dat"));
    EXPECT_TRUE(fs::is_directory("Data/KeyConfig.dat"));
    EXPECT_FALSE(fs::exists("Data/Score.dat.new"));
    EXPECT_FALSE(fs::exists("Data/KeyConfig.dat.new"));
}

TEST(FaultsData, NoRoomToWriteAnything) {
    GameFolder folder;
    GameLog log;
    {
        NoFileSpace full;
        log = Play(false);
    }
    ExpectWholeGame(log);
    // The empty lock file may be made (it takes no room); no data file, not even an empty or
    // temporary one, is left.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator("Data")) left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty() || (left == std::vector<std::string>{"Save.lock"} && fs::file_size("Data/Save.lock") == 0))
        << left.size() << " files left, the first " << (left.empty() ? "" : left[0]);
}

TEST(FaultsData, NoRoomForANewRecordKeepsTheOldOne) {
    GameFolder folder;
    WriteBytes("Data/Score.dat", Le32(1000));
    WriteBytes("Data/KeyConfig.dat", kDefaultKeys);
    GameLog log;
    {
        NoFileSpace full;
        log = Play(false);
    }
    ExpectWholeGame(log);
    EXPECT_TRUE(log.newRecordShown);
    EXPECT_EQ(ReadBytes("Data/Score.dat"), Le32(1000)) << "the failed write left the old best whole";
    EXPECT_EQ(log.titleBests, (std::vector<std::uint32_t>{1000, 1000}));
    EXPECT_FALSE(fs::exists("Data/Score.dat.new"));
}

// A score file of a damaged shape: read as its first bytes, rewritten only by a new record.
struct ScoreShape {
    const char* name;
    Bytes bytes;
    std::uint32_t best;
};

class FaultsScoreFile : public ::testing::TestWithParam<ScoreShape> {};

TEST_P(FaultsScoreFile, ReadAsItsLowBytesAndBeatenOrNot) {
    GameFolder folder;
    WriteBytes("Data/Score.dat", GetParam().bytes);
    const GameLog log = Play(false);
    ExpectWholeGame(log);
    ASSERT_EQ(log.titleBests.size(), 2u);
    EXPECT_EQ(log.titleBests[0], GetParam().best);
    const bool beaten = log.finalDistance > GetParam().best;
    EXPECT_EQ(log.newRecordShown, beaten);
    EXPECT_EQ(ReadBytes("Data/Score.dat"), beaten ? Le32(log.finalDistance) : GetParam().bytes);
    EXPECT_EQ(log.titleBests[1], beaten ? log.finalDistance : GetParam().best);
}

INSTANTIATE_TEST_SUITE_P(Shapes, FaultsScoreFile,
                         ::testing::Values(ScoreShape{"Empty", {}, 0},
                                           ScoreShape{"OneByte", {0x2a}, 42},
                                           ScoreShape{"TwoBytes", {0x0a, 0x00}, 10},
                                           ScoreShape{"ThreeBytes", {0x01, 0x02, 0x03}, 0x030201},
                                           ScoreShape{"TenBytes", {1, 0, 0, 0, 9, 9, 9, 9, 9, 9}, 1},
                                           ScoreShape{"Zero", {0, 0, 0, 0}, 0},
                                           ScoreShape{"Largest", {0xff, 0xff, 0xff, 0xff}, 0xffffffffu},
                                           ScoreShape{"HighBitSet", {0, 0, 0, 0x80}, 0x80000000u}),
                         [](const auto& param) { return std::string(param.param.name); });

// A key file of a damaged shape: replaced by the defaults when short, else left alone.
struct KeyShape {
    const char* name;
    Bytes bytes;
    bool rewritten;
};

class FaultsKeyFile : public ::testing::TestWithParam<KeyShape> {};

TEST_P(FaultsKeyFile, ShortFilesAreReplacedByTheDefaults) {
    GameFolder folder;
    WriteBytes("Data/KeyConfig.dat", GetParam().bytes);
    ExpectWholeGame(Play(false));
    EXPECT_EQ(ReadBytes("Data/KeyConfig.dat"), GetParam().rewritten ? kDefaultKeys : GetParam().bytes);
    EXPECT_FALSE(fs::exists("Data/KeyConfig.dat.new"));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FaultsKeyFile,
    ::testing::Values(KeyShape{"Empty", {}, true},
                      KeyShape{"OneByte", {3}, true},
                      KeyShape{"ThreeBytes", {3, 0, 0}, true},
                      KeyShape{"FewerCodesThanCounted", {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, true},
                      KeyShape{"HalfACode", {1, 0, 0, 0, 1, 0}, true},
                      KeyShape{"NegativeCount", {0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0}, true},
                      KeyShape{"HugeCount", {0xff, 0xff, 0xff, 0x7f, 1, 0, 0, 0}, true},
                      KeyShape{"NoCodes", {0, 0, 0, 0}, false},
                      KeyShape{"TrailingBytes", {1, 0, 0, 0, 0xfb, 0xff, 0xff, 0xff, 9, 9}, false}),
    [](const auto& param) { return std::string(param.param.name); });

// The clock wraps from 2^31 - 1 to 0 a few frames after the given pass. Play is counted in
// frames, so the game goes exactly as it does without the wrap, and no frame sleeps longer
// than the 16 ms frame.
class FaultsClockWrap : public ::testing::TestWithParam<long> {};

TEST_P(FaultsClockWrap, GameGoesOnUnchanged) {
    GameFolder folder;
    const long wrapAfter = GetParam();
    long long lastSleep = 0;
    long long longestSleep = 0;
    bool wrapped = false;
    int lastClock = 0;
    const GameLog log = Play(false, [&](long pass) {
        const long long slept = kit::ScriptTotalSleep() - lastSleep;
        lastSleep = kit::ScriptTotalSleep();
        longestSleep = std::max(longestSleep, slept);
        wrapped = wrapped || kit::ScriptClock() < lastClock;
        if (pass == wrapAfter) kit::ScriptSetClock(INT_MAX - 300);
        lastClock = kit::ScriptClock();
    });
    ExpectWholeGame(log);
    EXPECT_TRUE(wrapped) << "the clock went past 2^31 - 1 and started again";
    EXPECT_LE(longestSleep, 16);
    EXPECT_TRUE(log.trace == Reference().trace) << "the game went differently";
}

// In the title's intro, in play, and in the game-over sequence.
INSTANTIATE_TEST_SUITE_P(Passes, FaultsClockWrap, ::testing::Values(3L, 500L, 1000L));
