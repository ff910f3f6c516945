// Killing the game while it writes the best score: whatever the moment, the score file reads as
// the old best or the new one, never as a mix, a short file or nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <random>
#include "save/score_file.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

constexpr std::uint32_t kOld = 0x11223344;
constexpr std::uint32_t kNew = 0xA5B6C7D8;

// A child that writes the two bests in turn for ever; it says once that it has begun.
pid_t StartWriter() {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        const char go = 1;
        if (write(ready[1], &go, 1) != 1) _exit(2);
        for (std::uint32_t i = 0;; ++i) WriteBestScore(i % 2 == 0 ? kNew : kOld);
    }
    close(ready[1]);
    char go = 0;
    if (child < 0 || read(ready[0], &go, 1) != 1) {
        close(ready[0]);
        return -1;
    }
    close(ready[0]);
    return child;
}
}  // namespace

TEST(FaultsKill, ScoreFileIsAlwaysTheOldOrTheNewBest) {
    TempWorkDir dir;
    WriteBestScore(kOld);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    const auto start = std::chrono::steady_clock::now();
    int kills = 0;
    int killsMidWrite = 0;  // a half-made new file was left behind: the kill came inside a write
    while (kills < 400 && std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
        const pid_t writer = StartWriter();
        ASSERT_GT(writer, 0);
        usleep(static_cast<useconds_t>(delayMicros(random)));
        kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
        ++kills;
        if (fs::exists("Data/Score.dat.new")) ++killsMidWrite;

        const std::vector<unsigned char> bytes = ReadBytes("Data/Score.dat");
        ASSERT_EQ(bytes.size(), 4u) << "after kill " << kills;
        const std::uint32_t best = ReadBestScore();
        ASSERT_TRUE(best == kOld || best == kNew) << std::hex << best << " after kill " << kills;
    }
    EXPECT_GE(kills, 50) << "too few kills to mean anything";
    std::printf("%d kills, %d of them inside a write\n", kills, killsMidWrite);
}
