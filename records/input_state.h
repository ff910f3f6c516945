// InputState: the frame's mouse snapshot, the pacing values, the scene mode and the key list.
// The main loop owns it; the scenes, the rules and the key file read or fill it.
#pragma once
#include <cstdint>
#include <vector>

namespace SceneMode {
enum : int { Title = 0, Battle = 1 };
}

struct InputState {
    std::vector<std::int32_t> keyList;  // the key configuration, handed to the kit as the play keys
    int mouseRight = 0;                 // 2 while down
    int mouseLeft = 0;                  // 1 while down
    int mouseMiddle = 0;                // 4 while down
    int mouseRightPrev = 0;
    int mouseLeftPrev = 0;
    int mouseMiddlePrev = 0;
    int frameTarget = 16;               // ms between the clock readings of two frames
    int lastFrameStamp = 0;             // clock reading of the previous FrameStep
    int sceneMode = SceneMode::Title;
};

// Down now, up in the previous frame.
inline bool Pressed(int now, int prev) { return prev == 0 && now != 0; }
// Up now, down in the previous frame.
inline bool Released(int now, int prev) { return prev != 0 && now == 0; }
// Down now and in the previous frame.
inline bool Held(int now, int prev) { return prev != 0 && now != 0; }
