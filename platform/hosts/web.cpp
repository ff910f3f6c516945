// The browser host: the page's canvas shows the kit's back buffer, copied at each present; pacing
// by sleeps that yield to the page (Asyncify); the pointer and buttons followed by the page itself.
#include <emscripten.h>
#include <cmath>
#include <cstdint>
#include <string>
#include "platform/hosts/key_codes.h"
#include "platform/kit/internal.h"
#include "platform/hosts/play_keys.h"

namespace {

constexpr double kFrameMillis = 16.0;  // 62.5 pictures a second, as the game is paced
constexpr double kStallFrames = 3.0;   // further behind than this, the schedule starts afresh

double nextDue = 0.0;      // when the next present may end its wait (page clock), 0: not yet set
double workStart = 0.0;    // when the pass after the previous present began
double sleptSince = 0.0;   // milliseconds slept since workStart (not the game's own work)
bool shownFirst = false;

// The page's state of the pointer and buttons, kept by listeners on the whole document: a
// press counts only on the canvas, a release anywhere; positions are canvas pixels, unclamped.
// The keys held (by KeyboardEvent.code) and the presses of M; the page's own keys (reload, zoom,
// scrolling) keep working, apart from the play keys the game has asked about.
// `moved`: the pointer moved since the pass read it, so that pass's warp must not undo the move.
EM_JS(void, web_install_input, (), {
    var input = Module.stonestompInput = { x: 0, y: 0, buttons: 0, moved: false, keys: {}, claimed: {}, mutes: 0 };
    var claim = function(e) {
        if (input.claimed[e.code] && !e.ctrlKey && !e.metaKey && !e.altKey) e.preventDefault();
    };
    var canvas = Module.canvas;
    var bit = function(button) { return button === 0 ? 1 : button === 2 ? 2 : button === 1 ? 4 : 0; };
    var place = function(e) {
        var r = canvas.getBoundingClientRect();
        if (r.width > 0 && r.height > 0) {
            input.x = Math.trunc((e.clientX - r.left) * canvas.width / r.width);
            input.y = Math.trunc((e.clientY - r.top) * canvas.height / r.height);
            input.moved = true;
        }
    };
    var listeners = Module.stonestompListeners = [
        [document, 'mousemove', function(e) { place(e); input.buttons &= e.buttons; }],
        [canvas, 'mousedown', function(e) { place(e); input.buttons |= bit(e.button); e.preventDefault(); }],
        [document, 'mouseup', function(e) { place(e); input.buttons &= ~bit(e.button); }],
        [canvas, 'contextmenu', function(e) { e.preventDefault(); }],
        [document, 'keydown', function(e) {
            if (e.code === 'KeyM' && !e.repeat) input.mutes++;
            input.keys[e.code] = true;
            claim(e);
        }],
        [document, 'keyup', function(e) { delete input.keys[e.code]; claim(e); }],
        [window, 'blur', function() { input.buttons = 0; input.keys = {}; }]
    ];
    listeners.forEach(function(l) { l[0].addEventListener(l[1], l[2], true); });
});

EM_JS(void, web_remove_input, (), {
    (Module.stonestompListeners || []).forEach(function(l) { l[0].removeEventListener(l[1], l[2], true); });
    Module.stonestompListeners = [];
});

EM_JS(void, web_input_taken, (), { if (Module.stonestompInput) Module.stonestompInput.moved = false; });
EM_JS(int, web_input_x, (), { return Module.stonestompInput ? Module.stonestompInput.x : 0; });
EM_JS(int, web_input_y, (), { return Module.stonestompInput ? Module.stonestompInput.y : 0; });
EM_JS(int, web_input_buttons, (), { return Module.stonestompInput ? Module.stonestompInput.buttons : 0; });
EM_JS(int, web_key_down, (const char* code), {
    var input = Module.stonestompInput, name = UTF8ToString(code);
    if (!input) return 0;
    input.claimed[name] = true;
    return input.keys[name] ? 1 : 0;
});
EM_JS(int, web_take_mute_presses, (), {
    var input = Module.stonestompInput, presses = input ? input.mutes : 0;
    if (input) input.mutes = 0;
    return presses;
});
EM_JS(void, web_input_place, (int x, int y), {
    var input = Module.stonestompInput;
    if (input && !input.moved) { input.x = x; input.y = y; }
});

// The canvas at the back buffer's size with a picture to copy into; 0 when the page has none.
EM_JS(int, web_open_canvas, (int width, int height), {
    var canvas = Module.canvas;
    var context = canvas && canvas.getContext('2d');
    if (!context) return 0;
    canvas.width = width;
    canvas.height = height;
    Module.stonestompScreen = { context: context, image: context.createImageData(width, height) };
    return 1;
});

// Copies the back buffer (0xAARRGGBB words) onto the canvas as opaque RGBA bytes.
EM_JS(void, web_show, (const std::uint32_t* pixels, int pitch), {
    var screen = Module.stonestompScreen;
    var image = screen.image;
    var out = new Uint32Array(image.data.buffer);
    var width = image.width, height = image.height;
    var from = pixels >> 2;
    for (var y = 0, i = 0; y < height; y++, from += pitch) {
        for (var x = 0; x < width; x++, i++) {
            var v = HEAPU32[from + x];
            out[i] = 0xff000000 | (v & 0x00ff00) | ((v >> 16) & 0xff) | ((v & 0xff) << 16);
        }
    }
    screen.context.putImageData(image, 0, 0);
});

// 1 while the page asks the game to hold still: hidden, or its start overlay not yet clicked.
EM_JS(int, web_page_hidden, (), { return typeof document !== 'undefined' && document.hidden ? 1 : 0; });
EM_JS(int, web_waiting_for_start, (), { return Module.stonestompWaitForStart && !Module.stonestompStarted ? 1 : 0; });

// What the page's tests and docs/performance.md's figures read: when the first picture was shown, the
// passes so far, and per pass the game's own work (update and drawing) and the moment of its present.
EM_JS(void, web_note_frame, (double work, double at, int first), {
    var s = Module.stonestompStats || (Module.stonestompStats = { firstPresent: 0, passes: 0, work: [], presents: [] });
    if (first) s.firstPresent = at;
    s.passes++;
    if (work >= 0) s.work.push(work);
    s.presents.push(at);
    if (s.presents.length > 20000) { s.presents.splice(0, 10000); s.work.splice(0, 10000); }
});

int StartWeb([[maybe_unused]] const WindowSettings& settings) {
    // No SDL window: the page owns the canvas and its input; SDL only plays sound here.
    if (SDL_Init(0) != 0) {
        SetPlatformError(std::string("SDL could not start: ") + SDL_GetError());
        return -1;
    }
    if (web_open_canvas(kBackBufferWidth, kBackBufferHeight) == 0) {
        SetPlatformError("no canvas to draw on");
        SDL_Quit();
        return -1;
    }
    web_install_input();
    OpenAudio();
    nextDue = 0.0;
    workStart = 0.0;
    sleptSince = 0.0;
    shownFirst = false;
    return 0;
}

void StopWeb() {
    web_remove_input();
    CloseAudio();
    SDL_Quit();
}

int WebMillis() { return static_cast<int>(SDL_GetTicks64() & 0x7FFFFFFFU); }

void WebSleep(int millis) {
    if (millis <= 0) return;
    const double before = emscripten_get_now();
    emscripten_sleep(static_cast<unsigned int>(millis));
    sleptSince += emscripten_get_now() - before;
}

// Escape would end the game and leave a frozen canvas: in a page it does nothing. A pointer the
// keys move is the page's pointer until the mouse moves (a page cannot move the real one).
void ReadWebInput(InputSnapshot& input) {
    const InputSnapshot previous = input;
    web_input_taken();
    input.x = web_input_x();
    input.y = web_input_y();
    input.buttons = web_input_buttons();
    input.escape = false;
    bool keys[kPadKeys];
    for (int i = 0; i < kPadKeys; ++i)
        keys[i] = BoundKeyCode(i) != 0 && web_key_down(PageCodeOfKeyCode(BoundKeyCode(i))) != 0;
    if (MergePlayKeys(input, previous, keys)) web_input_place(input.x, input.y);
    for (int presses = web_take_mute_presses(); presses > 0; --presses) NoteKeyPress(SDL_SCANCODE_M);
}

// The pass's confinement moves the page's pointer only if it has not moved since the pass read it:
// the pass sleeps in its present, and a move made meanwhile is newer than the pass's clamping.
void WarpWebPointer(int x, int y) { web_input_place(x, y); }

// The page's own close is the only end; while the page is hidden the game waits until it is shown.
int PumpWebMessages() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    if (web_page_hidden() == 0) return 0;
    while (web_page_hidden() != 0) emscripten_sleep(100);
    nextDue = 0.0;  // no burst of catching up after the pause
    return 0;
}

