// Blended boxes and discs held back while they come one after another, then drawn together row by row.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include "platform/kit/internal.h"

// The explosions are dozens of translucent discs drawn one after another, many larger than the
// screen. Blending each over every pixel it covers passes over the whole back buffer once per
// disc; held back until something else draws or reads the pixels, they are drawn together a row
// at a time, each row blended with its spans in the order they were drawn while it stays in the
// cache, from the last one at full opacity across the row on (nothing under that one shows).
// The arithmetic per fill is SDL_BlendFillRect's, so every pixel comes out as if each fill were
// drawn on its own.

namespace {

// At most this many fills wait, and this many spans on any one row; more draw what waits first.
// The busiest battle frame holds about 100 fills, at most 48 spans on a row.
constexpr std::size_t kMostWaitingFills = 1024;
constexpr int kRowDepth = 128;
static_assert(kMostWaitingFills <= 65536, "a span names its fill in 16 bits");

const WaitingSpan& SpanAt(const HeldFills& held, int y, int k) {
    return held.spans[static_cast<std::size_t>(k) * kBackBufferHeight + static_cast<std::size_t>(y)];
}

// A row's waiting spans blended in order while the row stays in the cache, from the last one at
// full opacity across the whole row on (nothing under it shows).
void DrawWaitingRow(const HeldFills& held, Uint32* row, int y) {
    const int depth = held.rowDepth[static_cast<std::size_t>(y)];
    int first = 0;
    for (int k = depth; k-- > 0;) {
        const WaitingSpan& span = SpanAt(held, y, k);
        if (span.begin == 0 && span.end == kBackBufferWidth && held.fills[span.fill].inverse == 0) {
            first = k;
            break;
        }
    }
    for (int k = first; k < depth; ++k) {
        const WaitingSpan& span = SpanAt(held, y, k);
        BlendFillRow(row + span.begin, span.end - span.begin, held.fills[span.fill]);
    }
}

void ForgetWaitingFills(HeldFills& held) {
    held.rowDepth.fill(0);
    held.fills.clear();
}

}  // namespace

// Holds the rectangles (already clipped to the back buffer) back, to be blended with the shape
// colour as SDL_BlendFillRect blends them, after the fills waiting before them.
bool FillDirect(const std::vector<SDL_Rect>& rects, Uint8 red, Uint8 green, Uint8 blue, Uint32 opacity) {
    HeldFills& held = Core().pass.fills;
    Canvas canvas;
    if (held.spans == nullptr || !CanvasUnderHeldFills(canvas)) return false;
    const BlendFill fill = MakeBlendFill(red, green, blue, opacity);
    if (held.fills.size() == kMostWaitingFills) DrawHeldFills(held);
    auto index = static_cast<Uint16>(held.fills.size());
    held.fills.push_back(fill);
    for (const SDL_Rect& rect : rects) {
        if (rect.w <= 0 || rect.h <= 0) continue;
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            int& depth = held.rowDepth[static_cast<std::size_t>(y)];
            if (depth == kRowDepth) {
                // A full row: what waits is drawn, this fill's spans so far with it, and the
                // rest of them wait as a new fill.
                DrawHeldFills(held);
                index = static_cast<Uint16>(held.fills.size());
                held.fills.push_back(fill);
            }
            held.spans[static_cast<std::size_t>(depth++) * kBackBufferHeight + static_cast<std::size_t>(y)] = {
                static_cast<Uint16>(rect.x), static_cast<Uint16>(rect.x + rect.w), index};
        }
    }
    return true;
}

void DrawHeldFills(HeldFills& held) {
    if (held.fills.empty()) return;
    Canvas canvas;
    if (CanvasUnderHeldFills(canvas)) {
        for (int y = 0; y < kBackBufferHeight; ++y) {
            if (held.rowDepth[static_cast<std::size_t>(y)] > 0) {
                DrawWaitingRow(held, canvas.pixels + static_cast<std::ptrdiff_t>(y) * canvas.pitch, y);
            }
        }
    }
    ForgetWaitingFills(held);
}

void DropHeldFills(HeldFills& held) {
    ForgetWaitingFills(held);
    if (held.spans != nullptr) return;
    // Not value-initialised, so that its pages stay untouched until spans are written there (and
    // only as deep as rows are drawn, so little of it is ever in memory).
    held.spans.reset(new WaitingSpan[static_cast<std::size_t>(kRowDepth) * kBackBufferHeight]);
    held.fills.reserve(kMostWaitingFills);
}
