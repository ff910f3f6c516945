// The best run: saved with every new best, untouched otherwise, and checked by --verify.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include "battle/battle_scene.h"
#include "save/score_file.h"
#include "tests/support/temp_dir.h"
#include "tools/replay/replay_run.h"
#include "tools/replay/replay_verify.h"

namespace {
namespace fs = std::filesystem;

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::vector<unsigned char> ScoreBytes(std::uint32_t score) {
    return {static_cast<unsigned char>(score), static_cast<unsigned char>(score >> 8),
            static_cast<unsigned char>(score >> 16), static_cast<unsigned char>(score >> 24)};
}

// The whole game of full_game.txt (intro skipped, Start, play to the end, back to the title),
// played three times in one run of the program, then Escape.
std::string ThreeGames() {
    std::istringstream lines(ReadText(fs::path(STONESTOMP_SOURCE_DIR) / "tests/replays/full_game.txt"));
    std::string game;
    int number = 0;
    for (std::string line; std::getline(lines, line);)
        if (++number >= 3) game += line + "\n";
    return game + game + game + "1 320 240 0 esc\n";
}

// A folder with the game's pictures and sounds and an empty Data/, as the working directory.
class GameFolder : public TempWorkDir {
public:
    GameFolder() { LinkGameFiles(path()); }
};

// What the best run file held when each game reached its result screen.
struct ThreeGameLog {
    std::vector<std::uint32_t> distances;
    std::vector<std::string> runFiles;
};

ThreeGameLog PlayThreeGames() {
    ThreeGameLog log;
    const ParsedScript script = ParseReplayScript(ThreeGames());
    EXPECT_EQ(script.errorLine, 0) << script.error;
    int lastPhase = 0;
    ReplayOptions options;
    options.observer = [&](long, const TitleScene*, const BattleScene* battle, const std::vector<std::string>&) {
        const int phase = battle != nullptr ? static_cast<int>(battle->sequence.phase) : -9;
        if (phase == static_cast<int>(BattlePhase::Result) && lastPhase != static_cast<int>(BattlePhase::Result)) {
            log.distances.push_back(battle->advance.distance);
            log.runFiles.push_back(fs::exists("Data/BestRun.txt") ? ReadText("Data/BestRun.txt") : "");
        }
        lastPhase = phase;
    };
    EXPECT_EQ(RunReplay(script, options).status, 0);
    return log;
}

VerifyResult VerifyFile(const char* file) { return VerifyBestRun(file, ReadText(file)); }
}  // namespace

TEST(BestRun, KeptForTheGameThatSetsTheBestAndVerified) {
    GameFolder folder;
    // The first game reaches 1947.08 m, the second and third 2222.08 m each (the generator has
    // moved on); with the first's distance stored, only the second is a new best.
    WriteBytes("Data/Score.dat", ScoreBytes(194708));
    const ThreeGameLog log = PlayThreeGames();
    ASSERT_EQ(log.distances, (std::vector<std::uint32_t>{194708, 222208, 222208}));
    EXPECT_EQ(log.runFiles[0], "") << "a game that only equals the best saves no run";
    ASSERT_NE(log.runFiles[1], "");
    EXPECT_EQ(log.runFiles[2], log.runFiles[1]) << "the third game left the run alone";
    EXPECT_EQ(ReadBytes("Data/Score.dat"), ScoreBytes(222208));

    const std::string run = log.runFiles[1];
    EXPECT_NE(run.find("# distance: 2222.08 m\n"), std::string::npos) << run.substr(0, 300);
    EXPECT_EQ(run.find("random 0\n"), std::string::npos) << "the second game starts later in the sequence";
    EXPECT_NE(run.find("# version: " STONESTOMP_VERSION "\n"), std::string::npos);
    const VerifyResult verified = VerifyFile("Data/BestRun.txt");
    EXPECT_EQ(verified.status, 0) << verified.message;
    EXPECT_EQ(verified.message.rfind("verified: 2222.08 m in ", 0), 0u) << verified.message;
    EXPECT_EQ(ReadText("Data/BestRun.txt"), run) << "verifying writes nothing in the player's Data/";
    EXPECT_EQ(ReadBytes("Data/Score.dat"), ScoreBytes(222208));
}

