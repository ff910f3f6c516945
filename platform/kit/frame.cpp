// The operations of a frame for every host: the clock and sleep, the input snapshot and its
// reads, window messages and presenting, each passed to the chosen host.
#include <algorithm>
#include "platform/kit/kit.h"
#include "platform/kit/internal.h"

// The one clamp of the pointer.
void HoldPointer(int& x, int& y, bool farEdges) {
    const int edge = farEdges ? 0 : 1;
    x = std::clamp(x, 0, kBackBufferWidth - edge);
    y = std::clamp(y, 0, kBackBufferHeight - edge);
}

// Called by FrameStep at the start of every pass, before the pacing sleep.
int kit::GetMillis() { return Core().host->millis(); }

// Called by FrameStep to top the frame up to 16 ms.
void kit::Sleep(int millis) { Core().host->sleep(millis); }

// Called by FrameStep once per pass, right after the pacing sleep: the pass's input.
void kit::SnapshotInput() { Core().host->readInput(Core().input); }

// Called by FrameStep three times per pass for the button snapshot.
int kit::GetMouseButtons() { return Core().input.buttons; }

// Called by UpdateAim and the title every frame before they confine the cursor.
void kit::GetMousePosition(int* x, int* y) {
    if (x != nullptr) *x = Core().input.x;
    if (y != nullptr) *y = Core().input.y;
}

// Called by UpdateAim and the title every frame with the confined position: the rest of the
// pass sees it, and the host's pointer goes there.
void kit::SetMousePosition(int x, int y) {
    HoldPointer(x, y, true);
    Core().input.x = x;
    Core().input.y = y;
    Core().host->warpPointer(x, y);
}

// Called by the main loop at the end of every pass with 1 (Escape); no other key is known.
bool kit::IsKeyDown(int scanCode) { return scanCode == 1 && Core().input.escape; }

// Called by FrameStep last.
int kit::PumpMessages() { return Core().host->pumpMessages(); }

// Called by FrameStep after the input snapshot: shows what the previous pass drew.
void kit::PresentFrame() {
    if (!Core().running || Core().backBuffer == nullptr) return;
    PresentPass();
}
