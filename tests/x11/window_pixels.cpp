// window-pixels SCRIPT PASS,...: plays a replay script in a real window (watch mode) and checks
// that what the X server shows after each listed pass's picture was presented is, pixel for
// pixel, the back buffer that pass drew. Run it in a game folder under an X server.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "platform/kit_script.h"
#include "tools/replay/replay_run.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The game's window as the X server has it; false when there is none.
bool FindWindow(Display** display, Window* window) {
    for (Uint32 id = 1; id < 16; ++id) {
        SDL_Window* sdlWindow = SDL_GetWindowFromID(id);
        if (sdlWindow == nullptr) continue;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
        *display = info.info.x11.display;
        *window = info.info.x11.window;
        return true;
    }
    return false;
}

// The window's client area as shown, 0xRRGGBB; empty when it cannot be read.
std::vector<std::uint32_t> ShownPixels() {
    Display* display = nullptr;
    Window window = 0;
    if (!FindWindow(&display, &window)) return {};
    XSync(display, False);
    XImage* image = XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFU);
    }
    XDestroyImage(image);
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window-pixels SCRIPT PASS,...\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    ParsedScript script = ParseReplayScript(text.str());
    std::set<long> passes;
    std::stringstream list(argv[2]);
    for (std::string item; std::getline(list, item, ',');) passes.insert(std::stol(item));
    if (!file || script.errorLine != 0 || passes.empty() || *passes.begin() < 1) {
        std::fprintf(stderr, "window-pixels: cannot use %s with passes %s\n", argv[1], argv[2]);
        return 2;
    }
    // The game ends one pass after the last picture is shown.
    script.totalFrames = std::min<long long>(script.totalFrames, *passes.rbegin() + 2);

    std::map<long, std::vector<std::uint32_t>> drawn;  // a listed pass's back buffer, until it is shown
    int failures = 0, checked = 0;
    ReplayOptions options;
    options.watch = true;
    // A pass's picture is presented by the next pass's FrameStep, so it is on screen once that
    // pass has run.
    options.observer = [&](long pass, const TitleScene*, const BattleScene*, const std::vector<std::string>&) {
        if (passes.count(pass) != 0) drawn[pass] = ScriptBackBuffer();
        const auto wanted = drawn.find(pass - 1);
        if (wanted == drawn.end()) return;
        const std::vector<std::uint32_t> shown = ShownPixels();
        ++checked;
        if (shown.size() != wanted->second.size()) {
            std::fprintf(stderr, "pass %ld: the window's picture could not be read\n", pass - 1);
            ++failures;
            return;
        }
        long differing = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const std::uint32_t want = wanted->second[i] & 0xFFFFFFU;
            if (shown[i] == want) continue;
            if (differing++ < 3) {
                std::fprintf(stderr, "pass %ld: pixel (%zu, %zu) shows %06x, drawn %06x\n", pass - 1, i % kWidth,
                             i / kWidth, shown[i], want);
            }
        }
        std::printf("pass %ld: %ld of %d pixels differ\n", pass - 1, differing, kWidth * kHeight);
        failures += differing != 0 ? 1 : 0;
        drawn.erase(wanted);
    };
    const ReplayResult result = RunReplay(script, options);
    if (result.status != 0 || checked != static_cast<int>(passes.size())) {
        std::fprintf(stderr, "window-pixels: the game did not run in a window (status %d, %d pictures checked)\n",
                     result.status, checked);
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
