// FrameStep: the pacing, the mouse snapshot, presenting, starting the pass's drawing, window messages.
#include <algorithm>
#include <cstdint>
#include "app/frame_step.h"
#include "platform/kit/kit.h"

int FrameStep(InputState& input, FramePacing& pacing) {
    const int now = kit::GetMillis();
    // A 32-bit signed difference, so a wrapped clock gives a large negative value.
    const auto elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                                   static_cast<std::uint32_t>(pacing.lastFrameStamp));
    if (elapsed < pacing.frameTarget) {
        // Top up to the frame target; when the clock has wrapped, never more than one frame.
        const long long wanted = static_cast<long long>(pacing.frameTarget) - elapsed;
        kit::Sleep(static_cast<int>(std::min<long long>(wanted, pacing.frameTarget)));
    }
    pacing.lastFrameStamp = now;  // the reading before the sleep

    // The pass's one reading of the mouse and Escape: every read below and in the scenes gives it.
    kit::SnapshotInput();
    input.mouseRightPrev = input.mouseRight;
    input.mouseLeftPrev = input.mouseLeft;
    input.mouseMiddlePrev = input.mouseMiddle;
    input.mouseRight = kit::GetMouseButtons() & 2;
    input.mouseLeft = kit::GetMouseButtons() & 1;
    input.mouseMiddle = kit::GetMouseButtons() & 4;

    kit::PresentFrame();
    kit::StartPass();
    return kit::PumpMessages();
}
