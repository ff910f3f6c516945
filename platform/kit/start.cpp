// The kit's start and end for every host: the settings given before PlatformInit, the host's
// start, the back buffer, and the shutdown in reverse.
#include "platform/kit/kit.h"
#include "platform/kit/internal.h"

void SetPlatformError(const std::string& reason) { Core().platformError = reason; }

// Called by main when PlatformInit failed, to tell the player why.
const char* kit::PlatformError() { return Core().platformError.c_str(); }

// Called by ApplyStartupSettings, before PlatformInit, with "StoneStomp".
void kit::SetWindowTitle(const char* text) { Core().window.title = text != nullptr ? text : ""; }

// Called by ApplyStartupSettings with 1.0.
void kit::SetWindowScale(double scale) { Core().window.scale = scale > 0.0 ? scale : 1.0; }

// Called by ApplyStartupSettings with Windowed. Full screen keeps the back buffer's size, scaled up.
void kit::ChangeWindowMode(WindowMode mode) { Core().window.windowed = mode == WindowMode::Windowed; }

// Called by StartGame with the command line's --scale, --window and --fullscreen.
void kit::SetDisplayChoice(int scale, ScreenChoice screen) {
    Core().window.chosenScale = scale > 0 ? scale : 0;
    Core().window.chosenFullscreen = static_cast<int>(screen);
}

// Called by StartGame: false for --no-pause, which keeps the game running behind other windows.
void kit::SetBackgroundPause(bool pause) { Core().window.pauseInBackground = pause; }

// Called by ApplyStartupSettings, and by every test after UseScriptedKit. A kit still running
// from before is ended first, so tests can start one run after another. The input snapshot is
// taken once here, so reads before the first FrameStep answer too.
int kit::PlatformInit() {
    if (Core().running) kit::PlatformEnd();
    Core().platformError.clear();
    ResetDrawSettings();
    ResetImageHandles();
    ResetSoundHandles();
    if (Core().drawCalls != nullptr) Core().drawCalls->clear();
    if (Core().soundsPlayed != nullptr) Core().soundsPlayed->clear();
    if (Core().host->start(Core().window) != 0) return -1;
    if (!CreateBackBuffer()) {
        Core().host->stop();
        return -1;
    }
    Core().running = true;
    Core().host->readInput(Core().input);
    kit::StartPass();
    return 0;
}

// Called by the title's menu: only the page's host cannot end the program.
bool kit::CanQuitProgram() {
#ifdef __EMSCRIPTEN__
    return Core().host != &kWebHost;
#else
    return true;
#endif
}

// Called by RunGame's shutdown, last; frees whatever the game left.
void kit::PlatformEnd() {
    if (!Core().running) return;
    kit::FreeAllImages();
    kit::FreeAllSounds();
    DestroyBackBuffer();
    Core().host->stop();
    Core().running = false;
}
