// The browser host: the page's canvas shows the kit's back buffer, turned into RGBA bytes in the
// wasm heap at each present and put from there onto the canvas (an OffscreenCanvas where there is
// one); pacing by sleeps that yield to the page (Asyncify); the pointer and buttons followed by the
// page itself (the mouse, and fingers through the page's touch controls), the gamepads read through
// the page's Gamepad API; a pause while the page is hidden or holds the game; F12 downloads the
// picture; the settings screen (hosts/settings_web.cpp) over the last picture.
#include <emscripten.h>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "platform/hosts/key_codes.h"
#include "platform/hosts/host.h"
#include "platform/hosts/pad_stick.h"
#include "platform/hosts/play_keys.h"
#include "platform/hosts/player_settings.h"
#include "platform/hosts/settings_web.h"

namespace {

constexpr double kFrameMillis = 16.0;  // 62.5 pictures a second, as the game is paced
constexpr double kStallFrames = 3.0;   // further behind than this, the schedule starts afresh

double nextDue = 0.0;      // when the next present may end its wait (page clock), 0: not yet set
double workStart = 0.0;    // when the pass after the previous present began
double sleptSince = 0.0;   // milliseconds slept since workStart (not the game's own work)
bool shownFirst = false;
bool pauseInBackground = true;
constexpr int kMostPads = 4;  // the Gamepad API's usual slots
KeyPad padDpads[kMostPads];   // each pad's D-pad speed-up
std::vector<std::uint32_t> canvasPixels;  // the picture in the canvas's byte order, R G B A

// The back buffer's 0xAARRGGBB words as opaque RGBA bytes (the heap is little-endian), a whole
// row at a time so the compiler turns it into SIMD.
void ToCanvasPixels(const SDL_Surface* backBuffer) {
    const auto* rows = static_cast<const std::uint8_t*>(backBuffer->pixels);
    for (int y = 0; y < kBackBufferHeight; ++y) {
        const std::uint8_t* row = rows + static_cast<std::ptrdiff_t>(y) * backBuffer->pitch;
        const auto* from = reinterpret_cast<const std::uint32_t*>(row);
        std::uint32_t* to = canvasPixels.data() + static_cast<std::size_t>(y) * kBackBufferWidth;
        for (int x = 0; x < kBackBufferWidth; ++x) {
            const std::uint32_t v = from[x];
            to[x] = 0xFF000000U | (v & 0x0000FF00U) | ((v >> 16) & 0xFFU) | ((v & 0xFFU) << 16);
        }
    }
}

// The page's state of the pointer and buttons, kept by listeners on the whole document: a
// press counts only on the canvas, a release anywhere; positions are canvas pixels, unclamped.
// The keys held (by KeyboardEvent.code) and the presses of M; the page's own keys (reload, zoom,
// scrolling) keep working, apart from the play keys the game has asked about.
// `moved`: the pointer moved since the pass read it, so that pass's warp must not undo the move.
EM_JS(void, web_install_input, (), {
    var input = Module.stonestompInput = { x: 0, y: 0, buttons: 0, moved: false, keys: {}, claimed: {}, mutes: 0, shots: 0 };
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
            if (e.code === 'F12') {
                if (!e.repeat) input.shots++;
                e.preventDefault();
            }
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

// The page's touch controls (web/touch.js), when it has them, give the buttons their fingers hold
// in this pass; the fingers' pointer is the pointer above.
EM_JS(void, web_input_taken, (), {
    var input = Module.stonestompInput;
    if (!input) return;
    input.moved = false;
    input.touchButtons = Module.stonestompTouchPass ? Module.stonestompTouchPass() : 0;
});
EM_JS(int, web_input_x, (), { return Module.stonestompInput ? Module.stonestompInput.x : 0; });
EM_JS(int, web_input_y, (), { return Module.stonestompInput ? Module.stonestompInput.y : 0; });
EM_JS(int, web_input_buttons, (), {
    var input = Module.stonestompInput;
    return input ? input.buttons | (input.touchButtons || 0) : 0;
});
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
EM_JS(int, web_take_shots, (), {
    var input = Module.stonestompInput, shots = input ? input.shots : 0;
    if (input) input.shots = 0;
    return shots;
});

// The picture on the canvas (the back buffer's pixels as they are) as a PNG download named by the
// date and time.
EM_JS(void, web_download_picture, (), {
    var screen = Module.stonestompScreen;
    if (!screen) return;
    var pad = function(n) { return String(n).padStart(2, "0"); };
    var d = new Date();
    var name = 'StoneStomp-' + d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate()) + '_' +
               pad(d.getHours()) + '-' + pad(d.getMinutes()) + '-' + pad(d.getSeconds()) + '.png';
    var save = function(blob) {
        if (!blob) return;
        var link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
    };
    var target = screen.target;
    if (target.convertToBlob) target.convertToBlob({ type: 'image/png' }).then(save, function() {});
    else if (target.toBlob) target.toBlob(save, 'image/png');
});

// Pad `index` of the page's Gamepad API in SDL's ranges, into 13 ints: stick x and y, left and
// right trigger, then D-pad up, right, down, left, A, B, X, left and right shoulder. 0 when there is
// no pad there or it is not in the standard layout.
EM_JS(int, web_read_pad, (int index, int* out), {
    var pads = typeof navigator !== 'undefined' && navigator.getGamepads ? navigator.getGamepads() : null;
    var pad = pads && pads[index];
    if (!pad || !pad.connected || pad.mapping !== 'standard') return 0;
    var axis = function(i) { var v = pad.axes[i] || 0; return Math.round(Math.max(-1, Math.min(1, v)) * 32767); };
    var value = function(i) { var b = pad.buttons[i]; return b ? Math.round(Math.max(0, Math.min(1, b.value)) * 32767) : 0; };
    var held = function(i) { var b = pad.buttons[i]; return b && b.pressed ? 1 : 0; };
    var values = [axis(0), axis(1), value(6), value(7), held(12), held(15), held(13), held(14),
                  held(0), held(1), held(2), held(4), held(5)];
    for (var i = 0; i < values.length; i++) HEAP32[(out >> 2) + i] = values[i];
    return 1;
});

// Dims the canvas and writes Paused over it, while the page is hidden; the next present draws the
// game's picture again.
EM_JS(void, web_show_paused, (), {
    var screen = Module.stonestompScreen;
    if (!screen) return;
    var c = screen.context, w = screen.width, h = screen.height;
    c.fillStyle = 'rgba(0, 0, 0, 0.5)';
    c.fillRect(0, 0, w, h);
    c.fillStyle = '#ffffff';
    c.font = 'bold 48px sans-serif';
    c.textAlign = 'center';
    c.textBaseline = 'middle';
    c.fillText('Paused', w / 2, h / 2);
});

EM_JS(void, web_input_place, (int x, int y), {
    var input = Module.stonestompInput;
    if (input && !input.moved) { input.x = x; input.y = y; }
});

// The canvas at the back buffer's size, opaque; 0 when the page has none. Where the page can, the
// canvas hands its drawing to an OffscreenCanvas, whose pictures go to the page's compositor
// without a layout, paint and commit of the whole page at every present (a fifth less of the
// browser's CPU in a pass).
EM_JS(int, web_open_canvas, (int width, int height), {
    var kept = Module.stonestompScreen;  // a canvas handed over once stays handed over
    if (kept && kept.width === width && kept.height === height) return 1;
    var canvas = Module.canvas;
    if (!canvas || !canvas.getContext) return 0;
    canvas.width = width;
    canvas.height = height;
    var target = canvas;
    if (canvas.transferControlToOffscreen && typeof OffscreenCanvasRenderingContext2D !== 'undefined') {
        try { target = canvas.transferControlToOffscreen(); } catch (e) { target = canvas; }
    }
    var context = target.getContext('2d', { alpha: false });
    if (!context) return 0;
    Module.stonestompScreen = { target: target, context: context, width: width, height: height,
                                image: null, at: 0 };
    return 1;
});

// Puts `width` x `height` RGBA bytes at `rgba` in the heap onto the canvas, through an ImageData
// that views the heap (made again when the heap grows or the bytes move).
EM_JS(void, web_show, (const std::uint8_t* rgba), {
    var screen = Module.stonestompScreen;
    if (!screen.image || screen.image.data.buffer !== HEAPU8.buffer || screen.at !== rgba) {
        var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, screen.width * screen.height * 4);
        screen.image = new ImageData(bytes, screen.width, screen.height);
        screen.at = rgba;
    }
    screen.context.putImageData(screen.image, 0, 0);
});

// 1 while the page asks the game to hold still: hidden, held by the page (a phone held upright, the
// question before leaving), or its start overlay not yet clicked.
EM_JS(int, web_page_hidden, (), {
    if (typeof document !== 'undefined' && document.hidden) return 1;
    return Module.stonestompHeld && Module.stonestompHeld() ? 1 : 0;
});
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

int StartWeb(const WindowSettings& settings) {
    pauseInBackground = settings.pauseInBackground;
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
    canvasPixels.assign(static_cast<std::size_t>(kBackBufferWidth) * kBackBufferHeight, 0U);
    web_install_input();
    ListenForWebSettings();
    OpenAudio();
    for (KeyPad& dpad : padDpads) dpad = KeyPad{};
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

// Every pad of the page together (moves added up to the top speed, buttons joined).
PadStep ReadWebPads() {
    PadStep all;
    for (int i = 0; i < kMostPads; ++i) {
        int v[13] = {};
        if (web_read_pad(i, v) == 0) {
            padDpads[i] = KeyPad{};
            continue;
        }
        PadReading r;
        r.stickX = v[0];
        r.stickY = v[1];
        r.leftTrigger = v[2];
        r.rightTrigger = v[3];
        r.up = v[4] != 0;
        r.right = v[5] != 0;
        r.down = v[6] != 0;
        r.left = v[7] != 0;
        r.a = v[8] != 0;
        r.b = v[9] != 0;
        r.x = v[10] != 0;
        r.leftShoulder = v[11] != 0;
        r.rightShoulder = v[12] != 0;
        AddPadStep(all, StepPadReading(padDpads[i], r));
    }
    return all;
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
    const bool keysMoved = MergePlayKeys(input, previous, keys);
    const bool padsMoved = MergePadStep(input, keysMoved ? input : previous, ReadWebPads());
    if (keysMoved || padsMoved) web_input_place(input.x, input.y);
    for (int presses = web_take_mute_presses(); presses > 0; --presses) NoteKeyPress(SDL_SCANCODE_M);
}

// The pass's confinement moves the page's pointer only if it has not moved since the pass read it:
// the pass sleeps in its present, and a move made meanwhile is newer than the pass's clamping.
void WarpWebPointer(int x, int y) { web_input_place(x, y); }

// A whole 640x480 ARGB picture of the host's own (the settings screen) onto the canvas.
void ShowWebPicture(const std::uint32_t* pixels) {
    for (std::size_t i = 0; i < canvasPixels.size(); ++i) {
        const std::uint32_t v = pixels[i];
        canvasPixels[i] = 0xFF000000U | (v & 0x0000FF00U) | ((v >> 16) & 0xFFU) | ((v & 0xFFU) << 16);
    }
    web_show(reinterpret_cast<const std::uint8_t*>(canvasPixels.data()));
}

// The page's own close is the only end; while the page is hidden the game waits until it is shown,
// its sound paused and the canvas dimmed (unless --no-pause's setting says to run on). F12's
// pictures are downloaded.
int PumpWebMessages() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    if (web_take_shots() > 0) web_download_picture();
    if (WebSettingsWanted()) {
        int pitch = 0;
        RunWebSettings(PresentedPicture(&pitch), pitch, ShowWebPicture);
        pauseInBackground = CurrentPlayerSettings().pauseInBackground;
        nextDue = 0.0;  // the time in the settings is no pass missed
    }
    if (web_page_hidden() == 0 || !pauseInBackground) return 0;
    PauseAudio(true);
    web_show_paused();
    while (web_page_hidden() != 0) emscripten_sleep(100);
    PauseAudio(false);
    nextDue = 0.0;  // no burst of catching up after the pause
    return 0;
}

// Copies the whole back buffer onto the canvas (the changed rows go unused), then waits, yielding, until 16 ms after the previous
// present's due time: 62.5 pictures a second on any refresh rate, without spinning.
void PresentWeb(const SDL_Surface* backBuffer, [[maybe_unused]] const RowSpan* changedRows) {
    double now = emscripten_get_now();
    const double work = workStart > 0.0 ? now - workStart - sleptSince : -1.0;
    ToCanvasPixels(backBuffer);
    web_show(reinterpret_cast<const std::uint8_t*>(canvasPixels.data()));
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
