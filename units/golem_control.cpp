// Golem control: the aim point, the two arms' state machines, punches and the dash.
#include "units/golem_control.h"
#include <cmath>
#include "platform/kit/kit.h"
#include "records/confine_cursor.h"
#include "records/input_state.h"
#include "records/pictures.h"
#include "units/battle_records.h"

namespace {

constexpr double kRestFistScale = 1.5;   // the fist's scale at rest
constexpr int kPunchFrames = 10;
constexpr int kExtendedFrames = 15;
constexpr int kReturnFrames = 20;        // Retracting, DashIn, DashOut
constexpr int kDashFrames = 120;
constexpr int kDashCost = 10;
constexpr int kPunchCost = 100;
constexpr int kChargeCost = 1;
// Half the fist picture's size at rest.
constexpr int kJointHalfSize = static_cast<int>(kRestFistScale * Pictures::kFist.width * 0.5);
// 0.9 as the single-precision value the charge length was rounded with.
constexpr double kChargeRounding = 0.8999999761581421;

ArmPose PoseStep(const ArmPose& from, const ArmPose& to, int frames) {
    ArmPose step;
    step.x0 = (from.x0 - to.x0) / frames;
    step.x1 = (from.x1 - to.x1) / frames;
    step.x2 = (from.x2 - to.x2) / frames;
    step.y0 = (from.y0 - to.y0) / frames;
    step.y1 = (from.y1 - to.y1) / frames;
    step.y2 = (from.y2 - to.y2) / frames;
    return step;
}

float& FistScale(GolemArm& arm) { return arm.parts[2].scale; }

// The step that shrinks (or grows) the fist back to its rest scale over the return frames.
float ScaleStepToRest(GolemArm& arm) {
    return static_cast<float>((kRestFistScale - static_cast<double>(FistScale(arm))) / kReturnFrames);
}

// The arm stands still in a pose.
void HoldPose(GolemArm& arm, const ArmPose& pose) {
    arm.pose = pose;
    arm.poseStep = ArmPose{};
}

// The arm moves back to a pose over the return frames while the fist shrinks to its rest scale.
void ReturnTo(GolemArm& arm, const ArmPose& pose) {
    arm.poseStep = PoseStep(arm.pose, pose, kReturnFrames);
    arm.tweening = true;
    arm.timer = kReturnFrames;
    arm.fistScaleStep = ScaleStepToRest(arm);
}

// Shortens an aim vector to the reach, then turns it into hundredths of an unscaled pixel.
void AimVector(int& dx, int& dy, unsigned int reachLimit) {
    const double d = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
    if (static_cast<double>(reachLimit) < d) {
        // Signed products: the reach times a negative offset must stay negative.
        const long long reach = reachLimit;
        dx = static_cast<int>(static_cast<double>(reach * dx) / d);
        dy = static_cast<int>(static_cast<double>(reach * dy) / d);
    }
    dx = static_cast<int>(dx / 1.5) * 100;
    dy = static_cast<int>(dy / 1.5) * 100;
}

void ArmEndAction(GolemArm& arm) {
    switch (arm.state) {
    case ArmState::Charging: EnterArmState(arm, ArmState::Charged); break;
    case ArmState::Punching: EnterArmState(arm, ArmState::Extended); break;
    case ArmState::Extended: EnterArmState(arm, ArmState::Retracting); break;
    case ArmState::Retracting: EnterArmState(arm, ArmState::Ready); break;
    case ArmState::DashIn: EnterArmState(arm, ArmState::DashHold); break;
    case ArmState::DashOut: EnterArmState(arm, ArmState::Ready); break;
    default: break;  // Ready, Charged and DashHold wait for a button or the dash
    }
}

}  // namespace

void UpdateGolemControl(Golem& golem, Hud& hud, const BattleSounds& sounds, const InputState& input) {
    UpdateAim(golem, hud);
    ReadArmButtons(golem, sounds, input);
    UpdateArms(golem);
    if (Pressed(input.mouseMiddle, input.mouseMiddlePrev)) StartDash(golem, sounds);
    UpdateDash(golem);
}

void UpdateAim(Golem& golem, Hud& hud) {
    int x = 0;
    int y = 0;
    ConfineCursor(x, y);
    hud.cursorAngles[0] += 1;
    hud.cursorAngles[1] += 2;
    golem.aimX = x;
    golem.aimY = y;
}

