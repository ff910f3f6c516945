// Gamepad play: a pad's sticks, triggers and buttons as a pointer move and three buttons.
//
// The left stick moves the pointer at a speed that grows with its tilt, up to the keys' top speed;
// the D-pad moves it like the arrow keys. The triggers and shoulders hold the arms, A, B and X the
// left, right and middle buttons. Free of SDL, so the rules can be checked on their own.
#pragma once
#include "platform/hosts/key_pad.h"

// One pad as it is now, in SDL's game controller ranges.
struct PadReading {
    int stickX = 0, stickY = 0;             // left stick, -32768..32767, y down
    int leftTrigger = 0, rightTrigger = 0;  // 0..32767
    bool up = false, right = false, down = false, left = false;  // D-pad
    bool a = false, b = false, x = false;
    bool leftShoulder = false, rightShoulder = false;
};

// The stick's tilt within which it counts as centred (a worn stick rests a little off centre),
// and a trigger's travel from which it counts as held.
inline constexpr int kStickDeadZone = 8000;
inline constexpr int kTriggerHeld = 8000;
// The player's dead zone (the settings screen's), kStickDeadZone until set.
void SetStickDeadZone(int tilt);

// The pointer move and buttons of one pad this frame. The D-pad keeps its own speed-up in `dpad`.
PadStep StepPadReading(KeyPad& dpad, const PadReading& reading);
// Several pads at once: the moves add up to the top speed, the buttons join.
void AddPadStep(PadStep& all, const PadStep& step);
