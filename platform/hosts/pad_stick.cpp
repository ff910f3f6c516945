// A gamepad's reading as a pointer move and buttons, frame by frame.
#include "platform/hosts/pad_stick.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr double kStickFull = 32767.0;
int deadZone = kStickDeadZone;

// The stick's move in game pixels: nothing inside the dead zone, then growing with the tilt
// beyond it, so a full tilt in any direction moves at the keys' top speed.
void StickMove(int stickX, int stickY, int* dx, int* dy) {
    const double x = stickX, y = stickY;
    const double length = std::hypot(x, y);
    const double tilt = std::min(length, kStickFull);  // a square stick's corners reach past full
    if (tilt <= deadZone) {
        *dx = *dy = 0;
        return;
    }
    const double speed = (tilt - deadZone) / (kStickFull - deadZone) * kPadTopSpeed;
    // At least one pixel on the stronger axis, so a slight tilt still moves the pointer.
    const double scale = std::max(speed, 1.0) / length;
    *dx = static_cast<int>(std::lround(x * scale));
    *dy = static_cast<int>(std::lround(y * scale));
}
}  // namespace

void SetStickDeadZone(int tilt) { deadZone = std::clamp(tilt, 0, 32000); }

void AddPadStep(PadStep& all, const PadStep& step) {
    all.dx = std::clamp(all.dx + step.dx, -kPadTopSpeed, kPadTopSpeed);
    all.dy = std::clamp(all.dy + step.dy, -kPadTopSpeed, kPadTopSpeed);
    all.moved = all.moved || step.moved;
    all.buttons |= step.buttons;
}

PadStep StepPadReading(KeyPad& dpad, const PadReading& r) {
    const bool keys[kPadKeys] = {r.up, r.right, r.down, r.left, false, false, false};
    PadStep step = StepKeyPad(dpad, keys);
    int sx = 0, sy = 0;
    StickMove(r.stickX, r.stickY, &sx, &sy);
    if (sx != 0 || sy != 0) {
        step.dx = std::clamp(step.dx + sx, -kPadTopSpeed, kPadTopSpeed);
        step.dy = std::clamp(step.dy + sy, -kPadTopSpeed, kPadTopSpeed);
        step.moved = true;
    }
    const bool rear = r.a || r.leftShoulder || r.leftTrigger >= kTriggerHeld;
    const bool front = r.b || r.rightShoulder || r.rightTrigger >= kTriggerHeld;
    step.buttons = (rear ? 1 : 0) | (front ? 2 : 0) | (r.x ? 4 : 0);
    return step;
}
