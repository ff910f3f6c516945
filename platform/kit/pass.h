// What one pass of drawing knows, in one record the kit's core holds (KitCore::pass): the memo of
// its calls, the fills held back, the waiting clear and the rows changed since the last present.
#pragma once
#include <SDL.h>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include "platform/kit/blend_arithmetic.h"
#include "platform/kit/draw_call.h"
#include "platform/kit/host_table.h"

// A draw call as the pass memo compares and draws it again: the recorded call, with a tiled
// grid's steps and counts and a box's fill.
struct PassCall {
    kit::DrawCall call{};
    bool tiled = false;
    int stepX = 0, stepY = 0, columns = 0, rows = 0;
    int fill = 0;
};

// The part of the back buffer a call may change, [left, right) x [top, bottom).
struct SmallReach {
    std::int16_t left, top, right, bottom;
};

// A pass with more calls than this is drawn as it comes and remembered by none.
inline constexpr int kMostPassCalls = 2048;

// One pass's calls as the memo holds them, in room kept from pass to pass.
struct PassList {
    long long count = 0;          // the pass's calls so far, every one
    std::vector<PassCall> calls;  // its calls from the first: listUpTo of them at most
    int listUpTo = kMostPassCalls;
    std::vector<SmallReach> reach;  // where each of its first kMostPassCalls calls may change the back buffer
    // The list holds the pass from its first call on; false when pictures were freed during the
    // pass, the memo was off, or the pass ran past kMostPassCalls while every call was listed.
    bool fromFirst = false;
};

// How this pass's calls stand against the last pass's.
enum class MemoState {
    Skipping,  // every call so far matched, none drawn: the kept picture stands for them
    Matching,  // every call so far matched and was drawn
    Drawing,   // a call differed, or there is no last pass to hold this one against
};

// The memo (kit/pass_memo.cpp): a pass that begins with the very calls the last one began with
// has, after them, the very same pixels, kept as a picture and copied back.
struct PassMemo {
    bool on = true;
    std::array<PassList, 2> lists;
    int current = 0;  // which list is this pass's; the other is the last pass's
    MemoState state = MemoState::Drawing;
    int matched = 0;    // this pass's calls equal to the last pass's, from the first
    int lastFront = 0;  // how many calls the last pass shared with the one before it, from the first
    // The back buffer after the last pass's first keptCount calls (0: nothing kept); made at the
    // first picture kept and freed with the back buffer.
    std::unique_ptr<Uint32[]> kept;
    int keptCount = 0;
};

// Part [begin, end) of a row, to blend with a waiting fill.
struct WaitingSpan {
    Uint16 begin, end, fill;
};

// The blended fills held back (kit/blend_fill.cpp), to be blended together row by row.
struct HeldFills {
    // Room for every span that may wait, made once at the first start: span k of row y at
    // k * kBackBufferHeight + y.
    std::unique_ptr<WaitingSpan[]> spans;
    std::array<int, kBackBufferHeight> rowDepth{};  // how many spans wait on each row
    std::vector<BlendFill> fills;
};

// The pass's clear (kit/waiting_clear.cpp) waits for its first call, which may cover every pixel.
struct WaitingClear {
    bool waits = false;
    // Nothing has changed the back buffer since it was presented: until the next pass's first call
    // the window can read the picture it shows there, with no copy of its own.
    bool holdsPresented = false;
};

// What came between the last present and now, for telling the host which rows changed.
enum class SincePresent {
    Nothing,  // no pass began, nothing was drawn
    OnePass,  // one pass began, and nothing was drawn before it
    More,     // something was drawn before a pass began, or more than one pass began
};
struct ChangedRows {
    SincePresent since = SincePresent::Nothing;
    bool lastShowedOnePass = false;  // the last present showed one whole pass, begun after the present before it
    RowSpan rows[kBackBufferHeight];
};

struct Pass {
    PassMemo memo;
    HeldFills fills;
    WaitingClear clear;
    ChangedRows changed;
};

// kit/pass.cpp: the pass's steps.
// Called by kit::StartPass as the game begins a pass.
void BeginPass();
// Called by every draw call of kit/draw.cpp.
void DrawInPass(const PassCall& call);
// Called before the back buffer's pixels are read or shown: whatever the pass left waiting is drawn.
void SettlePass();
// Called by PresentFrame: the finished pass to the host.
void PresentPass();
// Called when pictures are freed and at every PlatformInit: nothing remembered still holds.
void ForgetPass();
// Called by DestroyBackBuffer: the memory kept for the pass goes with the back buffer.
void ReleasePass();

// kit/pass_memo.cpp, called by the pass's steps.
// The pass that ends closes its list and this one opens its own; true when the memo's kept
// picture will stand for the front of this pass, so the clear is left to it.
bool StartMemoPass(PassMemo& memo);
// The call listed and held against the last pass's; true when its pixels are already accounted for.
bool MemoSkips(PassMemo& memo, const PassCall& call);
// Skipped calls drawn after all.
void SettleMemo(PassMemo& memo);
// Nothing remembered holds: the kept picture is dropped and neither list stands for its pass.
void ForgetMemo(PassMemo& memo);
// True when every call of the list has its reach remembered.
bool ReachWhole(const PassList& list);
// For tests: the memo on (the default) or off, and how many calls the kept picture stands for.
void UsePassMemo(bool on);
int PassMemoKeptCalls();

// kit/waiting_clear.cpp: the clear done now, onto the back buffer, before any call of the pass.
void ClearNow(WaitingClear& clear);

// kit/changed_rows.cpp, called by the pass's steps.
void NotePassStarted(ChangedRows& changed);
void NoteDrawnOutsidePass(ChangedRows& changed);
void NotePresented(ChangedRows& changed, const PassMemo& memo);
// For the host's present (and valid from the pass's last call on): where each back buffer row
// may differ from the picture presented last, columns [begin, end) (none when end <= begin); null
// when anything may (the first present, or a pass that cannot be held against the last one).
const RowSpan* RowsChangedSincePresent();
// Widens each row's span over what calls [from, end) of a list reach.
void MarkReach(RowSpan* rows, const PassList& list, int from, int end);

// kit/blend_fill.cpp. Called by FillShape for blended shapes only: the rectangles, already
// clipped to the back buffer, blended with the shaded colour at opacity 0-255. They wait, with
// the blended fills drawn just before them, until something else reads or writes the pixels.
bool FillDirect(const std::vector<SDL_Rect>& rects, Uint8 red, Uint8 green, Uint8 blue, Uint32 opacity);
// Draws the waiting fills; called only by the back buffer's accessors (kit/back_buffer.cpp).
void DrawHeldFills(HeldFills& held);
// The waiting fills forgotten undrawn (and room for them made at the first start).
void DropHeldFills(HeldFills& held);
