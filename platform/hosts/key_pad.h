// Keyboard play: the seven keys of the key configuration as a pointer and three buttons.
//
// Keys 0-3 (Up, Right, Down, Left by default) move the pointer by a few game pixels a frame,
// faster while held; keys 4-6 (Z, X, Left Shift) are the left, right and middle buttons.
#pragma once

inline constexpr int kPadKeys = 7;

struct KeyPad {
    int heldFrames = 0;  // frames a direction key has been down without a break
};

struct PadStep {
    int dx = 0, dy = 0;  // game pixels to move the pointer this frame
    int buttons = 0;     // 1 left, 2 right, 4 middle
    bool moved = false;  // a direction key is down
};

// Game pixels a frame: the first frame of a press, and the top speed a short moment later.
inline constexpr int kPadStartSpeed = 2;
inline constexpr int kPadTopSpeed = 10;

// One frame with the keys as they are now (down[i] for key i of the configuration).
PadStep StepKeyPad(KeyPad& pad, const bool down[kPadKeys]);
