// The kit's start and end for every host: the settings given before PlatformInit, the host's
// start, the back buffer, and the shutdown in reverse.
#include "platform/kit/kit.h"
#include "platform/kit/internal.h"

void SetPlatformError(const std::string& reason) { Core().platformError = reason; }

// Called by main when PlatformInit failed, to tell the player why.
const char* kit::PlatformError() { return Core().platformError.c_str(); }

// Called by ApplyStartupSettings, before PlatformInit, with "StoneStomp".
void kit::SetWindowTitle(const char* text) { Core().window.title = text != nullptr ? text : ""; }

// Called by ApplyStartupSettings with 640 x 480, the back buffer's one size.
void kit::SetScreenMode([[maybe_unused]] int width, [[maybe_unused]] int height, [[maybe_unused]] int colourBits,
                   [[maybe_unused]] int refreshRate) {}

// Called by ApplyStartupSettings with 1.0, -1.0. One scale for both directions: the y scale
// only ever repeats the x scale.
void kit::SetWindowScale(double xScale, [[maybe_unused]] double yScale) { Core().window.scale = xScale > 0.0 ? xScale : 1.0; }

// Called by ApplyStartupSettings with 1. Full screen keeps the back buffer's size, scaled up.
void kit::ChangeWindowMode(int windowedMode) { Core().window.windowed = windowedMode != 0; }

// Called by StartGame with the command line's --scale, --window and --fullscreen.
void kit::SetDisplayChoice(int scale, int fullscreen) {
    Core().window.chosenScale = scale > 0 ? scale : 0;
    Core().window.chosenFullscreen = fullscreen < 0 ? -1 : (fullscreen != 0 ? 1 : 0);
}

// Called by StartGame: 0 for --no-pause, which keeps the game running behind other windows.
void kit::SetBackgroundPause(int pause) { Core().window.pauseInBackground = pause != 0; }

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
    kit::ClearScreen();
    return 0;
}

// Called by the title's menu: only the page's host cannot end the program.
int kit::CanQuitProgram() {
#ifdef __EMSCRIPTEN__
    return Core().host == &kWebHost ? 0 : 1;
#else
    return 1;
#endif
}

// Called by RunGame's shutdown, last; frees whatever the game left.
void kit::PlatformEnd() {
    if (!Core().running) return;
    kit::FreeAllImages(0);
    kit::FreeAllSounds(0);
    DestroyBackBuffer();
    Core().host->stop();
    Core().running = false;
}
