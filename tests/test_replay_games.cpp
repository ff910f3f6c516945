// Whole games played from the scripts in tests/replays, checked by what they leave behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "battle/battle_scene.h"
#include "title/title_scene.h"
#include "tests/support/temp_dir.h"
#include "tools/replay/replay_run.h"
#include "platform/kit/kit.h"

namespace {
namespace fs = std::filesystem;

// Plays scripts through RunReplay in temporary game folders and checks the outcome. Play is the
// centre: its observer sees each pass and fills a GameLog with title states, battle phases, sounds
// and distance, and the trace is read back afterwards. The folder has to exist before Play,
// because the score file is reached by a path relative to the working directory. The remaining
// tests call RunReplay or ParseReplayScript directly, for screen shots, malformed scripts and runs
// that end early.
ParsedScript LoadScript(const char* name) {
    const ParsedScript script = ParseReplayScript(ReadText(fs::path(STONESTOMP_SOURCE_DIR) / "tests/replays" / name));
    EXPECT_EQ(script.errorLine, 0) << script.error;
    return script;
}

// A copy of the game folder, with an empty Data/, as the working directory.
class GameFolder : public TempWorkDir {
public:
    GameFolder() { LinkGameFiles(path()); }
};

struct GameLog {
    std::vector<int> titleStates;        // one a title pass
    // Grows together with titleStates, so one index names the same title pass in both.
    std::vector<int> manualPages;
    std::vector<int> phases;             // phases in the order they were first seen
    std::vector<std::uint32_t> titleBests;  // the best each new title showed
    std::uint32_t finalDistance = 0;
    // Once true it stays true, however briefly the mark was visible.
    bool newRecordShown = false;
    int attackSounds = 0;
    int dashSounds = 0;
    std::string trace;
    ReplayResult result;
    bool inTitle = false;
};

GameLog Play(const ParsedScript& script) {
    GameLog log;
    std::FILE* trace = std::tmpfile();
    ReplayOptions options;
    options.trace = trace;
    options.observer = [&log](long, const TitleScene* title, const BattleScene* battle,
                              const std::vector<std::string>& sounds) {
        for (const auto& s : sounds) {
            log.attackSounds += s == "sound/03_se_atack.wav";
            log.dashSounds += s == "sound/02_se_dush.wav";
        }
        if (title != nullptr) {
            // Only the first pass of a title stores its best, so two entries mean two visits with
            // a battle between them.
            if (!log.inTitle) log.titleBests.push_back(static_cast<std::uint32_t>(title->bestScore));
            log.inTitle = true;
            log.titleStates.push_back(static_cast<int>(title->state));
            log.manualPages.push_back(title->manualPage);
        } else {
            log.inTitle = false;
            // Added whenever the phase differs from the last one stored: 0, 0, 1, 1 gives 0, 1,
            // and a phase that came back later would be stored again.
            if (log.phases.empty() || log.phases.back() != static_cast<int>(battle->sequence.phase))
                log.phases.push_back(static_cast<int>(battle->sequence.phase));
            // Overwritten in each battle pass, so the value of the last one remains.
            log.finalDistance = battle->advance.distance;
            log.newRecordShown = log.newRecordShown || battle->sequence.newRecordMark.visible;
        }
    };
    log.result = RunReplay(script, options);
    std::rewind(trace);
    for (int c; (c = std::fgetc(trace)) != EOF;) log.trace += static_cast<char>(c);
    std::fclose(trace);
    return log;
}

// A new file put in the old one's place shows by its inode even when the bytes are the same; 0
// means that stat failed.
ino_t Inode(const char* file) {
    struct stat info {};
    return stat(file, &info) == 0 ? info.st_ino : 0;
}

// Lowest byte first, whatever the machine's own order: 1000 is 0x3E8, so the bytes are E8 03 00
// 00.
std::vector<unsigned char> ScoreBytes(std::uint32_t score) {
    return {static_cast<unsigned char>(score), static_cast<unsigned char>(score >> 8),
            static_cast<unsigned char>(score >> 16), static_cast<unsigned char>(score >> 24)};
}
}  // namespace

TEST(ReplayGames, IntroSkippedManualPagedThenQuit) {
    GameFolder folder;
    const ParsedScript script = LoadScript("manual_and_quit.txt");
    const GameLog log = Play(script);
    EXPECT_EQ(log.result.status, 0);
    EXPECT_EQ(log.titleStates.back(), -2) << "the run ends on the Quit entry";
    EXPECT_EQ(log.result.passes, script.totalFrames);
    // Pages seen while the manual was open, each once: 0, 1, 2, 3, 4 and round to 0.
    std::vector<int> pages;
    // State 2 is the open manual. Only a page unlike the last one is added, so the return to 0
    // appears as a sixth entry.
    for (std::size_t i = 0; i < log.titleStates.size(); ++i)
        if (log.titleStates[i] == 2 && (pages.empty() || pages.back() != log.manualPages[i]))
            pages.push_back(log.manualPages[i]);
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(log.titleStates[log.titleStates.size() - 3], 1) << "the manual was closed to the menu";
}

