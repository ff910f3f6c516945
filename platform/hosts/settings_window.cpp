// The settings screen's loop in the desktop window: SDL's events as the screen's commands, each
// change applied to the sound, the pads, the keys and the window, the picture shown again.
#include "platform/hosts/settings_window.h"
#include <cstring>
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
// SDL's axes run from -32768 to 32767, so this is a little under half way.
constexpr int kStickPush = 16000;  // a stick tilted this far counts as a D-pad press

// Gives the configuration code of an SDL key by searching the table up to its closing 0, or 0 for
// a key it doesn't hold.
int KeyCodeOfScancode(SDL_Scancode scancode) {
    for (int i = 0; KeyCodeAt(i) != 0; ++i)
        if (ScancodeOfKeyCode(KeyCodeAt(i)) == scancode) return KeyCodeAt(i);
    return 0;
}

// Writes *command only when it returns true. Key repeats aren't filtered, so a held arrow goes on
// stepping. Escape is missing because the loop turns it into Cancel before asking here.
bool Command(const SDL_Event& event, ScreenCommand* command) {
    if (event.type == SDL_KEYDOWN) {
        switch (event.key.keysym.scancode) {
            case SDL_SCANCODE_UP: *command = ScreenCommand::Up; return true;
            case SDL_SCANCODE_DOWN: *command = ScreenCommand::Down; return true;
            case SDL_SCANCODE_LEFT: *command = ScreenCommand::Less; return true;
            case SDL_SCANCODE_RIGHT: *command = ScreenCommand::More; return true;
            case SDL_SCANCODE_RETURN:
            case SDL_SCANCODE_KP_ENTER:
            case SDL_SCANCODE_SPACE: *command = ScreenCommand::Choose; return true;
            default: return false;
        }
    }
    if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        switch (event.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP: *command = ScreenCommand::Up; return true;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: *command = ScreenCommand::Down; return true;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: *command = ScreenCommand::Less; return true;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: *command = ScreenCommand::More; return true;
            case SDL_CONTROLLER_BUTTON_A: *command = ScreenCommand::Choose; return true;
            case SDL_CONTROLLER_BUTTON_B: *command = ScreenCommand::Cancel; return true;
            default: return false;
        }
    }
    return false;
}

// The left stick as the D-pad: a command each time it is pushed past kStickPush.
bool StickCommand(const SDL_Event& event, int* held, ScreenCommand* command) {
    if (event.type != SDL_CONTROLLERAXISMOTION) return false;
    const int axis = event.caxis.axis;
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return false;
    const int value = event.caxis.value;
    // Anything from -16000 to 16000 is the centre, so a slightly worn or drifting stick gives no
    // direction.
    const int direction = value > kStickPush ? 1 : (value < -kStickPush ? -1 : 0);
    int& last = held[axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1];
    // Only a change into a direction counts: X going 0, 20000, 25000, 5000, 20000 gives a command
    // at the first 20000 and at the last. A jump straight from one side to the other counts as
    // well.
    const bool pushed = direction != 0 && direction != last;
    // Stored even when there is no push, since the return to the centre is what lets the next tilt
    // count.
    last = direction;
    if (!pushed) return false;
    // SDL's Y axis grows downwards, so a negative value is up.
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) *command = direction < 0 ? ScreenCommand::Less : ScreenCommand::More;
    else *command = direction < 0 ? ScreenCommand::Up : ScreenCommand::Down;
    return true;
}

// Adds to the shared ApplySettingsEffect what only the window can do. Scale and full screen go
// through one hook, so a change of either passes the current value of both.
void Apply(const SettingsScreen& screen, const ScreenEffect& effect, const SettingsWindowHooks& hooks) {
    ApplySettingsEffect(screen, effect);
    const PlayerSettings& s = screen.change.settings;
    if (effect.applied & (kScaleBit | kFullscreenBit)) hooks.display(s.scale, s.fullscreen);
    if (effect.applied & kPauseBit) hooks.pause(s.pauseInBackground);
}

