// Games running at once in one folder: the stored best is the highest any of them reached, its run
// proves it, and a key bound by one game is never undone by another.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <sstream>
#include "battle/battle_scene.h"
#include "save/key_config.h"
#include "save/score_file.h"
#include "tests/support/temp_dir.h"
#include "title/title_scene.h"
#include "tools/replay/replay_run.h"
#include "tools/replay/replay_verify.h"

namespace {
namespace fs = std::filesystem;

std::vector<unsigned char> ScoreBytes(std::uint32_t score) {
    return {static_cast<unsigned char>(score), static_cast<unsigned char>(score >> 8),
            static_cast<unsigned char>(score >> 16), static_cast<unsigned char>(score >> 24)};
}

// The game of full_game.txt with `idle` more passes of walking before its first punch, so that each
// game reaches its own distance; back in the title, then Escape.
std::string OneGame(int idle) {
    std::istringstream lines(ReadText(fs::path(STONESTOMP_SOURCE_DIR) / "tests/replays/full_game.txt"));
    std::string game;
    for (std::string line; std::getline(lines, line);) {
        game += line + "\n";
        if (line == "320 400 200 0" && idle > 0) game += std::to_string(idle) + " 400 200 0\n";
    }
    return game + "30 320 240 0\n1 320 240 0 esc\n";
}

// What a game tells the test: 'L' once its battle has loaded (and read the stored best), then, once
// let on past its game over, its distance and the best its next title shows.
struct Report {
    std::uint32_t distance = 0;
    std::uint32_t titleBest = 0;
};

// Reads exactly `size` bytes within 60 s; false on an end, an error or the time running out.
bool ReadFully(int descriptor, void* into, std::size_t size) {
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        pollfd wait{descriptor, POLLIN, 0};
        if (poll(&wait, 1, 60000) != 1) return false;
        const ssize_t got = read(descriptor, bytes, size);
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// A game in a process of its own. It says when its battle has loaded, waits at the start of its
// game over for a byte on `go`, and reports once its title is back.
struct Game {
    pid_t pid = -1;
    int said = -1;  // the game's reports

    Game(int idle, int go) {
        int pipeEnds[2];
        EXPECT_EQ(pipe(pipeEnds), 0);
        pid = fork();
        if (pid == 0) {
            close(pipeEnds[0]);
            alarm(120);  // a test that went wrong never leaves a game behind
            const int tell = pipeEnds[1];
            Report report;
            int lastPhase = -9;
            bool waited = false, reported = false;
            ReplayOptions options;
            options.observer = [&](long, const TitleScene* title, const BattleScene* battle,
                                   const std::vector<std::string>&) {
                const int phase = battle != nullptr ? static_cast<int>(battle->sequence.phase) : -9;
                if (battle != nullptr && lastPhase == -9 && write(tell, "L", 1) != 1) _exit(3);
                if (phase == static_cast<int>(BattlePhase::GameOver) && !waited) {
                    char byte = 0;
                    if (!ReadFully(go, &byte, 1)) _exit(4);
                    waited = true;
                }
                if (phase == static_cast<int>(BattlePhase::Result)) report.distance = battle->advance.distance;
                if (title != nullptr && waited && !reported) {
                    report.titleBest = static_cast<std::uint32_t>(title->bestScore);
                    if (write(tell, &report, sizeof report) != sizeof report) _exit(5);
                    reported = true;
                }
                lastPhase = phase;
            };
            const ParsedScript script = ParseReplayScript(OneGame(idle));
            _exit(script.errorLine == 0 && RunReplay(script, options).status == 0 && reported ? 0 : 6);
        }
        close(pipeEnds[1]);
        said = pipeEnds[0];
    }

    bool Loaded() const {
        char byte = 0;
        return ReadFully(said, &byte, 1) && byte == 'L';
    }
    Report Finish() const {
        Report report;
        EXPECT_TRUE(ReadFully(said, &report, sizeof report)) << "no report from game " << pid;
        int status = -1;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "game " << pid << " status " << status;
        close(said);
        return report;
    }
};

struct Gate {
    int ends[2] = {-1, -1};
    Gate() { EXPECT_EQ(pipe(ends), 0); }
    ~Gate() {
        close(ends[0]);
        close(ends[1]);
    }
    void Open(int games) const {
        for (int i = 0; i < games; ++i) EXPECT_EQ(write(ends[1], "g", 1), 1);
    }
};

std::uint32_t StoredBest() {
    const std::vector<unsigned char> bytes = ReadBytes("Data/Score.dat");
    if (bytes.size() != 4) return 0;
    return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
}

// The stored best is `best` and the stored run claims it and plays to it.
void ExpectBestWithItsRun(std::uint32_t best, const std::string& what) {
    EXPECT_EQ(StoredBest(), best) << what;
    const std::string run = ReadText("Data/BestRun.txt");
    const RunClaim claim = ParseRunClaim(run);
    EXPECT_TRUE(claim.hasDistance && claim.distance == best) << what << ": the run claims " << claim.distance;
    const VerifyResult verified = VerifyBestRun("Data/BestRun.txt", run);
    EXPECT_EQ(verified.status, 0) << what << ": " << verified.message;
}

class GameFolder : public TempWorkDir {
public:
    GameFolder() { LinkGameFiles(path()); }
};
}  // namespace

TEST(SaveRace, TwoGamesInOneFolderKeepTheHigherBestWhicheverEndsLast) {
    // Both games read the stored best of 0 when their battles load; then one saves, and only after
    // that the other. Run both ways round, the better game ends first once and last once.
    for (const bool firstEndsFirst : {true, false}) {
        GameFolder folder;
        WriteBytes("Data/Score.dat", ScoreBytes(0));
        Gate goFirst, goSecond;
        const Game first(0, goFirst.ends[0]);
        const Game second(400, goSecond.ends[0]);
        ASSERT_TRUE(first.Loaded() && second.Loaded());
        const Game& early = firstEndsFirst ? first : second;
        const Game& late = firstEndsFirst ? second : first;
        (firstEndsFirst ? goFirst : goSecond).Open(1);
        const Report earlyReport = early.Finish();
        (firstEndsFirst ? goSecond : goFirst).Open(1);
        const Report lateReport = late.Finish();

        ASSERT_NE(earlyReport.distance, lateReport.distance) << "the two games must differ";
        const std::uint32_t higher = std::max(earlyReport.distance, lateReport.distance);
        const std::string order = earlyReport.distance > lateReport.distance ? "the better game first" : "the worse game first";
        ExpectBestWithItsRun(higher, order);
        EXPECT_EQ(earlyReport.titleBest, earlyReport.distance) << order;
        EXPECT_EQ(lateReport.titleBest, higher) << order << ": the title shows what is stored";
    }
}

TEST(SaveRace, EightGamesSavingAtOnceLeaveTheHighestBestAndItsRun) {
    GameFolder folder;
    WriteBytes("Data/Score.dat", ScoreBytes(0));
    Gate go;
    std::vector<std::unique_ptr<Game>> games;
    for (int i = 0; i < 8; ++i) games.push_back(std::make_unique<Game>(i * 53, go.ends[0]));
    for (const auto& game : games) ASSERT_TRUE(game->Loaded());
    go.Open(8);  // all eight reach their saves within a few passes of each other
    std::uint32_t highest = 0;
    for (const auto& game : games) highest = std::max(highest, game->Finish().distance);
    ExpectBestWithItsRun(highest, "eight games");
}

TEST(SaveRace, KeysBoundAtOnceAreAllKept) {
    // Seven processes bind one key each, all at once, several times over: no binding is undone by
    // another process writing back the file it read before.
    GameFolder folder;
    for (int round = 0; round < 5; ++round) {
        fs::remove("Data/KeyConfig.dat");
        std::vector<pid_t> binders;
        Gate go;
        for (int position = 0; position < 7; ++position) {
            const pid_t pid = fork();
            if (pid == 0) {
                char byte = 0;
                _exit(ReadFully(go.ends[0], &byte, 1) && BindKeyConfig(position, 1000 + position) == 0 ? 0 : 1);
            }
            binders.push_back(pid);
        }
        go.Open(7);
        for (const pid_t pid : binders) {
            int status = -1;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        KeyConfig keys;
        ASSERT_EQ(ReadKeyConfigFile(keys, "KeyConfig.dat"), 0);
        EXPECT_EQ(keys.keyList, (std::vector<std::int32_t>{1000, 1001, 1002, 1003, 1004, 1005, 1006})) << "round " << round;
    }
}
