// The unchanged front of a pass: the back buffer as the last pass's first calls left it, copied back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include "platform/kit/internal.h"

// Every pass starts from a cleared back buffer, so a pass that begins with the very calls the
// last one began with has, after them, the very same pixels. The title's menu redraws its ground,
// layers, logo and menu unchanged pass after pass and only its turning cursors move: those first
// calls are drawn once, kept as a picture, and later passes copy it back instead.
//
// Calls are compared with the last pass's as they come. When the kept picture covers the first n
// calls, a pass skips drawing while its calls match those n and then copies the picture back; a
// call that differs earlier has the matched ones drawn from the last pass's list first, so the
// pixels are always what drawing every call would give. A picture is kept at the first call
// where two passes in a row stopped matching their predecessor, so a scene that changes from its
// first call on (the battle's scrolling ground) never keeps one.
//
// Two passes that begin with the same calls differ only in the rows their later calls reach, so
// each call's reach is remembered too: the kept picture is copied back only where the last pass
// drew over it, and the window is told where the picture may differ from the one it shows.

namespace {

// Calls past the first that differed are remembered only this far: enough for the front to
// grow when a change moves later, little to copy when a scene changes from its first call on.
constexpr int kCallsPastChange = 64;

// Reals compared bit for bit: -0.0 and 0.0 are told apart, a NaN matches only itself.
bool SameReal(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Same(const PassCall& x, const PassCall& y) {
    const kit::DrawCall& a = x.call;
    const kit::DrawCall& b = y.call;
    return a.op == b.op && a.x == b.x && a.y == b.y && a.x2 == b.x2 && a.y2 == b.y2 && a.radius == b.radius &&
           a.image == b.image &&
           SameReal(a.scale, b.scale) && SameReal(a.angle, b.angle) && a.mirror == b.mirror && a.colour == b.colour &&
           a.blendMode == b.blendMode && a.blendParam == b.blendParam && a.red == b.red && a.green == b.green &&
           a.blue == b.blue && x.tiled == y.tiled && x.stepX == y.stepX && x.stepY == y.stepY &&
           x.columns == y.columns && x.rows == y.rows && x.fill == y.fill;
}

constexpr std::size_t kPixels = static_cast<std::size_t>(kBackBufferWidth) * kBackBufferHeight;

// A whole back buffer's picture, in one block when neither has room past its rows.
void CopyPicture(Uint32* to, int toPitch, const Uint32* from, int fromPitch) {
    if (toPitch == kBackBufferWidth && fromPitch == kBackBufferWidth) {
        std::memcpy(to, from, kPixels * sizeof(Uint32));
        return;
    }
    for (int y = 0; y < kBackBufferHeight; ++y) {
        std::memcpy(to + static_cast<std::size_t>(y) * static_cast<std::size_t>(toPitch),
                    from + static_cast<std::size_t>(y) * static_cast<std::size_t>(fromPitch), kBackBufferWidth * sizeof(Uint32));
    }
}

PassList& CurrentList(PassMemo& memo) { return memo.lists[static_cast<std::size_t>(memo.current)]; }
const PassList& LastList(const PassMemo& memo) { return memo.lists[static_cast<std::size_t>(1 - memo.current)]; }

void Keep(PassMemo& memo, int count) {
    Canvas canvas;
    if (!BackBufferCanvas(canvas)) return;
    // Every pixel is written next, so the block is not cleared first.
    if (memo.kept == nullptr) memo.kept.reset(new Uint32[kPixels]);
    CopyPicture(memo.kept.get(), kBackBufferWidth, canvas.pixels, canvas.pitch);
    memo.keptCount = count;
}

// The block stays for the next picture kept: freeing and taking back a block this large would
// move malloc's threshold for mapping blocks of their own, and with it the game's peak memory.
void Drop(PassMemo& memo) { memo.keptCount = 0; }

// The back buffer holds the last pass's picture, whose first keptCount calls left the kept
// one: only the rows its later calls reached differ from it.
void Restore(PassMemo& memo) {
    Core().pass.clear.holdsPresented = false;
    Canvas canvas;
    if (!BackBufferCanvas(canvas)) return;
    const PassList& last = LastList(memo);
    if (!ReachWhole(last)) {
        CopyPicture(canvas.pixels, canvas.pitch, memo.kept.get(), kBackBufferWidth);
        return;
    }
    RowSpan drawnOver[kBackBufferHeight];
    std::fill(drawnOver, drawnOver + kBackBufferHeight, RowSpan{0, 0});
    MarkReach(drawnOver, last, memo.keptCount, static_cast<int>(last.reach.size()));
    for (int y = 0; y < kBackBufferHeight; ++y) {
        const RowSpan span = drawnOver[y];
        if (span.end <= span.begin) continue;
        std::memcpy(canvas.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.pitch) + span.begin,
                    memo.kept.get() + static_cast<std::size_t>(y) * kBackBufferWidth + span.begin,
                    static_cast<std::size_t>(span.end - span.begin) * sizeof(Uint32));
    }
}

// The skipped calls drawn after all, onto a cleared back buffer.
void DrawSkipped(PassMemo& memo) {
    ClearNow(Core().pass.clear);
    const PassList& last = LastList(memo);
    for (int i = 0; i < memo.matched; ++i) PaintPassCall(last.calls[static_cast<std::size_t>(i)]);
    memo.state = MemoState::Matching;
}

// This pass stopped matching the last one after `at` calls, with the back buffer as they left
// them. Two passes in a row that stop at the same call keep the picture of their front.
void Diverged(PassMemo& memo, int at) {
    memo.state = MemoState::Drawing;
    CurrentList(memo).listUpTo = std::min(kMostPassCalls, at + kCallsPastChange);
    if (at > 0 && at == memo.lastFront && memo.keptCount != at) Keep(memo, at);
    memo.lastFront = at;
}

}  // namespace

