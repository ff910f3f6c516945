// Golem control: the aim, the arm state machine, punches, the reach limit and the dash.
#include <gtest/gtest.h>
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "records/pictures.h"
#include "tests/support/battle_fixture.h"
#include "units/golem_control.h"

namespace {

constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kMiddle = 4;

// Shoulders on the screen with the golem at its play position (-90, 336).
constexpr int kFrontShoulderX = kPlayGolemX / 100 + 220;
constexpr int kFrontShoulderY = kPlayGolemY / 100 + 70;
// Half the fist's size at its rest scale of 1.5: 45.
constexpr int kRestFistHalf = static_cast<int>(1.5 * Pictures::kFist.width * 0.5);

void ExpectPose(const ArmPose& pose, const ArmPose& expected) {
    EXPECT_EQ(pose.x0, expected.x0);
    EXPECT_EQ(pose.x1, expected.x1);
    EXPECT_EQ(pose.x2, expected.x2);
    EXPECT_EQ(pose.y0, expected.y0);
    EXPECT_EQ(pose.y1, expected.y1);
    EXPECT_EQ(pose.y2, expected.y2);
}

class GolemControl : public PlayTest {
protected:
    // One frame of the control steps with these buttons down.
    void Frame(int mask) {
        NextFrame(input, pacing, mask);
        UpdateGolemControl(scene.golem, scene.hud, scene.sounds, input);
    }
    GolemArm& front() { return scene.golem.arms[0]; }
    GolemArm& rear() { return scene.golem.arms[1]; }
};

TEST_F(GolemControl, AimClampsTheCursorToTheWindowAndTurnsTheCursors) {
    struct Case { int x, y, aimX, aimY; };
    const Case cases[] = {
        {700, -5, kit::kScreenWidth, 0},
        {-10, 500, 0, kit::kScreenHeight},
        {kit::kScreenWidth, kit::kScreenHeight, kit::kScreenWidth, kit::kScreenHeight},
        {123, 45, 123, 45},
    };
    int frames = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        kit::ScriptSetMouse(c.x, c.y);
        UpdateAim(scene.golem, scene.hud);
        ++frames;
        EXPECT_EQ(scene.golem.aimX, c.aimX);
        EXPECT_EQ(scene.golem.aimY, c.aimY);
        int x = -1, y = -1;
        kit::GetMousePosition(&x, &y);  // written back every frame
        EXPECT_EQ(x, c.aimX);
        EXPECT_EQ(y, c.aimY);
    }
    EXPECT_EQ(scene.hud.cursorAngles[0], frames);
    EXPECT_EQ(scene.hud.cursorAngles[1], 2 * frames);
}

TEST_F(GolemControl, OneFrameClickDoesNothing) {
    Frame(kRight | kLeft);
    Frame(0);
    Frame(0);
    for (const GolemArm& arm : scene.golem.arms) {
        EXPECT_EQ(arm.state, ArmState::Ready);
        EXPECT_TRUE(arm.ready);
        EXPECT_FLOAT_EQ(arm.parts[2].scale, 1.5f);
    }
    EXPECT_EQ(scene.golem.hp, 5000);
    EXPECT_TRUE(TakeSoundNames().empty());
}

TEST_F(GolemControl, TwoFrameHoldChargesOnceAndPunchesOnTheThird) {
    kit::ScriptSetMouse(300, 300);
    Frame(kRight);
    EXPECT_EQ(front().state, ArmState::Ready);
    EXPECT_EQ(scene.golem.hp, 5000);

    Frame(kRight);
    EXPECT_EQ(front().state, ArmState::Charging);
    EXPECT_EQ(front().timer, 49);  // 50 frames of charge, one already counted
    EXPECT_EQ(front().parts[2].scale, 1.5f + 0.03f);
    EXPECT_EQ(scene.golem.hp, 4999);
    EXPECT_TRUE(front().releaseArmed);
    EXPECT_FALSE(front().ready);

    Frame(0);
    EXPECT_EQ(front().state, ArmState::Punching);
    EXPECT_EQ(scene.golem.hp, 4899);
    EXPECT_EQ(TakeSoundNames(), std::vector<std::string>{"03_se_atack.wav"});
    EXPECT_TRUE(front().fistHit.solid);
    // Fist 1.53 at release: half size trunc(45.9) = 45, so fist and joint aim alike:
    // (300 - 45 - 130, 300 - 45 - 406) = (125, -151), length 196: not shortened;
    // trunc(125 / 1.5) = 83, trunc(-151 / 1.5) = -100.
    ExpectPose(front().punchPose, {1660, 4150, 8300, -2000, -5000, -10000});
    EXPECT_EQ(rear().state, ArmState::Ready);
}

