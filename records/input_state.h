// InputState: the frame's mouse snapshot, what one pass of the main loop read and nothing else.
// The main loop fills it; the scenes and the rules read it.
#pragma once

struct InputState {
    int mouseRight = 0;                 // 2 while down
    int mouseLeft = 0;                  // 1 while down
    int mouseMiddle = 0;                // 4 while down
    int mouseRightPrev = 0;
    int mouseLeftPrev = 0;
    int mouseMiddlePrev = 0;
};

// Down now, up in the previous frame.
inline bool Pressed(int now, int prev) { return prev == 0 && now != 0; }
// Up now, down in the previous frame.
inline bool Released(int now, int prev) { return prev != 0 && now == 0; }
// Down now and in the previous frame.
inline bool Held(int now, int prev) { return prev != 0 && now != 0; }
