// The settings screen's loop in the page: the page's keys, pointer, taps and pads as the screen's
// commands, each change applied to the sound, the pads and the keys, the picture shown again.
#include "platform/hosts/settings_web.h"
#include <emscripten.h>
#include <cstring>
#include <string>
#include <vector>
#include "platform/hosts/key_codes.h"
#include "platform/hosts/pad_stick.h"
#include "platform/hosts/play_keys.h"
#include "platform/hosts/settings_apply.h"
#include "platform/hosts/settings_picture.h"
#include "platform/hosts/settings_screen.h"
#include "platform/kit/internal.h"
#include "platform/kit/sound_mute.h"

namespace {
// A shorter wait answers keys and pads sooner but runs the loop more often: 30 ms is about 33
// looks a second. A press too brief to span a look can be missed on a pad, whose buttons are only
// sampled, but not on a key, whose event stays queued.
constexpr int kPollMillis = 30;
// These numbers are the first element of the arrays the page's listeners push, written there as
// bare 1 to 4, so both sides must change together. kNone is what web_settings_next returns for an
// empty queue.
enum PageEvent { kNone = 0, kKey = 1, kMove = 2, kClick = 3, kToggle = 4 };

// While the screen is open, every key goes to it (and not to the page); the pointer and taps on
// the canvas too. F1 toggles it at any time, the browser's own help never opening.
EM_JS(void, web_settings_listen, (), {
    if (Module.stonestompSettings) return;
    var s = Module.stonestompSettings = { open: false, wanted: 0, events: [], pads: 0 };
    Module.stonestompOpenSettings = function() { if (s.open) s.events.push([4]); else s.wanted++; };
    var canvas = Module.canvas;
    var at = function(e) {
        // The rectangle is in CSS pixels, so the position is scaled to the 640x480 picture: on a
        // canvas shown 1280 wide, a point 200 from its left edge becomes x 100.
        var r = canvas.getBoundingClientRect();
        // A canvas without a layout has no size to divide by; the null makes the listeners drop
        // the event.
        if (!(r.width > 0 && r.height > 0)) return null;
        return [Math.trunc((e.clientX - r.left) * 640 / r.width), Math.trunc((e.clientY - r.top) * 480 / r.height)];
    };
    document.addEventListener('keydown', function(e) {
        // Tested before the open check, because F1 works in both states: it queues a toggle while
        // the screen is open and otherwise leaves a request for WebSettingsWanted. Repeats are
        // swallowed, or holding the key would open and close the screen in turn.
        if (e.code === 'F1') {
            if (!e.repeat) { if (s.open) s.events.push([4]); else s.wanted++; }
            e.preventDefault();
            return;
        }
        if (!s.open || e.ctrlKey || e.metaKey || e.altKey) return;  // the page's own shortcuts stay
        // A held key gives one event, so holding an arrow moves one row; its repeats are still
        // kept from the page below.
        if (!e.repeat) s.events.push([1, e.code]);
        e.preventDefault();
    }, true);
    canvas.addEventListener('pointermove', function(e) { var p = s.open && at(e); if (p) s.events.push([2, p[0], p[1]]); }, true);
    canvas.addEventListener('pointerup', function(e) { var p = s.open && at(e); if (p) s.events.push([3, p[0], p[1]]); }, true);
});

// The queue is emptied on opening and on closing, so input left from one showing can't act in the
// next. The listeners queue only while `open` is set, so this must run before the loop expects
// events.
EM_JS(void, web_settings_opened, (int open), {
    var s = Module.stonestompSettings;
    if (!s) return;
    s.open = open !== 0;
    s.events = [];
    document.body.classList.toggle('settings', s.open);
});

// The standard layout's buttons of every pad, joined: bit i for button i (0 A, 1 B, 8 Back,
// 9 Start, 12 to 15 the D-pad).
EM_JS(int, web_settings_pads, (), {
    var pads = typeof navigator !== 'undefined' && navigator.getGamepads ? navigator.getGamepads() : [];
    var bits = 0;
    for (var i = 0; i < pads.length; i++) {
        var pad = pads[i];
        if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
        for (var b = 0; b < 16 && b < pad.buttons.length; b++) if (pad.buttons[b] && pad.buttons[b].pressed) bits |= 1 << b;
    }
    return bits;
});

// Requests are counted but taken together: two presses of F1 between calls open the screen once.
EM_JS(int, web_settings_take_wanted, (), {
    var s = Module.stonestompSettings;
    if (!s || s.wanted === 0) return 0;
    s.wanted = 0;
    return 1;
});

// The next event: its kind, with two numbers or the key's KeyboardEvent.code.
EM_JS(int, web_settings_next, (int* numbers, char* text, int size), {
    var s = Module.stonestompSettings;
    var e = s && s.events.shift();
    if (!e) return 0;
    if (e[0] === 1) stringToUTF8(e[1], text, size);
    if (e[0] === 2 || e[0] === 3) { HEAP32[numbers >> 2] = e[1]; HEAP32[(numbers >> 2) + 1] = e[2]; }
    return e[0];
});

constexpr int kPadA = 1 << 0, kPadB = 1 << 1, kPadBack = 1 << 8, kPadStart = 1 << 9;
constexpr int kPadUp = 1 << 12, kPadDown = 1 << 13, kPadLeft = 1 << 14, kPadRight = 1 << 15;
// Shared by WebSettingsWanted and RunWebSettings on purpose: the Start that opened the screen is
// already recorded here, so it doesn't close it at the first look, and the Start that closed it
// doesn't open it again while held.
int padsBefore = 0;  // the pads' buttons at the last look, so only new presses count

// Searches the key table, which ends at code 0, by the page's name for each key. A key the table
// lacks gives 0.
int KeyCodeOfPageCode(const char* name) {
    for (int i = 0; KeyCodeAt(i) != 0; ++i)
        if (std::strcmp(PageCodeOfKeyCode(KeyCodeAt(i)), name) == 0) return KeyCodeAt(i);
    return 0;
}

// The order decides what can be bound: Escape comes first and so becomes Cancel even while a key
// is awaited, while arrows, Enter, Space and M come after the waiting test and reach
// PressSettingsKey as candidates.
ScreenEffect OnKey(SettingsScreen& screen, const std::string& name) {
    if (name == "Escape") return CommandSettingsScreen(screen, ScreenCommand::Cancel);
    if (screen.waitingForKey) return PressSettingsKey(screen, KeyCodeOfPageCode(name.c_str()));
    if (name == "ArrowUp") return CommandSettingsScreen(screen, ScreenCommand::Up);
    if (name == "ArrowDown") return CommandSettingsScreen(screen, ScreenCommand::Down);
    if (name == "ArrowLeft") return CommandSettingsScreen(screen, ScreenCommand::Less);
    if (name == "ArrowRight") return CommandSettingsScreen(screen, ScreenCommand::More);
    if (name == "Enter" || name == "NumpadEnter" || name == "Space") return CommandSettingsScreen(screen, ScreenCommand::Choose);
    if (name == "KeyM") {
        // M mutes here too, as a change of the screen's own row.
        screen.change.settings.mute = !screen.change.settings.mute;
        // `changed` stays with the screen until SaveSettingsChange gets it at the end; `applied`
        // covers this one input and goes to ApplySettingsEffect at once.
        screen.change.changed |= kMuteBit;
        ScreenEffect effect;
        effect.applied = kMuteBit;
        return effect;
    }
    return {};
}
}  // namespace

