// FrameStep: the start of every pass of the main loop.
#pragma once
#include "records/input_state.h"

// Once at the start of every pass: paces the frame, snapshots the buttons, shows the previous
// picture, clears the back buffer, handles window messages. -1 once the window is closed.
int FrameStep(InputState& input);