TEST_F(GolemControl, PunchRunsOutHoldsAndReturns) {
    kit::ScriptSetMouse(300, 300);
    Frame(kRight);
    Frame(kRight);
    Frame(0);  // the release frame is the first of the punch
    // Ten frames with a solid fist as the combat step sees it, then Extended.
    for (int frame = 2; frame <= 10; ++frame) {
        Frame(0);
        EXPECT_TRUE(front().fistHit.solid) << frame;
    }
    const ArmPose punch = front().punchPose;
    Frame(0);
    EXPECT_EQ(front().state, ArmState::Extended);
    EXPECT_FALSE(front().fistHit.solid);
    ExpectPose(front().pose, punch);
    for (int frame = 12; frame <= 26; ++frame) Frame(0);
    EXPECT_EQ(front().state, ArmState::Extended);
    Frame(0);  // frame 27
    EXPECT_EQ(front().state, ArmState::Retracting);
    for (int frame = 28; frame <= 47; ++frame) Frame(0);
    EXPECT_EQ(front().state, ArmState::Retracting);
    Frame(0);  // frame 48
    EXPECT_EQ(front().state, ArmState::Ready);
    EXPECT_TRUE(front().ready);
    EXPECT_EQ(front().parts[2].scale, 1.5f);
    ExpectPose(front().pose, front().readyPose);
    EXPECT_EQ(scene.golem.hp, 5000 - 1 - 100);
}

TEST_F(GolemControl, FullChargeKeepsCostingOneHpPerArmAndFrame) {
    Frame(kRight | kLeft);
    for (int frame = 2; frame <= 60; ++frame) Frame(kRight | kLeft);
    // 59 charged frames for each arm.
    EXPECT_EQ(scene.golem.hp, 5000 - 2 * 59);
    for (const GolemArm& arm : scene.golem.arms) {
        EXPECT_EQ(arm.state, ArmState::Charged);
        EXPECT_EQ(arm.parts[2].scale, 3.0f);
        ExpectPose(arm.pose, arm.chargePose);
    }
    Frame(kRight | kLeft);
    EXPECT_EQ(scene.golem.hp, 5000 - 2 * 60);
    EXPECT_EQ(front().parts[2].scale, 3.0f);
}

TEST_F(GolemControl, ChargeTakesFiftyFramesToWindBack) {
    Frame(kRight);
    Frame(kRight);  // Charging, timer 50 counted down once
    for (int frame = 3; frame <= 51; ++frame) Frame(kRight);
    EXPECT_EQ(front().state, ArmState::Charging);
    Frame(kRight);  // the 51st update of the countdown
    EXPECT_EQ(front().state, ArmState::Charged);
    EXPECT_TRUE(front().releaseArmed);
}

TEST_F(GolemControl, ReleaseDuringChargingPunches) {
    kit::ScriptSetMouse(600, 100);
    Frame(kLeft);
    for (int frame = 2; frame <= 5; ++frame) Frame(kLeft);
    EXPECT_EQ(rear().state, ArmState::Charging);
    Frame(0);
    EXPECT_EQ(rear().state, ArmState::Punching);
    EXPECT_EQ(scene.golem.hp, 5000 - 4 - 100);
    EXPECT_EQ(TakeSoundNames(), std::vector<std::string>{"03_se_atack.wav"});
}