bool ReachWhole(const PassList& list) { return list.fromFirst && list.count <= kMostPassCalls; }

bool StartMemoPass(PassMemo& memo) {
    // The pass that ends: a kept picture still stands for the front of its calls only if they
    // are the front the picture was kept for.
    PassList& ended = CurrentList(memo);
    if (memo.state == MemoState::Matching) Diverged(memo, memo.matched);
    if (memo.state == MemoState::Skipping) memo.lastFront = memo.matched;
    if (!ended.fromFirst) memo.lastFront = 0;
    if (memo.keptCount > 0 && (!ended.fromFirst || memo.matched < memo.keptCount)) Drop(memo);
    // This pass's list takes the older one's room.
    memo.current = 1 - memo.current;
    PassList& list = CurrentList(memo);
    list.count = 0;
    list.calls.clear();
    list.calls.reserve(kMostPassCalls);
    list.listUpTo = kMostPassCalls;
    list.reach.clear();
    list.reach.reserve(kMostPassCalls);
    list.fromFirst = memo.on;
    memo.matched = 0;
    const bool heldAgainstLast = memo.on && LastList(memo).fromFirst;
    if (heldAgainstLast && memo.keptCount > 0) {
        memo.state = MemoState::Skipping;
        return true;
    }
    memo.state = heldAgainstLast ? MemoState::Matching : MemoState::Drawing;
    return false;
}

bool MemoSkips(PassMemo& memo, const PassCall& call) {
    PassList& list = CurrentList(memo);
    ++list.count;
    if (list.reach.size() < kMostPassCalls) {
        const CallReach reach = CallReachOf(call);
        list.reach.push_back({static_cast<std::int16_t>(reach.left), static_cast<std::int16_t>(reach.top),
                              static_cast<std::int16_t>(reach.right), static_cast<std::int16_t>(reach.bottom)});
    }
    const auto index = static_cast<int>(list.calls.size());
    if (index < list.listUpTo) {
        list.calls.push_back(call);
    } else if (index == kMostPassCalls) {
        list.fromFirst = false;  // more calls than a list holds: this pass stands for none
    }
    if (memo.state == MemoState::Drawing) return false;
    const PassList& last = LastList(memo);
    const bool same = index < static_cast<int>(last.calls.size()) && index == memo.matched &&
                      Same(call, last.calls[static_cast<std::size_t>(index)]);
    if (memo.state == MemoState::Skipping) {
        if (same) {
            if (++memo.matched == memo.keptCount) {
                Restore(memo);
                memo.state = MemoState::Matching;
            }
            return true;
        }
        DrawSkipped(memo);
    }
    if (same) {
        ++memo.matched;
        return false;
    }
    Diverged(memo, memo.matched);
    return false;
}

void SettleMemo(PassMemo& memo) {
    if (memo.state == MemoState::Skipping) DrawSkipped(memo);
}

void ForgetMemo(PassMemo& memo) {
    Drop(memo);
    // What this pass drew before now is in no list: neither pass can stand for the next one.
    for (PassList& list : memo.lists) list.fromFirst = false;
    memo.matched = 0;
    memo.lastFront = 0;
    memo.state = MemoState::Drawing;
}

void UsePassMemo(bool on) {
    Core().pass.memo.on = on;
    ForgetPass();
}

int PassMemoKeptCalls() { return Core().pass.memo.keptCount; }