TEST(BestRun, VerifyTellsEditedFromDamagedFiles) {
    GameFolder folder;
    WriteBytes("Data/Score.dat", ScoreBytes(0));
    const ThreeGameLog log = PlayThreeGames();
    const std::string run = ReadText("Data/BestRun.txt");
    ASSERT_EQ(VerifyFile("Data/BestRun.txt").status, 0);
    const std::size_t lastLine = run.rfind('\n', run.size() - 2) + 1;
    const std::size_t totalLines = static_cast<std::size_t>(std::count(run.begin(), run.end(), '\n'));

    struct Case {
        const char* what;
        std::string text;
        int status;
        std::string says;
    };
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = run;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const long passes = std::stol(run.substr(run.find("# passes: ") + 10));
    const std::string passedOn =
        replaced("# passes: " + std::to_string(passes), "# passes: " + std::to_string(passes + 1));
    const std::vector<Case> cases = {
        {"a larger distance claimed", replaced("# distance: 2222.08 m", "# distance: 2222.09 m"), 1, "differs:"},
        {"a shorter run claimed and cut to it", replaced("# passes: ", "# passes: 1").substr(0, lastLine), 2, "passes"},
        {"the last line cut short", run.substr(0, run.size() - 4), 2,
         "BestRun.txt:" + std::to_string(totalLines) + ":"},
        {"the last lines cut off", run.substr(0, lastLine), 2, "BestRun.txt:" + std::to_string(totalLines - 1) + ":"},
        {"a distance that is no number", replaced("2222.08 m", "far"), 2, "BestRun.txt:4:"},
        {"no header at all", run.substr(run.find("random")), 2, "not a best run"},
        {"an input edited", replaced("\n1 120 212 1\n", "\n1 120 212 0\n"), 1, "differs:"},
        // The same game with a pass after its result would pass for another game on a board.
        {"a pass played on after the result", passedOn + "1 320 240 0\n", 1, "shows its result after"},
    };
    for (const Case& c : cases) {
        WriteText("Data/BestRun.txt", c.text);
        const VerifyResult result = VerifyFile("Data/BestRun.txt");
        EXPECT_EQ(result.status, c.status) << c.what << ": " << result.message;
        EXPECT_NE(result.message.find(c.says), std::string::npos) << c.what << ": " << result.message;
    }
}

TEST(BestRun, ADamagedRunFileNeverCostsTheScore) {
    // A hand-edited file or a folder in its place: the game still starts and saves its best.
    for (const bool folderInTheWay : {false, true}) {
        GameFolder folder;
        WriteBytes("Data/Score.dat", ScoreBytes(0));
        if (folderInTheWay) {
            fs::create_directory("Data/BestRun.txt");
        } else {
            WriteText("Data/BestRun.txt", "random banana\n\xff\xfe garbage\n");
        }
        const ThreeGameLog log = PlayThreeGames();
        ASSERT_EQ(log.distances.size(), 3u);
        EXPECT_EQ(ReadBytes("Data/Score.dat"), ScoreBytes(222208)) << folderInTheWay;
        if (!folderInTheWay) {
            EXPECT_EQ(VerifyFile("Data/BestRun.txt").status, 0);
        }
    }
}

