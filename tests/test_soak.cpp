// Twenty whole games of random input in one run of the game: they all end, and the memory in use
// when the title comes back is no larger after the last game than after the first.
#include <gtest/gtest.h>
#include <malloc.h>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include "app/run_game.h"
#include "battle/battle_scene.h"
#include "platform/hosts/scripted.h"
#include "tests/support/temp_dir.h"
#include "title/title_scene.h"
#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Every C++ allocation of the program (the game's records, lists and the kit's own tables) is
// counted here, exactly, by the size asked for: what malloc rounds it up to depends on where the
// block lands, which varies by a few bytes with the order of earlier allocations. SDL's C
// allocations are not counted.
namespace {
std::atomic<long long> gameBytes{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);  // holds the size asked for

void* Allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + size));
    if (block == nullptr) throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    gameBytes += static_cast<long long>(size);
    return block + kHeader;
}

void Release(void* pointer) {
    if (pointer == nullptr) return;
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    gameBytes -= static_cast<long long>(size);
    std::free(block);
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }

namespace {

// Bytes handed out by malloc and not yet freed, SDL's included. (The test programs run with glibc's per-thread
// cache off: it keeps freed blocks counted as in use.)
std::size_t BytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // Blocks malloc maps on their own count too (a leaked picture would be one).
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// A player that clicks through the title and the result screen and plays at random between.
struct RandomPlayer {
    std::mt19937 random{20261213};
    int gamesWanted = 20;
    int gamesDone = 0;
    bool inBattle = false;
    long holdLeft = 0;       // passes the current random input still holds
    int x = 320, y = 240, buttons = 0;
    std::vector<std::size_t> bytesAtTitle;  // all of malloc, on each return to the title
    std::vector<long long> gameBytesAtTitle;  // the C++ allocations only
    long passes = 0;

    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    void Choose(const TitleScene* title, const BattleScene* battle) {
        if (title != nullptr) {
            // Alternate press and release on the Start entry: skips the intro, then starts.
            x = 120;
            y = 212;
            buttons = (passes % 2 == 0) ? 1 : 0;
            return;
        }
        if (battle->sequence.phase == BattlePhase::Result) {
            buttons = (passes % 2 == 0) ? 1 : 0;
            return;
        }
        if (holdLeft-- > 0) return;
        holdLeft = Uniform(1, 40);
        x = Uniform(-100, 740);
        y = Uniform(-100, 580);
        buttons = Uniform(0, 3);
        if (Uniform(0, 3) == 0) buttons |= 4;  // dashes drain HP fast, so games end
    }
};

void BeforePass(void* context, long) {
    auto& p = *static_cast<RandomPlayer*>(context);
    kit::ScriptSetMouse(p.x, p.y);
    kit::ScriptSetButtons(p.buttons);
    if (p.gamesDone >= p.gamesWanted || p.passes > 200000) kit::ScriptCloseWindow();
}

void AfterPass(void* context, long pass, const InputState&, const TitleScene* title, const BattleScene* battle) {
    auto& p = *static_cast<RandomPlayer*>(context);
    p.passes = pass;
    kit::ScriptTakeSounds();  // the kit keeps the played sounds until asked
    if (title != nullptr && p.inBattle) {
        ++p.gamesDone;
        p.bytesAtTitle.push_back(BytesInUse());
        p.gameBytesAtTitle.push_back(gameBytes.load());
    }
    p.inBattle = battle != nullptr;
    p.Choose(title, battle);
}
}  // namespace

TEST(Soak, TwentyRandomGamesEndAndLeakNothing) {
    TempWorkDir dir;
    LinkGameFiles(dir.path());

    RandomPlayer player;
    player.bytesAtTitle.reserve(64);  // so the logs themselves do not count as growth
    player.gameBytesAtTitle.reserve(64);
    kit::UseScriptedKit({.drawPixels = true});
    RunHooks hooks;
    hooks.context = &player;
    hooks.beforePass = BeforePass;
    hooks.afterPass = AfterPass;
    EXPECT_EQ(RunGame(hooks), 0);

    ASSERT_EQ(player.gamesDone, player.gamesWanted) << "after " << player.passes << " passes";
    // What the game itself holds comes back to the same byte every time.
    for (std::size_t game = 1; game < player.gameBytesAtTitle.size(); ++game) {
        EXPECT_EQ(player.gameBytesAtTitle[game], player.gameBytesAtTitle.front()) << "after game " << game + 1;
    }
    // SDL's renderer keeps command buffers as large as the busiest frame so far, so its share may
    // creep up by a few kilobytes; a leaked picture or sound would be tens of kilobytes a game.
    EXPECT_LE(player.bytesAtTitle.back(), player.bytesAtTitle.front() + 16 * 1024)
        << "first " << player.bytesAtTitle.front() << " bytes, last " << player.bytesAtTitle.back();
}