TEST(ReplayGames, WholeGameToTheResultAndBackToTheTitle) {
    GameFolder folder;
    const GameLog log = Play(LoadScript("full_game.txt"));
    EXPECT_EQ(log.result.status, 0);
    EXPECT_EQ(log.phases, (std::vector<int>{0, 1, 2, 3, 4, -1}));
    EXPECT_GE(log.attackSounds, 4) << "a punch of each arm, then both together";
    EXPECT_GE(log.dashSounds, 2);
    EXPECT_GT(log.finalDistance, 0u);
    EXPECT_LT(log.finalDistance, 3000000u);
    EXPECT_FALSE(log.newRecordShown);
    ASSERT_EQ(log.titleBests.size(), 2u) << "a second title after the game";
    // Data/ was empty, so 3000000 is the best the game itself starts with, and a shorter distance
    // must not replace it.
    EXPECT_EQ(log.titleBests[1], 3000000u);
    EXPECT_EQ(ReadBytes("Data/Score.dat"), ScoreBytes(3000000));
    EXPECT_EQ(log.titleStates.back(), 0) << "the new title begins with its intro";
}

TEST(ReplayGames, BeatingTheStoredBestKeepsTheNewDistance) {
    GameFolder folder;
    WriteBytes("Data/Score.dat", ScoreBytes(1000));
    const GameLog log = Play(LoadScript("full_game.txt"));
    EXPECT_TRUE(log.newRecordShown);
    EXPECT_EQ(ReadBytes("Data/Score.dat"), ScoreBytes(log.finalDistance));
    ASSERT_EQ(log.titleBests.size(), 2u);
    EXPECT_EQ(log.titleBests[0], 1000u);
    EXPECT_EQ(log.titleBests[1], log.finalDistance) << "the next title shows the new best";
}

TEST(ReplayGames, EqualingTheStoredBestIsNoRecord) {
    // The distance is measured by a first game, and the inner block ends that folder before the
    // next one is made.
    std::uint32_t distance = 0;
    {
        GameFolder folder;
        distance = Play(LoadScript("full_game.txt")).finalDistance;
    }
    GameFolder folder;
    WriteBytes("Data/Score.dat", ScoreBytes(distance));
    const ino_t before = Inode("Data/Score.dat");
    const GameLog log = Play(LoadScript("full_game.txt"));
    // The case rests on this: a stored best must not change the game, or the distance would no
    // longer equal it.
    EXPECT_EQ(log.finalDistance, distance);
    EXPECT_FALSE(log.newRecordShown);
    EXPECT_EQ(Inode("Data/Score.dat"), before) << "the score file was not written";
    EXPECT_EQ(ReadBytes("Data/Score.dat"), ScoreBytes(distance));
}

TEST(ReplayGames, SameScriptSameTrace) {
    std::string first, second;
    {
        GameFolder folder;
        first = Play(LoadScript("full_game.txt")).trace;
    }
    {
        GameFolder folder;
        second = Play(LoadScript("full_game.txt")).trace;
    }
    // Two empty traces would also be equal.
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == second);
}

TEST(ReplayGames, RecordedRunReplaysToTheSameTrace) {
    GameFolder folder;
    const std::string recording = (folder.path() / "recorded.txt").string();
    setenv("STONESTOMP_RECORD", recording.c_str(), 1);
    const GameLog original = Play(LoadScript("full_game.txt"));
    // Cleared before the second Play, which would otherwise record too.
    unsetenv("STONESTOMP_RECORD");

    const ParsedScript recorded = ParseReplayScript(ReadText(recording));
    ASSERT_EQ(recorded.errorLine, 0) << recorded.error;
    EXPECT_EQ(recorded.totalFrames, original.result.passes);

    // A new folder holds no score file from the first run, so both games start alike.
    GameFolder again;
    const GameLog replayed = Play(recorded);
    EXPECT_TRUE(original.trace == replayed.trace);
    EXPECT_FALSE(fs::exists(again.path() / "recorded.txt")) << "no recording without the variable";
}

