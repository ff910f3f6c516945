// The advance: speed growth and its caps, the limits rising with distance, the distance itself.
#include <gtest/gtest.h>
#include "tests/support/battle_fixture.h"
#include "units/advance.h"

namespace {

using Advance = PlayTest;

TEST_F(Advance, FirstFrameUsesTheLoadedLimitsThenSetsTheReal) {
    UpdateAdvance(scene.advance, scene.golem);
    EXPECT_EQ(scene.advance.speed, 0.5f);
    EXPECT_EQ(scene.advance.maxSpeed, 450);
    EXPECT_EQ(scene.advance.cruiseSpeed, 314);  // 450 × 0.7f is a hair under 315
    EXPECT_EQ(scene.advance.distance, 0u);      // trunc(0.5)
    UpdateAdvance(scene.advance, scene.golem);
    EXPECT_EQ(scene.advance.speed, 1.0f);
    EXPECT_EQ(scene.advance.distance, 1u);
}

TEST_F(Advance, LimitsRiseInStepsWithDistance) {
    struct Case { std::uint32_t distance; int maxSpeed, cruiseSpeed; };
    const Case cases[] = {
        {0, 450, 314},
        {49999, 450, 314},
        {50000, 455, 318},       // trunc(5.4)
        {999999, 552, 386},      // 19 steps: trunc(102.6)
        {1000000, 558, 390},     // 20 steps: 108; 558 × 0.7f = 390.59
        {4294967295u, 464304, 325012},  // 85899 steps: trunc(463854.6)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        scene.advance.distance = c.distance;
        scene.advance.speed = 0.0f;
        UpdateAdvance(scene.advance, scene.golem);
        EXPECT_EQ(scene.advance.maxSpeed, c.maxSpeed);
        EXPECT_EQ(scene.advance.cruiseSpeed, c.cruiseSpeed);
    }
}

TEST_F(Advance, CruiseStopsWhereTheLastStepLeftIt) {
    scene.advance.maxSpeed = 450;
    scene.advance.cruiseSpeed = 314;
    scene.advance.speed = 313.75f;
    UpdateAdvance(scene.advance, scene.golem);
    EXPECT_EQ(scene.advance.speed, 314.25f);  // still below 314 before the step
    EXPECT_EQ(scene.advance.distance, 314u);
    UpdateAdvance(scene.advance, scene.golem);
    EXPECT_EQ(scene.advance.speed, 314.25f);  // at or above the limit: no change, no slowing
    EXPECT_EQ(scene.advance.distance, 628u);
}

TEST_F(Advance, CruiseTakesAboutSixHundredThirtyFrames) {
    int frames = 0;
    float last = -1.0f;
    while (scene.advance.speed != last && frames < 2000) {
        last = scene.advance.speed;
        UpdateAdvance(scene.advance, scene.golem);
        ++frames;
    }
    // The distance covered on the way (past 100000) lifts the maximum to 460 and the
    // cruise limit to 321, since 460 × 0.7f is a hair under 322.
    EXPECT_EQ(scene.advance.maxSpeed, 460);
    EXPECT_EQ(scene.advance.cruiseSpeed, 321);
    EXPECT_EQ(scene.advance.speed, 321.0f);
    EXPECT_EQ(frames, 642 + 1);  // 642 gains of 0.5, then one frame without change
}

TEST_F(Advance, DashGainsOneHundredAndIsCappedAtTheMaximum) {
    scene.advance.maxSpeed = 450;
    scene.advance.cruiseSpeed = 314;
    scene.advance.speed = 300.0f;
    scene.golem.dashing = true;
    UpdateAdvance(scene.advance, scene.golem);
    EXPECT_EQ(scene.advance.speed, 400.0f);
    UpdateAdvance(scene.advance, scene.golem);
    EXPECT_EQ(scene.advance.speed, 450.0f);
    UpdateAdvance(scene.advance, scene.golem);
    EXPECT_EQ(scene.advance.speed, 450.0f);

    // After the dash the speed stays above the cruise limit.
    scene.golem.dashing = false;
    UpdateAdvance(scene.advance, scene.golem);
    EXPECT_EQ(scene.advance.speed, 450.0f);

    // A collision that stops the golem: growth starts again from 0 at the mode's gain.
    scene.advance.speed = 0.0f;
    UpdateAdvance(scene.advance, scene.golem);
    EXPECT_EQ(scene.advance.speed, 0.5f);
    scene.golem.dashing = true;
    UpdateAdvance(scene.advance, scene.golem);
    EXPECT_EQ(scene.advance.speed, 100.5f);
}

TEST_F(Advance, CapUsesThePreviousMaximum) {
    // The cap of this frame is the maximum left by the last; only then is it recomputed.
    scene.advance.maxSpeed = 500;
    scene.advance.speed = 460.0f;
    scene.golem.dashing = true;
    UpdateAdvance(scene.advance, scene.golem);
    EXPECT_EQ(scene.advance.speed, 500.0f);
    EXPECT_EQ(scene.advance.maxSpeed, 450);
    EXPECT_EQ(scene.advance.distance, 500u);
}

TEST_F(Advance, DistanceWrapsAtTwoToTheThirtyTwo) {
    scene.advance.distance = 4294967295u - 100u;
    scene.advance.speed = 300.0f;
    scene.advance.cruiseSpeed = 314;
    UpdateAdvance(scene.advance, scene.golem);
    EXPECT_EQ(scene.advance.distance, 199u);  // 300.5 → 300 added
}

}  // namespace
