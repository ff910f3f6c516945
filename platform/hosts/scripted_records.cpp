// What a run keeps for tests and the replay tool when asked: the draw calls since the last
// StartPass and the sounds started since they were last taken. Linked only into them.
#include <utility>
#include "platform/system/file_open.h"
#include "platform/kit/internal.h"
#include "platform/hosts/host.h"
#include "platform/hosts/scripted.h"
#include "platform/kit/kit.h"

namespace {
std::vector<kit::DrawCall> drawCalls;
std::vector<std::string> soundsPlayed;
}  // namespace

// Called when a host is chosen: the kit keeps the sounds always and the draw calls when asked;
// a new run keeps nothing of the last.
void KeepRecords(bool recordDrawCalls) {
    drawCalls.clear();
    soundsPlayed.clear();
    Core().drawCalls = recordDrawCalls ? &drawCalls : nullptr;
    Core().soundsPlayed = &soundsPlayed;
}

// Called by tests that want the real window next time (the page, in the browser build).
void kit::UseWindowKit() {
    if (Core().running) kit::PlatformEnd();
    Core().host = kShownHost;
    Core().drawPixels = true;
    Core().gameFiles = true;
    SetFileAccess(true);
    KeepRecords(false);
    Core().soundsPlayed = nullptr;
}

// Called by tests and the replay tool after a pass.
const std::vector<kit::DrawCall>& kit::ScriptDrawCalls() { return drawCalls; }
std::vector<std::string> kit::ScriptTakeSounds() { return std::exchange(soundsPlayed, {}); }
