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

// Part [begin, end) of a row, to blend with a waiting fill.
struct WaitingSpan {
    Uint16 begin, end, fill;
};

// Room for every span that may wait, made once at the first start (and only written as deep as
// rows are drawn, so little of it is ever in memory): a row's spans in drawing order, span k of
// row y at k * kBackBufferHeight + y.
std::unique_ptr<WaitingSpan[]> waitingSpans;
std::array<int, kBackBufferHeight> rowDepth{};  // how many spans wait on each row
std::vector<BlendFill> waitingFills;

const WaitingSpan& SpanAt(int y, int k) {
    return waitingSpans[static_cast<std::size_t>(k) * kBackBufferHeight + static_cast<std::size_t>(y)];
}


// A row's waiting spans blended in order while the row stays in the cache, from the last one at
// full opacity across the whole row on (nothing under it shows).
void DrawWaitingRow(Uint32* row, int y) {
    int first = 0;
    for (int k = rowDepth[static_cast<std::size_t>(y)]; k-- > 0;) {
        const WaitingSpan& span = SpanAt(y, k);
        if (span.begin == 0 && span.end == kBackBufferWidth && waitingFills[span.fill].inverse == 0) {
            first = k;
            break;
        }
    }
    for (int k = first; k < rowDepth[static_cast<std::size_t>(y)]; ++k) {
        const WaitingSpan& span = SpanAt(y, k);
        BlendFillRow(row + span.begin, span.end - span.begin, waitingFills[span.fill]);
    }
}

void ForgetWaitingFills() {
    rowDepth.fill(0);
    waitingFills.clear();
}

}  // namespace

// Holds the rectangles (already clipped to the back buffer) back, to be blended with the shape
// colour as SDL_BlendFillRect blends them, after the fills waiting before them.
bool FillDirect(const std::vector<SDL_Rect>& rects, Uint8 red, Uint8 green, Uint8 blue, Uint32 opacity) {
    Uint32* pixels = nullptr;
    int pitch = 0;
    if (waitingSpans == nullptr || !DirectCanvas(&pixels, &pitch)) return false;
    const BlendFill fill = MakeBlendFill(red, green, blue, opacity);
    if (waitingFills.size() == kMostWaitingFills) FlushBlendedFills();
    auto index = static_cast<Uint16>(waitingFills.size());
    waitingFills.push_back(fill);
    for (const SDL_Rect& rect : rects) {
        if (rect.w <= 0 || rect.h <= 0) continue;
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            int& depth = rowDepth[static_cast<std::size_t>(y)];
            if (depth == kRowDepth) {
                // A full row: what waits is drawn, this fill's spans so far with it, and the
                // rest of them wait as a new fill.
                FlushBlendedFills();
                index = static_cast<Uint16>(waitingFills.size());
                waitingFills.push_back(fill);
            }
            waitingSpans[static_cast<std::size_t>(depth++) * kBackBufferHeight + static_cast<std::size_t>(y)] = {
                static_cast<Uint16>(rect.x), static_cast<Uint16>(rect.x + rect.w), index};
        }
    }
    return true;
}

void FlushBlendedFills() {
    if (waitingFills.empty()) return;
    Uint32* pixels = nullptr;
    int pitch = 0;
    if (DirectCanvas(&pixels, &pitch)) {
        for (int y = 0; y < kBackBufferHeight; ++y) {
            if (rowDepth[static_cast<std::size_t>(y)] > 0) DrawWaitingRow(pixels + static_cast<std::ptrdiff_t>(y) * pitch, y);
        }
    }
    ForgetWaitingFills();
}

void DropBlendedFills() {
    ForgetWaitingFills();
    if (waitingSpans != nullptr) return;
    // Not value-initialised, so that its pages stay untouched until spans are written there.
    waitingSpans.reset(new WaitingSpan[static_cast<std::size_t>(kRowDepth) * kBackBufferHeight]);
    waitingFills.reserve(kMostWaitingFills);
}
