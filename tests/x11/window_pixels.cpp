// window-pixels [--scale N] [--fullscreen] [--size WxH] SCRIPT PASS,...: plays a replay script in
// a real window (watch mode) and checks that what the X server shows after each listed pass's
// picture was presented is, pixel for pixel, the back buffer that pass drew, enlarged by the
// largest whole scale that fits the window and centred on black. --size: the window must be
// that large. Run it in a game folder under an X server.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "platform/kit/kit.h"
#include "tests/x11/game_window.h"
#include "platform/hosts/scripted.h"
#include "tools/replay/replay_run.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Shown {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
};

// The window's client area as shown; no pixels when it cannot be read.
Shown ShownPixels() {
    Display* display = nullptr;
    Window window = 0;
    Shown shown;
    if (!FindGameWindow(&display, &window)) return shown;
    XSync(display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return shown;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return shown;
    shown.width = attributes.width;
    shown.height = attributes.height;
    shown.pixels.reserve(static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(shown.height));
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            shown.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFU);
        }
    }
    XDestroyImage(image);
    return shown;
}

// What a window of this size must show: the picture at the largest whole scale that fits,
// centred, black around it.
std::uint32_t Expected(const std::vector<std::uint32_t>& drawn, int width, int height, int x, int y) {
    const int scale = std::max(1, std::min(width / kWidth, height / kHeight));
    const int left = std::max(0, (width - kWidth * scale) / 2), top = std::max(0, (height - kHeight * scale) / 2);
    if (x < left || y < top || x >= left + kWidth * scale || y >= top + kHeight * scale) return 0;
    return drawn[static_cast<std::size_t>((y - top) / scale * kWidth + (x - left) / scale)] & 0xFFFFFFU;
}

}  // namespace

int main(int argc, char** argv) {
    kit::ScreenChoice screen = kit::ScreenChoice::AsGameAsks;
    int scale = 0, wantWidth = 0, wantHeight = 0;
    int at = 1;
    for (; at + 2 < argc; ++at) {
        const std::string option = argv[at];
        if (option == "--fullscreen") {
            screen = kit::ScreenChoice::FullScreen;
        } else if (option == "--scale" && at + 3 < argc) {
            scale = std::atoi(argv[++at]);
        } else if (option == "--size" && at + 3 < argc) {
            if (std::sscanf(argv[++at], "%dx%d", &wantWidth, &wantHeight) != 2) return 2;
        } else {
            break;
        }
    }
    if (argc - at != 2) {
        std::fprintf(stderr, "usage: window-pixels [--scale N] [--fullscreen] [--size WxH] SCRIPT PASS,...\n");
        return 2;
    }
    argv += at - 1;
    kit::SetDisplayChoice(scale, screen);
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
        if (passes.count(pass) != 0) drawn[pass] = kit::ScriptBackBuffer();
        const auto wanted = drawn.find(pass - 1);
        if (wanted == drawn.end()) return;
        const Shown shown = ShownPixels();
        ++checked;
        if (shown.pixels.empty() || (wantWidth != 0 && (shown.width != wantWidth || shown.height != wantHeight))) {
            std::fprintf(stderr, "pass %ld: the window's picture could not be read or is %dx%d\n", pass - 1,
                         shown.width, shown.height);
            ++failures;
            return;
        }
        long differing = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                const std::uint32_t got = shown.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(shown.width) +
                                                       static_cast<std::size_t>(x)];
                const std::uint32_t want = Expected(wanted->second, shown.width, shown.height, x, y);
                if (got == want) continue;
                if (differing++ < 3) {
                    std::fprintf(stderr, "pass %ld: pixel (%d, %d) shows %06x, drawn %06x\n", pass - 1, x, y, got, want);
                }
            }
        }
        std::printf("pass %ld: %ld of %d pixels of a %dx%d window differ\n", pass - 1, differing,
                    shown.width * shown.height, shown.width, shown.height);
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
