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

// A pass with more calls than this is drawn as it comes and remembered by none.
constexpr int kMostCalls = 2048;
// Calls past the first that differed are remembered only this far: enough for the front to
// grow when a change moves later, little to copy when a scene changes from its first call on.
constexpr int kCallsPastChange = 64;

bool memoOn = true;

// The last pass's calls and this one's, in fixed arrays so remembering them never allocates.
PassCall calls[2][kMostCalls];
int previous = 0;           // which array holds the last pass
int previousCount = -1;     // its calls; -1 when it is not known whole
int currentCount = 0;
bool currentOverflow = false;
int rememberUpTo = kMostCalls;  // this pass's calls remembered, at most

// Where each call of the last pass and of this one may change the back buffer, all of them
// however far past a change.
struct SmallReach {
    std::int16_t left, top, right, bottom;
};
SmallReach callReach[2][kMostCalls];
int reachCount[2] = {0, 0};        // calls of each list with their reach remembered
bool reachWhole[2] = {false, false};  // every call of that pass has its reach remembered
int passCalls = 0;                // this pass's calls so far

// Presents, for telling the window which rows changed: a present can be held against the one
// before when each showed exactly one whole pass, begun after the present before it.
int startsSincePresent = 0;
bool drawnBeforeStart = false;  // a call came after the last present, before the next pass began
bool lastPresentWhole = false;
RowSpan changedRows[kBackBufferHeight];

enum class Mode {
    Skipping,  // every call so far matched, none drawn; the kept picture stands for them
    Matching,  // every call so far matched and was drawn
    Drawing,   // a call differed
};
Mode mode = Mode::Drawing;
int matched = 0;          // this pass's calls equal to the last pass's, from the first
int lastDivergence = -1;  // where the last pass stopped matching its predecessor

// Set as a pass begins: the clear waits for the pass's first call, which may cover every pixel.
bool clearPending = false;
// Nothing has changed the back buffer since it was presented: until the next pass's first call
// the window can read the picture it shows there, with no copy of its own.
bool presentedIntact = false;

// The back buffer after the last pass's first keptCount calls; made at the first picture kept
// and freed with the back buffer.
std::unique_ptr<Uint32[]> kept;
int keptCount = 0;               // 0: nothing kept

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

const PassCall* Previous() { return calls[previous]; }

// The back buffer's pixels with nothing left queued in SDL; null when there are none.
Uint32* Pixels(int* pitch) {
    SDL_Surface* surface = Core().backBuffer;
    if (surface == nullptr || Core().renderer == nullptr || SDL_MUSTLOCK(surface)) return nullptr;
    FlushBlendedFills();
    SDL_RenderFlush(Core().renderer);
    *pitch = surface->pitch / 4;
    return static_cast<Uint32*>(surface->pixels);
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

void Keep(int count) {
    int pitch = 0;
    const Uint32* pixels = Pixels(&pitch);
    if (pixels == nullptr) return;
    // Every pixel is written next, so the block is not cleared first.
    if (kept == nullptr) kept.reset(new Uint32[kPixels]);
    CopyPicture(kept.get(), kBackBufferWidth, pixels, pitch);
    keptCount = count;
}

// The block stays for the next picture kept: freeing and taking back a block this large would
// move malloc's threshold for mapping blocks of their own, and with it the game's peak memory.
void Drop() { keptCount = 0; }

// Widens each row's span over what calls [from, end) of a list reach.
void MarkReach(RowSpan* rows, int list, int from, int end) {
    for (int i = from; i < end; ++i) {
        const SmallReach reach = callReach[list][i];
        if (reach.right <= reach.left) continue;
        for (int y = reach.top; y < reach.bottom; ++y) {
            RowSpan& span = rows[y];
            if (span.end <= span.begin) {
                span = {reach.left, reach.right};
            } else {
                span.begin = std::min(span.begin, reach.left);
                span.end = std::max(span.end, reach.right);
            }
        }
    }
}

void NoSpans(RowSpan* rows) { std::fill(rows, rows + kBackBufferHeight, RowSpan{0, 0}); }

// The back buffer holds the last pass's picture, whose first keptCount calls left the kept
// one: only the rows its later calls reached differ from it.
void Restore() {
    presentedIntact = false;
    int pitch = 0;
    Uint32* pixels = Pixels(&pitch);
    if (pixels == nullptr) return;
    if (!reachWhole[previous]) {
        CopyPicture(pixels, pitch, kept.get(), kBackBufferWidth);
        return;
    }
    RowSpan drawnOver[kBackBufferHeight];
    NoSpans(drawnOver);
    MarkReach(drawnOver, previous, keptCount, reachCount[previous]);
    for (int y = 0; y < kBackBufferHeight; ++y) {
        const RowSpan span = drawnOver[y];
        if (span.end <= span.begin) continue;
        std::memcpy(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + span.begin,
                    kept.get() + static_cast<std::size_t>(y) * kBackBufferWidth + span.begin,
                    static_cast<std::size_t>(span.end - span.begin) * sizeof(Uint32));
    }
}

void ClearNow() {
    presentedIntact = false;
    FlushBlendedFills();
    SDL_Renderer* renderer = Core().renderer;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    clearPending = false;
}

// The skipped calls drawn after all, onto a cleared back buffer.
void DrawSkipped() {
    ClearNow();
    for (int i = 0; i < matched; ++i) PaintPassCall(Previous()[i]);
    mode = Mode::Matching;
}

// This pass stopped matching the last one after `at` calls, with the back buffer as they left it.
void Diverged(int at) {
    mode = Mode::Drawing;
    rememberUpTo = std::min(kMostCalls, at + kCallsPastChange);
    if (at > 0 && at == lastDivergence && keptCount != at) Keep(at);
    lastDivergence = at;
}

}  // namespace

