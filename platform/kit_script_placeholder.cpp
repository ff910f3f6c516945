// Placeholder scripted kit control.
#include "platform/kit_script.h"

// Script controls that ignore their input and report an idle kit: ScriptClock still gives 0 after
// ScriptSetClock(500), and the records stay empty.
void UseWindowKit() {}
bool IsScriptedKit() { return false; }
void ScriptSetMouse([[maybe_unused]] int x, [[maybe_unused]] int y) {}
void ScriptSetButtons([[maybe_unused]] int mask) {}
void ScriptSetEscape([[maybe_unused]] bool down) {}
void ScriptCloseWindow() {}
int ScriptClock() { return 0; }
void ScriptSetClock([[maybe_unused]] int millis) {}
void ScriptAdvanceClock([[maybe_unused]] int millis) {}
long long ScriptTotalSleep() { return 0; }
std::vector<std::string> ScriptTakeSounds() { return {}; }
std::string ScriptCurrentMusic() { return {}; }
int ScriptLiveImages() { return 0; }
int ScriptLiveSounds() { return 0; }
// The vector is static because the function returns a reference, which would dangle if it named an
// ordinary local.
const std::vector<DrawCall>& ScriptDrawCalls() { static const std::vector<DrawCall> none; return none; }
std::uint32_t ScriptPixel([[maybe_unused]] int x, [[maybe_unused]] int y) { return 0; }
// Holds no elements, unlike kit_script.cpp's 640 x 480 = 307200, so check the size before
// indexing.
std::vector<std::uint32_t> ScriptBackBuffer() { return {}; }
bool ScriptSaveBackBuffer([[maybe_unused]] const char* path) { return false; }
bool ScriptImageSize([[maybe_unused]] int image, [[maybe_unused]] int* width, [[maybe_unused]] int* height) { return false; }
void UseWindowKitWithScriptedInput() {}
