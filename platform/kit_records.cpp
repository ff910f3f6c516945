// What a run keeps for tests and the replay tool when asked: the draw calls since the last
// ClearScreen and the sounds started since they were last taken.
#include <utility>
#include "platform/kit_internal.h"

namespace {
std::vector<DrawCall> drawCalls;
std::vector<std::string> soundsPlayed;
}  // namespace

// Called by every drawing operation when recordDrawCalls is on.
void RecordDrawCall(const DrawCall& call) { drawCalls.push_back(call); }
// Called by ClearScreen.
void ClearDrawCalls() { drawCalls.clear(); }
// Called by PlaySound when recordSounds is on.
void RecordSound(const std::string& fileName) { soundsPlayed.push_back(fileName); }
// Called by PlatformInit and when a host is chosen: a new run keeps nothing of the last.
void ClearRecords() {
    drawCalls.clear();
    soundsPlayed.clear();
}

// Called by tests and the replay tool after a pass.
const std::vector<DrawCall>& ScriptDrawCalls() { return drawCalls; }
std::vector<std::string> ScriptTakeSounds() { return std::exchange(soundsPlayed, {}); }