void PassMemoStartPass() {
    // The pass that ends: a kept picture still stands for the front of its calls only if they
    // are the front the picture was kept for.
    if (mode == Mode::Matching) Diverged(matched);
    if (mode == Mode::Skipping) lastDivergence = matched;
    if (keptCount > 0 && (currentOverflow || matched < keptCount)) Drop();
    const int ended = 1 - previous;
    reachCount[ended] = std::min(passCalls, kMostCalls);
    reachWhole[ended] = memoOn && passCalls <= kMostCalls;
    if (currentOverflow) {
        previousCount = -1;
        lastDivergence = -1;
        reachWhole[ended] = false;
    } else {
        previous = 1 - previous;
        previousCount = currentCount;
    }
    passCalls = 0;
    ++startsSincePresent;
    currentCount = 0;
    currentOverflow = false;
    rememberUpTo = kMostCalls;
    matched = 0;
    clearPending = false;
    if (memoOn && previousCount >= 0 && keptCount > 0) {
        // The clear is left to the kept picture (or to DrawSkipped); what SDL still holds queued
        // is drawn now, before either.
        FlushBlendedFills();
        SDL_RenderFlush(Core().renderer);
        mode = Mode::Skipping;
        return;
    }
    mode = memoOn && previousCount >= 0 ? Mode::Matching : Mode::Drawing;
    clearPending = true;
}

bool PassMemoSkips(const PassCall& call) {
    if (Core().renderer == nullptr) return false;
    presentedIntact = false;
    if (clearPending) {
        // A ground of opaque tiles over the whole screen leaves nothing of the clear to see.
        if (!memoOn || !CallCoversScreen(call)) ClearNow();
        clearPending = false;
    }
    if (!memoOn) return false;
    if (startsSincePresent == 0) drawnBeforeStart = true;
    if (passCalls < kMostCalls) {
        const CallReach reach = CallReachOf(call);
        callReach[1 - previous][passCalls] = {static_cast<std::int16_t>(reach.left), static_cast<std::int16_t>(reach.top),
                                              static_cast<std::int16_t>(reach.right), static_cast<std::int16_t>(reach.bottom)};
    }
    if (passCalls <= kMostCalls) ++passCalls;
    const int index = currentCount;
    if (currentCount < rememberUpTo) {
        calls[1 - previous][currentCount++] = call;
    } else if (currentCount == kMostCalls) {
        currentOverflow = true;
    }
    if (mode == Mode::Drawing) return false;
    const bool same = index < previousCount && index == matched && Same(call, Previous()[index]);
    if (mode == Mode::Skipping) {
        if (same) {
            if (++matched == keptCount) {
                Restore();
                mode = Mode::Matching;
            }
            return true;
        }
        DrawSkipped();
    }
    if (same) {
        ++matched;
        return false;
    }
    Diverged(matched);
    return false;
}

void PassMemoSettle() {
    if (mode == Mode::Skipping) DrawSkipped();
    if (clearPending) ClearNow();
}

const RowSpan* RowsChangedSincePresent() {
    // The two passes' pixels are the same after the calls they share from the first; past
    // those, each changed only what its own calls reach.
    const int current = 1 - previous;
    if (!memoOn || !lastPresentWhole || startsSincePresent != 1 || drawnBeforeStart || previousCount < 0 ||
        !reachWhole[previous] || passCalls > kMostCalls) {
        return nullptr;
    }
    NoSpans(changedRows);
    MarkReach(changedRows, previous, matched, reachCount[previous]);
    MarkReach(changedRows, current, matched, passCalls);
    return changedRows;
}

void PassMemoPresented() {
    presentedIntact = Core().backBuffer != nullptr;
    lastPresentWhole = memoOn && startsSincePresent == 1 && !drawnBeforeStart && passCalls <= kMostCalls;
    startsSincePresent = 0;
    drawnBeforeStart = false;
}

const Uint32* PresentedPicture(int* pitch) {
    if (!presentedIntact || Core().backBuffer == nullptr) return nullptr;
    *pitch = Core().backBuffer->pitch / 4;
    return static_cast<const Uint32*>(Core().backBuffer->pixels);
}

void ForgetPassMemo() {
    // Skipped calls are drawn while their pictures are still there.
    if (Core().renderer != nullptr) PassMemoSettle();
    clearPending = false;
    presentedIntact = false;
    Drop();
    previousCount = -1;
    // What this pass drew before now is in no list: the pass cannot stand for the next one.
    currentCount = 0;
    currentOverflow = true;
    matched = 0;
    lastDivergence = -1;
    mode = Mode::Drawing;
    reachWhole[0] = reachWhole[1] = false;
    passCalls = kMostCalls + 1;  // this pass's reach is not all known either
    lastPresentWhole = false;
}

void UsePassMemo(bool on) {
    memoOn = on;
    ForgetPassMemo();
}

int PassMemoKeptCalls() { return keptCount; }

void ReleasePassMemo() {
    ForgetPassMemo();
    kept.reset();
}
