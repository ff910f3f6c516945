// The keyboard's pointer speed and buttons, frame by frame.
#include "platform/hosts/key_pad.h"
#include <algorithm>

PadStep StepKeyPad(KeyPad& pad, const bool down[kPadKeys]) {
    PadStep step;
    const int across = (down[1] ? 1 : 0) - (down[3] ? 1 : 0);
    const int upDown = (down[2] ? 1 : 0) - (down[0] ? 1 : 0);
    step.moved = down[0] || down[1] || down[2] || down[3];
    if (step.moved) {
        // A tap moves a little for fine aim; holding speeds up to cross the field quickly.
        const int speed = std::min(kPadStartSpeed + pad.heldFrames, kPadTopSpeed);
        step.dx = across * speed;
        step.dy = upDown * speed;
        pad.heldFrames = std::min(pad.heldFrames + 1, kPadTopSpeed);
    } else {
        pad.heldFrames = 0;
    }
    step.buttons = (down[4] ? 1 : 0) | (down[5] ? 2 : 0) | (down[6] ? 4 : 0);
    return step;
}
