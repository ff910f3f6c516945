// The kit's random numbers against the 1998 reference Mersenne Twister, written out again here.
#include <gtest/gtest.h>
#include <climits>
#include <cstdint>
#include "platform/kit/kit.h"

namespace {

// The reference generator as published in 1998: sgenrand and genrand.
struct ReferenceTwister {
    std::uint32_t mt[624];
    int mti = 625;

    explicit ReferenceTwister(std::uint32_t seed) {
        for (int i = 0; i < 624; i++) {
            mt[i] = seed & 0xffff0000U;
            seed = 69069U * seed + 1U;
            mt[i] |= (seed & 0xffff0000U) >> 16;
            seed = 69069U * seed + 1U;
        }
        mti = 624;
    }

    std::uint32_t Next() {
        static const std::uint32_t mag01[2] = {0x0U, 0x9908b0dfU};
        std::uint32_t y;
        if (mti >= 624) {
            int kk;
            for (kk = 0; kk < 624 - 397; kk++) {
                y = (mt[kk] & 0x80000000U) | (mt[kk + 1] & 0x7fffffffU);
                mt[kk] = mt[kk + 397] ^ (y >> 1) ^ mag01[y & 0x1U];
            }
            for (; kk < 623; kk++) {
                y = (mt[kk] & 0x80000000U) | (mt[kk + 1] & 0x7fffffffU);
                mt[kk] = mt[kk + (397 - 624)] ^ (y >> 1) ^ mag01[y & 0x1U];
            }
            y = (mt[623] & 0x80000000U) | (mt[0] & 0x7fffffffU);
            mt[623] = mt[396] ^ (y >> 1) ^ mag01[y & 0x1U];
            mti = 0;
        }
        y = mt[mti++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680U;
        y ^= (y << 15) & 0xefc60000U;
        y ^= y >> 18;
        return y;
    }
};

int Scale(std::uint32_t r, int max) {
    return static_cast<int>((static_cast<std::uint64_t>(r) * (static_cast<std::uint64_t>(max) + 1)) >> 32);
}

// First in the file: nothing has seeded the generator yet in this process.
TEST(KitRandom, UnseededDrawsAsIfSeededWithZero) {
    ReferenceTwister reference(0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(kit::RandomUpTo(INT_MAX), static_cast<int>(reference.Next() >> 1));
}

TEST(KitRandom, ReferenceGivesThePublishedOutputsForSeed4357) {
    ReferenceTwister reference(4357);
    const std::uint32_t published[] = {2867219139U, 1585203162U, 3113124129U, 2953900839U, 2463794868U};
    for (std::uint32_t value : published) EXPECT_EQ(reference.Next(), value);
}

TEST(KitRandom, UpToScalesThePublishedOutputs) {
    // floor(r * (max + 1) / 2^32) of the five published outputs for seed 4357, worked out apart from the kit.
    struct Case { int max; int expected[5]; };
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0}},
        {1, {1, 0, 1, 1, 1}},
        {99, {66, 36, 72, 68, 57}},
        {359, {240, 132, 260, 247, 206}},
        {INT_MAX, {1433609569, 792601581, 1556562064, 1476950419, 1231897434}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        kit::SeedRandom(4357);
        for (int expected : c.expected) EXPECT_EQ(kit::RandomUpTo(c.max), expected);
    }
}

TEST(KitRandom, FollowsTheReferenceOverManyDrawsFromSeedZero) {
    kit::SeedRandom(0);
    ReferenceTwister reference(0);
    const int maxima[] = {0, 1, 2, 9, 99, 359, 639, 65535, INT_MAX};
    for (int i = 0; i < 3000; ++i) {  // several refills of the 624 words
        const int max = maxima[i % 9];
        ASSERT_EQ(kit::RandomUpTo(max), Scale(reference.Next(), max)) << "draw " << i;
    }
    // Seeding again starts the same sequence over.
    kit::SeedRandom(0);
    ReferenceTwister again(0);
    EXPECT_EQ(kit::RandomUpTo(1000), Scale(again.Next(), 1000));
}

}  // namespace
