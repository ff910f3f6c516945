// The scripted host: no window; a virtual clock, and input that tests and the replay tool set
// between passes. Also the watch host (the real window with this input) and the controls of
// hosts/scripted.h that choose a host and look at a run.
#include "platform/kit/kit.h"
#include "platform/system/file_open.h"
#include "platform/kit/internal.h"
#include "platform/hosts/host.h"
#include "platform/hosts/scripted.h"

// hosts/scripted_records.cpp: sounds always, draw calls when asked, each run afresh.
void KeepRecords(bool recordDrawCalls);

namespace {

constexpr long long kClockWrap = 1LL << 31;

int virtualClock = 0;
long long totalSleep = 0;
bool closed = false;

int WrapClock(long long millis) { return static_cast<int>(((millis % kClockWrap) + kClockWrap) % kClockWrap); }

// The clock starts at 0 with every run; the scripted input and a ScriptCloseWindow given
// before the run stay.
int StartScript([[maybe_unused]] const WindowSettings& settings) {
    SDL_Init(0);
    virtualClock = 0;
    return 0;
}

void StopScript() { SDL_Quit(); }

int ScriptMillis() { return virtualClock; }

void ScriptSleep(int millis) {
    if (millis <= 0) return;
    totalSleep += millis;
    virtualClock = WrapClock(static_cast<long long>(virtualClock) + millis);
}

// The script's input is the snapshot itself: ScriptSetMouse and the others write it directly,
// and it stays until they or the confinement change it.
void KeepScriptedInput([[maybe_unused]] InputSnapshot& input) {}
void NoPointer([[maybe_unused]] int x, [[maybe_unused]] int y) {}

int ScriptPumpMessages() { return closed ? -1 : 0; }

void NoPresent([[maybe_unused]] const SDL_Surface* backBuffer, [[maybe_unused]] const RowSpan* changedRows) {}

// The watch host: the window's (the page's) start, clock, messages and presenting, the script's input.
// A recorded game plays on behind other windows, as a film would.
int StartWatch(const WindowSettings& settings) {
    WindowSettings watching = settings;
    watching.pauseInBackground = false;
    return kShownHost->start(watching);
}
void StopWatch() { kShownHost->stop(); }
int WatchMillis() { return kShownHost->millis(); }
void WatchSleep(int millis) { kShownHost->sleep(millis); }
int WatchPumpMessages() { return kShownHost->pumpMessages() == -1 || closed ? -1 : 0; }
void PresentWatch(const SDL_Surface* backBuffer, const RowSpan* changedRows) {
    kShownHost->present(backBuffer, changedRows);
}

// Input, clock and records start afresh for the next run.
void ResetScript() {
    virtualClock = 0;
    totalSleep = 0;
    closed = false;
    Core().input = InputSnapshot{};
}

void ChooseHost(const Host& host, bool drawPixels, bool recordDrawCalls, bool gameFiles = true) {
    if (Core().running) kit::PlatformEnd();
    Core().host = &host;
    Core().drawPixels = drawPixels;
    Core().gameFiles = gameFiles || drawPixels;
    SetFileAccess(Core().gameFiles);
    KeepRecords(recordDrawCalls);
    ResetScript();
}

}  // namespace

const Host kScriptedHost = {StartScript,       StopScript, ScriptMillis,       ScriptSleep,
                            KeepScriptedInput, NoPointer,  ScriptPumpMessages, NoPresent};
const Host kWatchHost = {StartWatch,        StopWatch, WatchMillis,       WatchSleep,
                         KeepScriptedInput, NoPointer, WatchPumpMessages, PresentWatch};

// Called by tests and the replay tool before PlatformInit (a running kit is ended first).
void kit::UseScriptedKit(const kit::ScriptedKitOptions& options) {
    ChooseHost(kScriptedHost, options.drawPixels, options.recordDrawCalls, options.gameFiles);
}

// Called by the replay tool's watch mode: the real window, sound and pace, the scripted input.
void kit::UseWindowKitWithScriptedInput() { ChooseHost(kWatchHost, true, false); }

bool kit::IsScriptedKit() { return Core().host == &kScriptedHost; }

// Called by tests and the replay tool between passes.
void kit::ScriptSetMouse(int x, int y) {
    Core().input.x = x;
    Core().input.y = y;
}
void kit::ScriptSetButtons(int mask) { Core().input.buttons = mask; }
void kit::ScriptSetEscape(bool down) { Core().input.escape = down; }
void kit::ScriptCloseWindow() { closed = true; }

int kit::ScriptClock() { return virtualClock; }
void kit::ScriptSetClock(int millis) { virtualClock = WrapClock(millis); }
void kit::ScriptAdvanceClock(int millis) { virtualClock = WrapClock(static_cast<long long>(virtualClock) + millis); }
long long kit::ScriptTotalSleep() { return totalSleep; }

// Called by tests and the replay tool after a pass to see what it did.
std::string kit::ScriptCurrentMusic() { return CurrentMusicName(); }
int kit::ScriptLiveImages() { return LiveImageCount(); }
int kit::ScriptLiveSounds() { return LiveSoundCount(); }

bool kit::ScriptImageSize(int image, int* width, int* height) {
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
    if (!FindImage(image, &texture, &source)) return false;
    if (width != nullptr) *width = source.w;
    if (height != nullptr) *height = source.h;
    return true;
}