void EnterArmState(GolemArm& arm, ArmState state) {
    arm.state = state;
    arm.fistScaleStep = 0.0f;
    arm.releaseArmed = false;
    arm.charging = false;
    arm.fistHit.solid = false;
    arm.tweening = false;
    arm.ready = false;

    switch (state) {
    case ArmState::Ready:
        HoldPose(arm, arm.readyPose);
        FistScale(arm) = static_cast<float>(kRestFistScale);
        arm.ready = true;
        break;
    case ArmState::Charging: {
        // Frames the fist needs to grow from rest to its largest size (50).
        const int n = static_cast<int>(
            (static_cast<double>(arm.fistScaleMax) - kRestFistScale) / static_cast<double>(arm.fistGrowth) +
            kChargeRounding);
        // A zero or negative length would divide by zero: keep at least one frame.
        const int frames = n > 0 ? n : 1;
        arm.poseStep = PoseStep(arm.pose, arm.chargePose, frames);
        arm.releaseArmed = true;
        arm.charging = true;
        arm.timer = n;
        arm.tweening = true;
        break;
    }
    case ArmState::Punching:
        arm.poseStep = PoseStep(arm.pose, arm.punchPose, kPunchFrames);
        arm.fistHit.solid = true;
        arm.timer = kPunchFrames;
        arm.tweening = true;
        break;
    case ArmState::Extended:
        HoldPose(arm, arm.punchPose);
        arm.timer = kExtendedFrames;
        break;
    case ArmState::Retracting: ReturnTo(arm, arm.readyPose); break;
    case ArmState::Charged:
        HoldPose(arm, arm.chargePose);
        arm.releaseArmed = true;
        arm.charging = true;
        arm.tweening = true;
        break;
    case ArmState::DashIn: ReturnTo(arm, arm.dashPose); break;
    case ArmState::DashHold:
        HoldPose(arm, arm.dashPose);
        FistScale(arm) = static_cast<float>(kRestFistScale);
        break;
    case ArmState::DashOut:
        arm.poseStep = PoseStep(arm.pose, arm.readyPose, kReturnFrames);
        arm.ready = true;
        arm.timer = kReturnFrames;
        arm.tweening = true;
        break;
    default:
        break;
    }
}

void ReadArmButtons(Golem& golem, const BattleSounds& sounds, const InputState& input) {
    // The right button works the front arm, the left button the rear arm.
    const int now[2] = {input.mouseRight, input.mouseLeft};
    const int prev[2] = {input.mouseRightPrev, input.mouseLeftPrev};
    for (int i = 0; i < 2; ++i) {
        GolemArm& arm = golem.arms[i];
        if (Released(now[i], prev[i]) && arm.releaseArmed) {
            ThrowPunch(arm, golem.aimX, golem.aimY, golem);
            kit::PlaySound(sounds.attackSound, kit::PlayType::Once);
        }
        const bool held = Held(now[i], prev[i]);
        if (held && arm.ready) EnterArmState(arm, ArmState::Charging);
        if (held && arm.charging) {
            float& scale = FistScale(arm);
            scale += arm.fistGrowth;
            if (scale > arm.fistScaleMax) scale = arm.fistScaleMax;
            golem.hp -= kChargeCost;  // paid also once the fist is full
        }
    }
}

void ThrowPunch(GolemArm& arm, int mx, int my, Golem& golem) {
    golem.hp -= kPunchCost;
    // The fist's half size now: a bigger fist aims its corner further back.
    const int g = static_cast<int>(static_cast<double>(FistScale(arm)) * Pictures::kFist.width * 0.5);
    const int sx = golem.hit.posX / 100 + arm.shoulderX;
    const int sy = golem.hit.posY / 100 + arm.shoulderY;
    int fistX = mx - g - sx;
    int fistY = my - g - sy;
    int jointX = mx - kJointHalfSize - sx;
    int jointY = my - kJointHalfSize - sy;
    AimVector(fistX, fistY, golem.reachLimit);
    AimVector(jointX, jointY, golem.reachLimit);
    arm.punchPose.x0 = jointX / 5;
    arm.punchPose.x1 = jointX / 2;
    arm.punchPose.x2 = fistX;
    arm.punchPose.y0 = jointY / 5;
    arm.punchPose.y1 = jointY / 2;
    arm.punchPose.y2 = fistY;
    EnterArmState(arm, ArmState::Punching);
}

void UpdateArms(Golem& golem) {
    const double golemScale = static_cast<double>(golem.sprite.scale);
    for (GolemArm& arm : golem.arms) {
        arm.timer -= 1;
        if (arm.tweening) {
            arm.pose.x0 -= arm.poseStep.x0;
            arm.pose.x1 -= arm.poseStep.x1;
            arm.pose.x2 -= arm.poseStep.x2;
            arm.pose.y0 -= arm.poseStep.y0;
            arm.pose.y1 -= arm.poseStep.y1;
            arm.pose.y2 -= arm.poseStep.y2;
        }
        float& scale = FistScale(arm);
        scale += arm.fistScaleStep;

        // The fist's circle follows the fist, computed before any end action of this frame.
        const double half = static_cast<double>(scale) * (Pictures::kFist.width / 2);
        arm.fistHit.centerX = static_cast<float>(half);
        arm.fistHit.centerY = static_cast<float>(half);
        arm.fistHit.radius = static_cast<int>(half);
        arm.fistHit.posX = golem.hit.posX + arm.shoulderX * 100 +
                           static_cast<int>(arm.pose.x2 * golemScale);
        arm.fistHit.posY = golem.hit.posY + arm.shoulderY * 100 +
                           static_cast<int>(arm.pose.y2 * golemScale);

        if (arm.timer < 0) ArmEndAction(arm);
    }
}

void StartDash(Golem& golem, const BattleSounds& sounds) {
    if (golem.dashing) return;  // a second press does not extend the dash
    kit::PlaySound(sounds.dashSound, kit::PlayType::Once);
    golem.dashTimer = kDashFrames;
    golem.dashing = true;
    for (GolemArm& arm : golem.arms) EnterArmState(arm, ArmState::DashIn);
}

void UpdateDash(Golem& golem) {
    if (!golem.dashing) return;
    golem.dashTimer -= 1;
    golem.hp -= kDashCost;
    if (golem.dashTimer < 0) {
        golem.dashing = false;
        for (GolemArm& arm : golem.arms) EnterArmState(arm, ArmState::DashOut);
    }
}
