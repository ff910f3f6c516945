// window-pointer [--scale N] [--fullscreen] [--resize WxH] STEP...: opens the game's window
// (--resize: then moves it to 100,50 and makes it WxH) and,
// for each step, either moves the pointer with xdotool to window pixel X,Y ("X,Y") and prints
// the game pixel the kit reads there, or moves it from the game to game pixel X,Y ("warp:X,Y") and
// prints the window pixel where the X server has it. One line per step: "X,Y -> X,Y".
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "platform/kit/kit.h"
#include "tests/x11/game_window.h"

namespace {

// A few frames, so the window takes any new size and shows it.
void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        kit::PumpMessages();
        kit::SnapshotInput();
        kit::PresentFrame();
    }
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

int main(int argc, char** argv) {
    kit::ScreenChoice screen = kit::ScreenChoice::AsGameAsks;
    int scale = 0, at = 1;
    std::string resize;
    for (; at < argc; ++at) {
        const std::string option = argv[at];
        if (option == "--fullscreen") screen = kit::ScreenChoice::FullScreen;
        else if (option == "--scale" && at + 1 < argc) scale = std::atoi(argv[++at]);
        else if (option == "--resize" && at + 1 < argc) resize = argv[++at];
        else break;
    }
    kit::SetWindowTitle("StoneStomp");
    kit::SetDisplayChoice(scale, screen);
    if (kit::PlatformInit() != 0) {
        std::fprintf(stderr, "window-pointer: no window: %s\n", kit::PlatformError());
        return 1;
    }
    Display* display = nullptr;
    Window window = 0;
    if (!FindGameWindow(&display, &window)) {
        std::fprintf(stderr, "window-pointer: not an X11 window\n");
        return 1;
    }
    const std::string id = std::to_string(window);
    RunFrames(3);
    if (!resize.empty()) {
        // The window moved near the top left corner, so points outside it are still on the screen.
        int width = 0, height = 0;
        if (std::sscanf(resize.c_str(), "%dx%d", &width, &height) != 2 || !Run("xdotool windowmove " + id + " 100 50") ||
            !Run("xdotool windowsize " + id + " " + std::to_string(width) + " " + std::to_string(height))) {
            return 1;
        }
        SDL_Window* sdlWindow = SDL_GetWindowFromID(1);
        for (int i = 0; i < 100; ++i) {
            SDL_Delay(20);
            RunFrames(1);
            int nowWidth = 0, nowHeight = 0;
            SDL_GetWindowSize(sdlWindow, &nowWidth, &nowHeight);
            if (nowWidth == width && nowHeight == height) break;
        }
        RunFrames(2);
    }
    int failures = 0;
    for (; at < argc; ++at) {
        const std::string step = argv[at];
        const bool warp = step.rfind("warp:", 0) == 0;
        int x = 0, y = 0;
        if (std::sscanf(step.c_str() + (warp ? 5 : 0), "%d,%d", &x, &y) != 2) return 2;
        int gotX = 0, gotY = 0;
        if (warp) {
            kit::SetMousePosition(x, y);
            XSync(display, False);
            Window root = 0, child = 0;
            int rootX = 0, rootY = 0;
            unsigned int mask = 0;
            XQueryPointer(display, window, &root, &child, &rootX, &rootY, &gotX, &gotY, &mask);
        } else {
            if (!Run("xdotool mousemove --window " + id + " -- " + std::to_string(x) + " " + std::to_string(y))) {
                ++failures;
                continue;
            }
            kit::SnapshotInput();
            kit::GetMousePosition(&gotX, &gotY);
        }
        std::printf("%s -> %d,%d\n", step.c_str(), gotX, gotY);
    }
    kit::PlatformEnd();
    return failures == 0 ? 0 : 1;
}
