// FrameStep: the pacing, the mouse snapshot, presenting and clearing, window messages.
#include <algorithm>
#include <cstdint>
#include "app/frame_step.h"
#include "platform/kit/kit.h"

int FrameStep(InputState& input) {
    const int now = GetMillis(0);
    // A 32-bit signed difference, so a wrapped clock gives a large negative value.
    const auto elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                                   static_cast<std::uint32_t>(input.lastFrameStamp));
    if (elapsed < input.frameTarget) {
        // Top up to the frame target; when the clock has wrapped, never more than one frame.
        const long long wanted = static_cast<long long>(input.frameTarget) - elapsed;
        Sleep(static_cast<int>(std::min<long long>(wanted, input.frameTarget)));
    }
    input.lastFrameStamp = now;  // the reading before the sleep

    // The pass's one reading of the mouse and Escape: every read below and in the scenes gives it.
    SnapshotInput();
    input.mouseRightPrev = input.mouseRight;
    input.mouseLeftPrev = input.mouseLeft;
    input.mouseMiddlePrev = input.mouseMiddle;
    input.mouseRight = GetMouseButtons() & 2;
    input.mouseLeft = GetMouseButtons() & 1;
    input.mouseMiddle = GetMouseButtons() & 4;

    PresentFrame();
    ClearScreen();
    return PumpMessages();
}
