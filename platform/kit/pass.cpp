// A pass's steps, in the order they come: it begins, each draw call goes through it, and the
// finished pass goes to the host. What the pass knows is Core().pass (kit/pass.h).
#include "platform/kit/internal.h"

// A pass begins (kit::StartPass, called by FrameStep): the memo closes the last pass's list and
// opens this one's; the clear waits for the first call, unless the memo's kept picture will
// stand for the pass's front, which leaves the back buffer as it is until then.
void BeginPass() {
    Pass& pass = Core().pass;
    NotePassStarted(pass.changed);
    pass.clear.waits = false;
    if (StartMemoPass(pass.memo)) {
        Canvas canvas;
        BackBufferCanvas(canvas);  // what waits from before the pass is drawn before the picture is copied back
        return;
    }
    pass.clear.waits = true;
}

// One draw call's steps.
void DrawInPass(const PassCall& call) {
    KitCore& core = Core();
    Pass& pass = core.pass;
    if (core.renderer == nullptr) return;  // nothing to draw into
    // 1. The back buffer no longer holds the picture presented last.
    pass.clear.holdsPresented = false;
    // 2. The waiting clear is done, unless this call sets every pixel whatever was there (a
    //    ground of opaque tiles over the whole screen) and the memo can say so.
    if (pass.clear.waits) {
        if (!pass.memo.on || !CallCoversScreen(call)) ClearNow(pass.clear);
        pass.clear.waits = false;
    }
    if (pass.memo.on) {
        // 3. A call before the pass began leaves the present after it unable to say what changed.
        if (pass.changed.since == SincePresent::Nothing) NoteDrawnOutsidePass(pass.changed);
        // 4. The memo lists the call and holds it against the last pass's: while the kept picture
        //    stands for the calls so far, it is not drawn.
        if (MemoSkips(pass.memo, call)) return;
    }
    // 5. The call is drawn: straight into the pixels or through SDL (kit/draw.cpp), blended
    //    fills held back (kit/blend_fill.cpp).
    PaintPassCall(call);
}

// Whatever the pass left waiting is drawn: the calls the memo skipped (or the kept picture for
// them) and the clear, if no call came.
void SettlePass() {
    Pass& pass = Core().pass;
    SettleMemo(pass.memo);
    if (pass.clear.waits) ClearNow(pass.clear);
}

// The finished pass to the host (PresentFrame, called by FrameStep).
void PresentPass() {
    KitCore& core = Core();
    Pass& pass = core.pass;
    // 1. Everything the pass left waiting is drawn, the fills held back with it.
    SettlePass();
    Canvas canvas;
    BackBufferCanvas(canvas);
    // 2. The host shows the picture, told where it may differ from the last one.
    core.host->present(core.backBuffer, RowsChangedSincePresent());
    // 3. The back buffer holds what was shown, until the next pass's first call.
    pass.clear.holdsPresented = core.backBuffer != nullptr;
    NotePresented(pass.changed, pass.memo);
}

void ForgetPass() {
    Pass& pass = Core().pass;
    // Skipped calls are drawn while their pictures are still there.
    if (Core().renderer != nullptr) SettlePass();
    pass.clear = WaitingClear{};
    ForgetMemo(pass.memo);
    pass.changed.lastShowedOnePass = false;
}

void ReleasePass() {
    ForgetPass();
    Core().pass.memo.kept.reset();
}

// For the window's F12 and pause.
const Uint32* PresentedPicture(int* pitch) {
    const KitCore& core = Core();
    if (!core.pass.clear.holdsPresented || core.backBuffer == nullptr) return nullptr;
    *pitch = core.backBuffer->pitch / 4;
    return static_cast<const Uint32*>(core.backBuffer->pixels);
}