TEST(ReplayGames, ShotsAreTheBackBufferOfTheirPass) {
    GameFolder folder;
    ReplayOptions options;
    // Both passes lie within the script's 25, and the number becomes the file name: 3 gives
    // frame-000003.bmp.
    options.shots = {3, 20};
    options.shotDir = folder.path().string();
    const ReplayResult result = RunReplay(ParseReplayScript("25 320 240 0\n"), options);
    EXPECT_FALSE(result.shotFailed);
    for (const char* name : {"frame-000003.bmp", "frame-000020.bmp"}) {
        const std::vector<unsigned char> bmp = ReadBytes(folder.path() / name);
        // The usual BMP headers take 14 + 40 = 54 bytes; more than that means there is pixel data,
        // and it keeps the indices below in range.
        ASSERT_GT(bmp.size(), 54u) << name;
        EXPECT_EQ(bmp[0], 'B');
        // Width starts at byte 18 and height at byte 22, lowest byte first; the two low bytes are
        // enough for these sizes.
        EXPECT_EQ(bmp[18] | bmp[19] << 8, kit::kScreenWidth);
        EXPECT_EQ(bmp[22] | bmp[23] << 8, kit::kScreenHeight);
    }
}

TEST(ReplayScript, MalformedLinesAreReportedWithTheirNumber) {
    struct Case { const char* text; int line; };
    const Case cases[] = {
        {"1 2 3\n", 1},
        {"# fine\n\n0 0 0 0\n", 3},
        {"1 0 0 0\n1 0 0 8\n", 2},
        {"1 0 0 0 escape\n", 1},
        {"1 x 0 0\n", 1},
        {"1 0 0 0 esc extra\n", 1},
        {"99999999999999999999 0 0 0\n", 1},
        {"1 0 0 1.5\n", 1},
        {"10000001 0 0 0\n", 1},                      // beyond the cap on passes
        {"6000000 0 0 0\n# many\n4000001 0 0 0\n", 3},  // the total beyond it
        {"1 2147483648 0 0\n", 1},                    // beyond 32 bits
        {"1 0 -2147483649 0\n", 1},
    };
    for (const auto& c : cases) {
        const ParsedScript script = ParseReplayScript(c.text);
        EXPECT_EQ(script.errorLine, c.line) << c.text;
        EXPECT_FALSE(script.error.empty()) << c.text;
    }
    // The accepted limits: 3 + 2 + 9999995 = 10000000 passes is exactly the cap, and both ends of
    // the 32-bit range are taken as positions.
    const ParsedScript good =
        ParseReplayScript("# a comment\r\n\n3 -5 700 7 esc\r\n2 0 0 0\n9999995 2147483647 -2147483648 0\n");
    EXPECT_EQ(good.errorLine, 0);
    ASSERT_EQ(good.steps.size(), 3u);
    EXPECT_EQ(good.totalFrames, kMostScriptPasses);
    EXPECT_EQ(good.steps[2].x, 2147483647);
    // Written as a difference because 2147483648 does not fit an int.
    EXPECT_EQ(good.steps[2].y, -2147483647 - 1);
    EXPECT_EQ(good.steps[0].x, -5);
    EXPECT_EQ(good.steps[0].y, 700);
    EXPECT_EQ(good.steps[0].buttons, 7);
    EXPECT_TRUE(good.steps[0].escape);
}

TEST(ReplayGames, EscapeOrCloseEndsTheRunAfterThatPassInAnyScene) {
    struct Case { const char* script; long lastPass; bool battle; };
    // The Escape pass is counted and nothing after it: 5 + 1 + 3 + 2 + 1 + 400 + 1 = 413, without
    // the last 50. In the second script the end of the steps stands for the closed window, after 5
    // + 1 + 3 + 2 + 1 + 20 = 32 passes.
    const Case cases[] = {
        // Escape in the middle of play: the battle is torn down, nothing is asked.
        {"5 320 240 0\n1 320 240 1\n3 320 240 0\n2 120 212 0\n1 120 212 1\n400 400 200 0\n1 400 200 0 esc\n50 0 0 0\n", 413, true},
        // The window closed during the leaving animation: no game starts.
        {"5 320 240 0\n1 320 240 1\n3 320 240 0\n2 120 212 0\n1 120 212 1\n20 120 212 0\n", 32, false},
    };
    for (const auto& c : cases) {
        GameFolder folder;
        ParsedScript script = ParseReplayScript(c.script);
        bool lastWasBattle = false;
        ReplayOptions options;
        options.observer = [&](long, const TitleScene*, const BattleScene* battle, const std::vector<std::string>&) {
            // Each pass overwrites it, so it tells the scene of the last pass played.
            lastWasBattle = battle != nullptr;
        };
        const ReplayResult result = RunReplay(script, options);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.passes, c.lastPass) << c.script;
        EXPECT_EQ(lastWasBattle, c.battle) << c.script;
    }
}