TEST_F(GolemControl, ReachLimitShortensLongAimsOnly) {
    struct Case {
        const char* what;
        int mx, my;
        float fistScale;
        ArmPose expected;
    };
    // Front shoulder (130, 406). A fist of scale 1.5 has half size 45, scale 3.0 has 90.
    const Case cases[] = {
        // (300, -400), length 500: shortened to (150, -200); trunc(-200 / 1.5) = -133.
        {"long", kFrontShoulderX + kRestFistHalf + 300, kFrontShoulderY + kRestFistHalf - 400, 1.5f,
         {2000, 5000, 10000, -2660, -6650, -13300}},
        // (-300, -400): the shortening keeps the sign of a negative offset.
        {"long, leftwards", kFrontShoulderX + kRestFistHalf - 300,
         kFrontShoulderY + kRestFistHalf - 400, 1.5f,
         {-2000, -5000, -10000, -2660, -6650, -13300}},
        // (90, 120), length 150: kept; trunc(90 / 1.5) = 60, 120 / 1.5 = 80.
        {"short", kFrontShoulderX + kRestFistHalf + 90, kFrontShoulderY + kRestFistHalf + 120, 1.5f,
         {1200, 3000, 6000, 1600, 4000, 8000}},
        // Aim at the corner a fist of 1.5 would take: a zero vector, no division.
        {"zero", kFrontShoulderX + kRestFistHalf, kFrontShoulderY + kRestFistHalf, 1.5f, {0, 0, 0, 0, 0, 0}},
        // A fist of 3.0 aims its corner 45 further back than the joints:
        // fist (80, -196) -> (53, -130); joints (125, -151) -> (83, -100).
        {"big fist", 300, 300, 3.0f, {1660, 4150, 5300, -2000, -5000, -13000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        front().parts[2].scale = c.fistScale;
        const int hp = scene.golem.hp;
        ThrowPunch(front(), c.mx, c.my, scene.golem);
        EXPECT_EQ(scene.golem.hp, hp - 100);
        ExpectPose(front().punchPose, c.expected);
        EXPECT_EQ(front().state, ArmState::Punching);
        EnterArmState(front(), ArmState::Ready);
    }
}

TEST_F(GolemControl, LongAimLandsAtTheReachInItsDirection) {
    // (465, -451) from the shoulder, length 647.8: 250 × 465 / 647.8 = 179.4 and
    // 250 × -451 / 647.8 = -174.0 (truncated to 179, -174), then / 1.5: 119, -116.
    ThrowPunch(front(), kFrontShoulderX + kRestFistHalf + 465, kFrontShoulderY + kRestFistHalf - 451,
               scene.golem);
    EXPECT_EQ(front().punchPose.x2, 11900);
    EXPECT_EQ(front().punchPose.y2, -11600);
}

TEST_F(GolemControl, FistCircleFollowsTheFist) {
    Frame(0);
    // Front: -9000 + 22000 + 7000 × 1.5, 33600 + 7000 - 3000 × 1.5; radius 1.5 × 30.
    EXPECT_EQ(front().fistHit.posX, 23500);
    EXPECT_EQ(front().fistHit.posY, 36100);
    EXPECT_EQ(front().fistHit.radius, 45);
    EXPECT_EQ(front().fistHit.centerX, 45.0f);
    EXPECT_EQ(front().fistHit.centerY, 45.0f);
    EXPECT_FALSE(front().fistHit.solid);
    // Rear: -9000 + 10500 - 5000 × 1.5, 33600 + 0 - 6000 × 1.5.
    EXPECT_EQ(rear().fistHit.posX, -6000);
    EXPECT_EQ(rear().fistHit.posY, 24600);

    // A full fist: radius and centre 90; the pose's odd hundredths truncate after scaling.
    front().parts[2].scale = 3.0f;
    front().pose.x2 = 333;
    front().pose.y2 = -333;
    Frame(0);
    EXPECT_EQ(front().fistHit.radius, 90);
    EXPECT_EQ(front().fistHit.centerX, 90.0f);
    EXPECT_EQ(front().fistHit.posX, -9000 + 22000 + 499);
    EXPECT_EQ(front().fistHit.posY, 33600 + 7000 - 499);
}

TEST_F(GolemControl, EnteringAStateResetsTheFlagsAndSetsItsTween) {
    GolemArm& arm = front();
    arm.pose = {1000, 2000, 3000, -1000, -2000, -3000};
    arm.readyPose = {0, 0, 0, 0, 0, 0};
    arm.parts[2].scale = 3.0f;
    EnterArmState(arm, ArmState::Retracting);
    EXPECT_EQ(arm.timer, 20);
    EXPECT_TRUE(arm.tweening);
    EXPECT_FALSE(arm.ready);
    ExpectPose(arm.poseStep, {50, 100, 150, -50, -100, -150});
    EXPECT_EQ(arm.fistScaleStep, static_cast<float>((1.5 - 3.0) / 20.0));

    arm.pose = {1019, 0, 0, -1019, 0, 0};
    EnterArmState(arm, ArmState::DashOut);  // integer division toward zero
    ExpectPose(arm.poseStep, {50, 0, 0, -50, 0, 0});
    EXPECT_TRUE(arm.ready);
    EXPECT_EQ(arm.fistScaleStep, 0.0f);

    arm.timer = 7;
    EnterArmState(arm, ArmState::DashHold);
    ExpectPose(arm.pose, arm.dashPose);
    EXPECT_EQ(arm.timer, 7);
    EXPECT_EQ(arm.parts[2].scale, 1.5f);
    EXPECT_FALSE(arm.ready);
    EXPECT_FALSE(arm.tweening);

    arm.pose = {0, 0, 5000, 0, 0, -5000};
    arm.chargePose = {0, 0, 0, 0, 0, 0};
    EnterArmState(arm, ArmState::Charging);
    EXPECT_EQ(arm.timer, 50);
    ExpectPose(arm.poseStep, {0, 0, 100, 0, 0, -100});
}

TEST_F(GolemControl, DashDropsTheChargeAndCostsTenHpEachOfItsFrames) {
    kit::ScriptSetMouse(300, 300);
    Frame(kRight | kLeft);
    for (int frame = 2; frame <= 5; ++frame) Frame(kRight | kLeft);
    EXPECT_EQ(scene.golem.hp, 5000 - 2 * 4);

    // The charge is paid before the dash starts in the same frame.
    Frame(kRight | kLeft | kMiddle);
    EXPECT_TRUE(scene.golem.dashing);
    EXPECT_EQ(scene.golem.hp, 5000 - 2 * 5 - 10);
    EXPECT_EQ(TakeSoundNames(), std::vector<std::string>{"02_se_dush.wav"});
    for (const GolemArm& arm : scene.golem.arms) {
        EXPECT_EQ(arm.state, ArmState::DashIn);
        EXPECT_FALSE(arm.releaseArmed);
    }
    const int hpAtStart = scene.golem.hp + 10;

    // Frames 2..120 of the dash: the right button stays down, the left is let go (no punch),
    // a second middle press in frame 50 does not extend the dash.
    for (int frame = 2; frame <= 120; ++frame) {
        int mask = kRight | (frame < 10 ? kLeft : 0);
        if (frame == 50) mask |= kMiddle;
        Frame(mask);
        ASSERT_TRUE(scene.golem.dashing) << frame;
    }
    EXPECT_TRUE(TakeSoundNames().empty());
    for (const GolemArm& arm : scene.golem.arms) {
        EXPECT_EQ(arm.state, ArmState::DashHold);
        EXPECT_EQ(arm.parts[2].scale, 1.5f);
        ExpectPose(arm.pose, arm.dashPose);
    }

    Frame(kRight);  // the 121st dash frame ends it
    EXPECT_FALSE(scene.golem.dashing);
    EXPECT_EQ(scene.golem.hp, hpAtStart - 1210);
    EXPECT_EQ(front().state, ArmState::DashOut);
    EXPECT_TRUE(front().ready);

    // The button still down: a new charge at once.
    Frame(kRight);
    EXPECT_EQ(front().state, ArmState::Charging);
    EXPECT_EQ(scene.golem.hp, hpAtStart - 1210 - 1);
    EXPECT_EQ(rear().state, ArmState::DashOut);
    for (int frame = 2; frame <= 21; ++frame) Frame(kRight);
    EXPECT_EQ(rear().state, ArmState::Ready);
    ExpectPose(rear().pose, rear().readyPose);
}

TEST_F(GolemControl, DashCanStartAgainOnceOver) {
    StartDash(scene.golem, scene.sounds);
    for (int i = 0; i < 121; ++i) UpdateDash(scene.golem);
    EXPECT_FALSE(scene.golem.dashing);
    EXPECT_EQ(scene.golem.hp, 5000 - 1210);
    TakeSoundNames();
    StartDash(scene.golem, scene.sounds);
    EXPECT_TRUE(scene.golem.dashing);
    EXPECT_EQ(scene.golem.dashTimer, 120);
    EXPECT_EQ(TakeSoundNames(), std::vector<std::string>{"02_se_dush.wav"});
}

}  // namespace