// Copies the back buffer onto the canvas, then waits, yielding, until 16 ms after the previous
// present's due time: 62.5 pictures a second on any refresh rate, without spinning.
void PresentWeb(const SDL_Surface* backBuffer) {
    double now = emscripten_get_now();
    const double work = workStart > 0.0 ? now - workStart - sleptSince : -1.0;
    web_show(static_cast<const std::uint32_t*>(backBuffer->pixels), backBuffer->pitch / 4);
    web_note_frame(work, now, shownFirst ? 0 : 1);
    shownFirst = true;
    // Behind the start overlay the first picture stands until the player clicks.
    while (web_waiting_for_start() != 0) {
        emscripten_sleep(50);
        nextDue = 0.0;
    }
    now = emscripten_get_now();
    if (nextDue == 0.0 || now - nextDue > kStallFrames * kFrameMillis) nextDue = now;
    // Always yield, even with no time to wait: the page must get to draw and to deliver input.
    const double wait = nextDue - now;
    emscripten_sleep(wait > 0.0 ? static_cast<unsigned int>(std::ceil(wait)) : 0U);
    nextDue += kFrameMillis;
    workStart = emscripten_get_now();
    sleptSince = 0.0;
}

}  // namespace

const Host kWebHost = {StartWeb,     StopWeb,        WebMillis,       WebSleep,
                       ReadWebInput, WarpWebPointer, PumpWebMessages, PresentWeb};