void ListenForWebSettings() { web_settings_listen(); }

bool WebSettingsWanted() {
    const int pads = web_settings_pads();
    // Keeps the bits that are down now and weren't before: Start held over two calls gives its bit
    // in the first and 0 in the second.
    const int pressed = pads & ~padsBefore;
    padsBefore = pads;
    // Taken before the result is worked out, so a request made together with a pad press is used
    // up too and can't open the screen again later.
    const bool asked = web_settings_take_wanted() != 0;
    return asked || (pressed & (kPadStart | kPadBack)) != 0;
}

void RunWebSettings(const std::uint32_t* lastPicture, int pitch, void (*show)(const std::uint32_t* pixels)) {
    const std::vector<std::uint32_t> under = PictureUnderSettings(lastPicture, pitch);
    int keys[kSettingKeys];
    PlayerSettings now = SettingsAsTheyAre(keys);
    SettingsScreen screen;
    // No desktop window here: `false` hides the scale and full screen rows.
    OpenSettingsScreen(screen, now, keys, false, 1);
    web_settings_opened(1);
    PauseEffects(true);
    std::vector<std::uint32_t> picture;
    bool redraw = true;
    while (screen.open) {
        if (redraw) {
            picture = under;
            DrawSettingsPicture(picture.data(), kBackBufferWidth, kBackBufferHeight, kBackBufferWidth, screen,
                                "F1 or Settings: close   arrows, Enter: change");
            show(picture.data());
            redraw = false;
        }
        // This sleep hands control to the page, whose listeners can fill the queue only then.
        emscripten_sleep(kPollMillis);
        int numbers[2] = {0, 0};
        char text[64] = {};
        ScreenEffect effect;
        // Empties the queue before the next drawing, so a burst of pointer moves costs one
        // picture. Once an event closes the screen, the rest are dropped.
        for (int kind = web_settings_next(numbers, text, sizeof text); kind != kNone && screen.open;
             kind = web_settings_next(numbers, text, sizeof text)) {
            ScreenEffect one;
            if (kind == kToggle) screen.open = false;
            if (kind == kKey) one = OnKey(screen, text);
            if (kind == kMove) PointSettingsScreen(screen, numbers[0], numbers[1]);
            if (kind == kClick) one = ClickSettingsScreen(screen, numbers[0], numbers[1]);
            ApplySettingsEffect(screen, one);
            redraw = true;
        }
        const int pads = web_settings_pads();
        const int pressed = pads & ~padsBefore;
        padsBefore = pads;
        const struct { int bit; ScreenCommand command; } padCommands[] = {
            {kPadUp, ScreenCommand::Up}, {kPadDown, ScreenCommand::Down}, {kPadLeft, ScreenCommand::Less},
            {kPadRight, ScreenCommand::More}, {kPadA, ScreenCommand::Choose}, {kPadB, ScreenCommand::Cancel}};
        // Buttons newly pressed in the same look each give a command, in the table's order, until
        // one closes the screen.
        for (const auto& p : padCommands) {
            if ((pressed & p.bit) != 0 && screen.open) {
                effect = CommandSettingsScreen(screen, p.command);
                ApplySettingsEffect(screen, effect);
                redraw = true;
            }
        }
        // Comes after the commands, so a change made by a button pressed in the same look is still
        // applied.
        if ((pressed & (kPadStart | kPadBack)) != 0) screen.open = false;
    }
    web_settings_opened(0);
    PauseEffects(false);
    // Every way out of the loop ends here, Cancel included: closing keeps the changes and doesn't
    // undo them.
    UsePlayerSettings(screen.change.settings);
    SaveSettingsChange(screen.change);
}
