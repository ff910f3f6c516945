// FrameStep: the start of every pass of the main loop.
#pragma once
#include "records/input_state.h"

// The main loop's pacing, kept from one pass to the next.
struct FramePacing {
    int frameTarget = 16;               // ms between the clock readings of two frames
    int lastFrameStamp = 0;             // clock reading of the previous FrameStep
};

// Once at the start of every pass: paces the frame, snapshots the buttons, shows the previous
// picture, starts the pass's drawing on black, handles window messages. -1 once the window is closed.
int FrameStep(InputState& input, FramePacing& pacing);
