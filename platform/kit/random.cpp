// The kit's one random generator: MT19937 with the 1998 reference seeding, shared by both kits.
#include <cstdint>
#include "platform/kit/kit.h"
#include "platform/kit/internal.h"

namespace {

constexpr int kShift = 397;
constexpr std::uint32_t kMatrix = 0x9908b0dfU;
constexpr std::uint32_t kUpper = 0x80000000U;
constexpr std::uint32_t kLower = 0x7fffffffU;

void Seed(RandomState& random, std::uint32_t seed) {
    for (std::uint32_t& word : random.words) {
        word = seed & 0xffff0000U;
        seed = 69069U * seed + 1U;
        word |= (seed & 0xffff0000U) >> 16;
        seed = 69069U * seed + 1U;
    }
    random.next = kRandomWords;
    random.drawn = 0;
}

std::uint32_t Twist(std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
    const std::uint32_t y = (upper & kUpper) | (lower & kLower);
    return far ^ (y >> 1) ^ ((y & 1U) ? kMatrix : 0U);
}

std::uint32_t NextWord() {
    RandomState& random = Core().random;
    std::uint32_t* words = random.words;
    constexpr int kWords = kRandomWords;
    if (random.next >= kWords) {
        if (random.next == kWords + 1) Seed(random, 0);
        int i = 0;
        for (; i < kWords - kShift; ++i) words[i] = Twist(words[i], words[i + 1], words[i + kShift]);
        for (; i < kWords - 1; ++i) words[i] = Twist(words[i], words[i + 1], words[i + kShift - kWords]);
        words[kWords - 1] = Twist(words[kWords - 1], words[0], words[kShift - 1]);
        random.next = 0;
    }
    ++random.drawn;
    std::uint32_t y = words[random.next++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680U;
    y ^= (y << 15) & 0xefc60000U;
    y ^= y >> 18;
    return y;
}

}  // namespace

// Called once by ApplyStartupSettings with 0, so every run draws the same numbers; tests seed
// again to start a known sequence. The state survives PlatformInit and PlatformEnd.
void kit::SeedRandom(unsigned int seed) { Seed(Core().random, seed); }

// Called by the battle for shakes, spawns and knock-away angles. A max below 0 gives 0 (and still
// uses up a number, so the sequence does not depend on the argument).
int kit::RandomUpTo(int max) {
    const std::uint64_t r = NextWord();
    if (max < 0) return 0;
    return static_cast<int>((r * (static_cast<std::uint64_t>(max) + 1U)) >> 32);
}

long long kit::RandomDrawCount() { return Core().random.drawn; }

void kit::SkipRandom(long long count) {
    for (long long i = 0; i < count; ++i) NextWord();
}