TEST(BestRun, KilledWhileSavingTheRunIsNeverBehindTheScore) {
    GameFolder folder;
    // Each child plays the three games from a stored best of 0 (two new bests, two runs written)
    // and is killed at a random moment; what it leaves must verify and keep up with the score.
    auto startGame = [] {
        const pid_t child = fork();
        if (child == 0) {
            PlayThreeGames();
            _exit(0);
        }
        return child;
    };
    auto reset = [] {
        std::error_code ignored;
        for (const char* f : {"Data/BestRun.txt", "Data/BestRun.txt.new", "Data/Score.dat.new"}) fs::remove(f, ignored);
        WriteBytes("Data/Score.dat", ScoreBytes(0));
    };
    reset();
    const auto begin = std::chrono::steady_clock::now();
    int status = 0;
    const pid_t timed = startGame();
    ASSERT_EQ(waitpid(timed, &status, 0), timed);
    const long long wholeMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin).count();

    std::mt19937 random(2026);
    // The two saves come at about a fifth and a half of the way through.
    std::uniform_int_distribution<long long> delay(wholeMicros / 8, wholeMicros * 6 / 10);
    int kills = 0, withRun = 0, withNewBestOnly = 0;
    const auto start = std::chrono::steady_clock::now();
    while (kills < 60 && std::chrono::steady_clock::now() - start < std::chrono::seconds(25)) {
        reset();
        const pid_t child = startGame();
        ASSERT_GT(child, 0);
        usleep(static_cast<useconds_t>(delay(random)));
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ++kills;
        const std::uint32_t best = ReadBestScore();
        if (!fs::exists("Data/BestRun.txt")) {
            ASSERT_EQ(best, 0u) << "a new best without its run, kill " << kills;
            continue;
        }
        ++withRun;
        const RunClaim claim = ParseRunClaim(ReadText("Data/BestRun.txt"));
        ASSERT_TRUE(claim.hasDistance);
        ASSERT_GE(claim.distance, best) << "the run fell behind the score, kill " << kills;
        withNewBestOnly += claim.distance > best;
        const VerifyResult result = VerifyFile("Data/BestRun.txt");
        ASSERT_EQ(result.status, 0) << result.message << ", kill " << kills;
    }
    EXPECT_GE(kills, 20);
    EXPECT_GT(withRun, 0) << "no kill came after a save";
    std::printf("%d kills, %d with a run, %d of them between the run and its score\n", kills, withRun,
                withNewBestOnly);
}

// The rules a run names decide whether it replays, never the program version that wrote it: a run
// of 1.0.0 (no rules line) and a run of a later release of the same rules verify alike.
TEST(BestRun, TheRulesVersionDecidesNotTheProgramVersion) {
    GameFolder folder;
    WriteBytes("Data/Score.dat", ScoreBytes(0));
    PlayThreeGames();
    const std::string run = ReadText("Data/BestRun.txt");
    const std::string rulesLine = "# rules: " + std::to_string(kRulesVersion) + "\n";
    ASSERT_NE(run.find("# version: " STONESTOMP_VERSION "\n" + rulesLine), std::string::npos) << run.substr(0, 300);
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = run;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string versionLine = "# version: " STONESTOMP_VERSION "\n";
    struct Case {
        const char* what;
        std::string text;
        int rules;   // RunRules
        int status;  // VerifyBestRun
        const char* says;
    };
    const Case cases[] = {
        {"as written", run, kRulesVersion, 0, "verified: "},
        {"written by 1.0.0, with no rules line", edited(versionLine + rulesLine, "# version: 1.0.0\n"), 1, 0,
         "verified: "},
        {"written by a later release of the same rules", edited(versionLine, "# version: 1.0.1\n"), kRulesVersion, 0,
         "verified: "},
        {"an unknown version with no rules line", edited(versionLine + rulesLine, "# version: 0.9\n"), 0, 2,
         "made by game version 0.9, which names no rules version"},
        {"a version before the first release, with a rules line", edited(versionLine, "# version: 0.9.1\n"), 0, 2,
         "made by game version 0.9.1, which names no rules version"},
        {"rules this replay does not play", edited(rulesLine, "# rules: 99\n"), 99, 2,
         "played under rules 99; this replay plays rules "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunRules(ParseRunClaim(c.text)), c.rules) << c.what;
        const VerifyResult result = VerifyBestRun("run", c.text);
        EXPECT_EQ(result.status, c.status) << c.what << ": " << result.message;
        EXPECT_NE(result.message.find(c.says), std::string::npos) << c.what << ": " << result.message;
    }
    for (const char* line : {"# rules: 0\n", "# rules: x\n", "# rules: -1\n"}) {
        const RunClaim claim = ParseRunClaim(edited(rulesLine, line));
        EXPECT_NE(claim.errorLine, 0) << line;
        EXPECT_EQ(claim.error, "the rules must be a whole number from 1") << line;
    }
}