// Draws on a fresh copy each time, because `under` must stay clean of the rows and notes of
// earlier drawings.
void Show(const std::vector<std::uint32_t>& under, const SettingsScreen& screen, const SettingsWindowHooks& hooks) {
    std::vector<std::uint32_t> picture = under;
    DrawSettingsPicture(picture.data(), kBackBufferWidth, kBackBufferHeight, kBackBufferWidth, screen,
                        "F1 or Start: close   arrows and Enter: change");
    hooks.show(picture.data());
}
}  // namespace

bool OpensSettings(const SDL_Event& event) {
    // The same test opens the screen and closes it from the loop; without the repeat check a held
    // F1 would do both in turn.
    if (event.type == SDL_KEYDOWN) return event.key.repeat == 0 && event.key.keysym.scancode == SDL_SCANCODE_F1;
    if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        return event.cbutton.button == SDL_CONTROLLER_BUTTON_START || event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK;
    }
    return false;
}

void RunSettingsWindow(const std::uint32_t* lastPicture, int pitch, const SettingsWindowHooks& hooks) {
    const std::vector<std::uint32_t> under = PictureUnderSettings(lastPicture, pitch);
    int keys[kSettingKeys];
    PlayerSettings now = SettingsAsTheyAre(keys);
    // Must come before OpenSettingsScreen, which fills the rows from `now`.
    now.fullscreen = hooks.fullscreen;
    SettingsScreen screen;
    OpenSettingsScreen(screen, now, keys, true, hooks.mostScale);
    PauseEffects(true);
    Show(under, screen, hooks);
    // The last direction of X and Y. Both start at the centre, so a stick already tilted on
    // opening counts as a push at its first motion event.
    int stick[2] = {0, 0};
    SDL_Event event;
    // The wait below lasts at most 50 ms, so a closed window is noticed even when no event
    // follows.
    while (screen.open && !hooks.closed()) {
        // Woken now and then, so that pads are read however their driver reports them.
        if (!SDL_WaitEventTimeout(&event, 50)) continue;
        ScreenEffect effect;
        ScreenCommand command{};
        // Each branch but the last repaints, even if its input changed nothing.
        bool redraw = true;
        // Stands before the key binding, so F1 closes the screen even while a key is awaited and
        // never reaches PressSettingsKey.
        if (OpensSettings(event)) {
            screen.open = false;
        } else if (event.type == SDL_KEYDOWN && screen.waitingForKey && event.key.repeat == 0 &&
                   event.key.keysym.scancode != SDL_SCANCODE_ESCAPE) {
            // Arrows, Enter and Space can be bound because this branch precedes Command.
            effect = PressSettingsKey(screen, KeyCodeOfScancode(event.key.keysym.scancode));
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
            effect = CommandSettingsScreen(screen, ScreenCommand::Cancel);
        } else if (Command(event, &command) || StickCommand(event, stick, &command)) {
            effect = CommandSettingsScreen(screen, command);
        } else if (event.type == SDL_MOUSEMOTION) {
            int x = 0, y = 0;
            hooks.pointer(&x, &y);
            PointSettingsScreen(screen, x, y);
        } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
            int x = 0, y = 0;
            hooks.pointer(&x, &y);
            effect = ClickSettingsScreen(screen, x, y);
        } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
            // Other keys (M, F11, F12) do what they do in play.
            hooks.handle(event);
            // The window's handling changes the sound's mute and not the screen's copy, so the row
            // is read back from the sound.
            screen.change.settings.mute = SoundMuted();
        } else {
            hooks.handle(event);
            // Stick motion within a direction and other frequent events would repaint for nothing;
            // a window event may mean the picture was uncovered or resized.
            redraw = event.type == SDL_WINDOWEVENT;
        }
        // Runs before the drawing, so a new scale or full screen is in place when the picture is
        // shown. Branches that set no effect pass an empty one.
        Apply(screen, effect, hooks);
        if (redraw && screen.open) Show(under, screen, hooks);
    }
    PauseEffects(false);
    // Reached when the screen closes and when the window does, so changes made before closing the
    // window are saved too.
    UsePlayerSettings(screen.change.settings);
    SaveSettingsChange(screen.change);
}
