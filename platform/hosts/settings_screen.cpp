// The settings screen's rows, their values and what each command, key and click does to them.
#include "platform/hosts/settings_screen.h"
#include <algorithm>
#include <cstdio>
#include "platform/hosts/key_names.h"

namespace {
// Indexed by the SettingsRow value, so the order must follow that enum.
constexpr const char* kRowNames[kSettingsRows] = {
    "Music volume", "Effects volume", "Mute", "Window scale", "Full screen", "Pause in background",
    "Pad dead zone", "Pointer speed", "Up", "Right", "Down", "Left", "Left arm", "Right arm", "Dash",
    "Default keys", "Close"};
// Indexed by play key position, in the order of kDefaultPlayKeys; the note about swapped keys uses
// these.
constexpr const char* kActionNames[kSettingKeys] = {"Up", "Right", "Down", "Left", "Left arm", "Right arm", "Dash"};

// The keys the window keeps for itself: quitting, this screen, full screen, the screenshot.
struct KeptKey {
    int code;
    const char* why;
};
constexpr KeptKey kKeptKeys[] = {
    {0x01, "Escape quits"}, {0x3B, "F1 opens settings"}, {0x57, "F11 is full screen"}, {0x58, "F12 is the screenshot"}};

// The play key position of a row, or -1 for other rows. It relies on the seven key rows being
// consecutive in SettingsRow, in position order.
int KeyPosition(SettingsRow row) {
    const int r = static_cast<int>(row), first = static_cast<int>(SettingsRow::KeyUp);
    return r >= first && r < first + kSettingKeys ? r - first : -1;
}

// The clamp cuts the last step short: a volume of 95 goes up to 100, then down to 90. Direction 0
// leaves a value within its range as it is.
int Step(int value, int step, int least, int most, int direction) {
    return std::clamp(value + direction * step, least, most);
}

// The bit is noted twice: change.changed gathers everything until the screen closes, while
// effect.applied tells the host what to take up for this one command.
void Change(SettingsScreen& screen, ScreenEffect& effect, unsigned bit) {
    screen.change.changed |= bit;
    effect.applied |= bit;
}

// Less (-1), more (+1) or choose (0) on a setting's row.
void Adjust(SettingsScreen& screen, ScreenEffect& effect, int direction) {
    PlayerSettings& s = screen.change.settings;
    switch (screen.row) {
        case SettingsRow::Music: {
            // A step against the limit gives the same value, and then no bit is set and nothing is
            // applied.
            const int v = Step(s.musicVolume, kVolumeStep, 0, 100, direction);
            if (v != s.musicVolume) s.musicVolume = v, Change(screen, effect, kMusicBit);
            break;
        }
        case SettingsRow::Effects: {
            const int v = Step(s.effectsVolume, kVolumeStep, 0, 100, direction);
            // The sample lets the player hear the new volume, so it is asked for only when the
            // volume moved.
            if (v != s.effectsVolume) s.effectsVolume = v, Change(screen, effect, kEffectsBit), effect.sample = true;
            break;
        }
        // The on/off rows ignore the direction: less, more and choose all flip them.
        case SettingsRow::Mute: s.mute = !s.mute, Change(screen, effect, kMuteBit); break;
        case SettingsRow::Fullscreen: s.fullscreen = !s.fullscreen, Change(screen, effect, kFullscreenBit); break;
        case SettingsRow::Pause: s.pauseInBackground = !s.pauseInBackground, Change(screen, effect, kPauseBit); break;
        case SettingsRow::Scale: {
            // 0 (the largest that fits) follows the largest whole scale and wraps round to 1.
            const int shown = s.scale == 0 ? screen.mostScale + 1 : s.scale;
            // With mostScale 3 the order is 1, 2, 3, then 4 standing for 0. Choosing at 4 wraps to
            // 1, while less and more stop at the ends. A stored scale above the range is brought
            // back into it by any of the three.
            int v = direction == 0 ? (shown > screen.mostScale ? 1 : shown + 1) : std::clamp(shown + direction, 1, screen.mostScale + 1);
            v = v > screen.mostScale ? 0 : v;
            if (v != s.scale) s.scale = v, Change(screen, effect, kScaleBit);
            break;
        }
        case SettingsRow::DeadZone: {
            const int v = Step(s.deadZone, kDeadZoneStep, 0, kMostDeadZone, direction);
            if (v != s.deadZone) s.deadZone = v, Change(screen, effect, kDeadZoneBit);
            break;
        }
        case SettingsRow::PointerSpeed: {
            const int v = Step(s.pointerSpeed, kPointerSpeedStep, kLeastPointerSpeed, kMostPointerSpeed, direction);
            if (v != s.pointerSpeed) s.pointerSpeed = v, Change(screen, effect, kPointerSpeedBit);
            break;
        }
        // The key rows, the defaults and Close have nothing to step.
        default: break;
    }
}

// Marks a position only when its code differs, and the mark stays even if the old key is bound
// again later. The effect is left to the callers, who set kKeysBit once after all their calls.
void SetKey(SettingsScreen& screen, int position, int code) {
    if (screen.change.keys[position] == code) return;
    screen.change.keys[position] = code;
    screen.change.keysChanged |= 1u << position;
    screen.change.changed |= kKeysBit;
}

void Choose(SettingsScreen& screen, ScreenEffect& effect) {
    screen.note.clear();
    if (KeyPosition(screen.row) >= 0) {
        // Nothing is bound yet: the next PressSettingsKey does that, and a command or click ends
        // the wait.
        screen.waitingForKey = true;
        return;
    }
    if (screen.row == SettingsRow::DefaultKeys) {
        for (int i = 0; i < kSettingKeys; ++i) SetKey(screen, i, kDefaultPlayKeys[i]);
        effect.applied |= kKeysBit;
        screen.note = "Keys back to the defaults";
        return;
    }
    if (screen.row == SettingsRow::Close) {
        // Only the flag changes here; the gathered changes stay in screen.change for the host to
        // save.
        screen.open = false;
        return;
    }
    Adjust(screen, effect, 0);
}

void Move(SettingsScreen& screen, int direction) {
    int r = static_cast<int>(screen.row);
    do {
        // Adding kSettingsRows keeps the remainder from going negative, so up from row 0 lands on
        // the last row. Hidden rows are stepped over, and the loop ends because most rows are
        // shown in every host.
        r = (r + direction + kSettingsRows) % kSettingsRows;
    } while (!SettingsRowShown(screen, static_cast<SettingsRow>(r)));
    screen.row = static_cast<SettingsRow>(r);
}
}  // namespace

void OpenSettingsScreen(SettingsScreen& screen, const PlayerSettings& now, const int keys[kSettingKeys], bool desktop,
                        int mostScale) {
    // Starting from a fresh screen drops the change bits, the note and any wait for a key left
    // from the last opening.
    screen = SettingsScreen{};
    screen.open = true;
    screen.desktop = desktop;
    // At least 1, so the scale row has a whole scale to offer beside the fitting one.
    screen.mostScale = std::max(1, mostScale);
    screen.change.settings = now;
    for (int i = 0; i < kSettingKeys; ++i) screen.change.keys[i] = keys[i];
}

// Drawing, moving and hit testing all ask this, so a hidden row takes no space and cannot be
// chosen.
bool SettingsRowShown(const SettingsScreen& screen, SettingsRow row) {
    return screen.desktop || (row != SettingsRow::Scale && row != SettingsRow::Fullscreen);
}

ScreenEffect CommandSettingsScreen(SettingsScreen& screen, ScreenCommand command) {
    ScreenEffect effect;
    if (screen.waitingForKey) {
        // Only a key binds; any other command lets the row go unchanged.
        screen.waitingForKey = false;
        // The command is used up by ending the wait: Down pressed here does not also move to the
        // next row.
        return effect;
    }
    switch (command) {
        case ScreenCommand::Up: Move(screen, -1); break;
        case ScreenCommand::Down: Move(screen, 1); break;
        case ScreenCommand::Less: Adjust(screen, effect, -1); break;
        case ScreenCommand::More: Adjust(screen, effect, 1); break;
        case ScreenCommand::Choose: Choose(screen, effect); break;
        case ScreenCommand::Cancel: break;
    }
    return effect;
}

ScreenEffect PressSettingsKey(SettingsScreen& screen, int code) {
    ScreenEffect effect;
    const int position = KeyPosition(screen.row);
    // Code 0 means unbound, so it cannot be bound as a key, and the wait goes on.
    if (!screen.waitingForKey || position < 0 || code == 0) return effect;
    screen.waitingForKey = false;
    for (const KeptKey& kept : kKeptKeys) {
        if (kept.code == code) {
            // The wait is already over and the old binding stays; the row must be chosen again to
            // try another key.
            screen.note = std::string(kept.why) + ": not bound";
            return effect;
        }
    }
    // Read before the loop, since the other action is to receive it.
    const int old = screen.change.keys[position];
    screen.note.clear();
    for (int i = 0; i < kSettingKeys; ++i) {
        if (i != position && screen.change.keys[i] == code) {
            // The key another action had: the two actions trade keys.
            SetKey(screen, i, old);
            screen.note = std::string(NameOfKeyCode(code)) + " was " + kActionNames[i] + ": swapped";
        }
    }
    SetKey(screen, position, code);
    effect.applied |= kKeysBit;
    return effect;
}

int SettingsRowTop(const SettingsScreen& screen, SettingsRow row) {
    int top = kSettingsFirstRowTop;
    for (int r = 0; r < static_cast<int>(row); ++r) {
        if (SettingsRowShown(screen, static_cast<SettingsRow>(r))) top += kSettingsRowHigh;
    }
    return top;
}

// Looks at y only; callers check x against the panel. Each band leaves out its bottom edge, so
// neighbouring rows never both match, and Count means no row.
SettingsRow SettingsRowAt(const SettingsScreen& screen, int y) {
    for (int r = 0; r < kSettingsRows; ++r) {
        const auto row = static_cast<SettingsRow>(r);
        if (!SettingsRowShown(screen, row)) continue;
        const int top = SettingsRowTop(screen, row);
        if (y >= top && y < top + kSettingsRowHigh) return row;
    }
    return SettingsRow::Count;
}

void PointSettingsScreen(SettingsScreen& screen, int x, int y) {
    screen.pointerX = x;
    screen.pointerY = y;
    const SettingsRow row = SettingsRowAt(screen, y);
    // The row holds still during the wait for a key, or moving the mouse would change which action
    // gets bound.
    if (row != SettingsRow::Count && x >= kSettingsPanelLeft && x < kSettingsPanelRight && !screen.waitingForKey) screen.row = row;
}

ScreenEffect ClickSettingsScreen(SettingsScreen& screen, int x, int y) {
    ScreenEffect effect;
    const SettingsRow row = SettingsRowAt(screen, y);
    if (screen.waitingForKey) {
        screen.waitingForKey = false;  // a click elsewhere lets the row go unchanged
        return effect;
    }
    if (row == SettingsRow::Count || x < kSettingsPanelLeft || x >= kSettingsPanelRight) return effect;
    screen.row = row;
    const bool numeric = row == SettingsRow::Music || row == SettingsRow::Effects || row == SettingsRow::Scale ||
                         row == SettingsRow::DeadZone || row == SettingsRow::PointerSpeed;
    // Less reaches from its arrow to the value, more from its arrow to the panel's edge. A click
    // between them or on the label chooses, which steps the scale but leaves the other numbers
    // alone.
    if (numeric && x >= kSettingsLessLeft && x < kSettingsValueLeft) return CommandSettingsScreen(screen, ScreenCommand::Less);
    if (numeric && x >= kSettingsMoreLeft) return CommandSettingsScreen(screen, ScreenCommand::More);
    return CommandSettingsScreen(screen, ScreenCommand::Choose);
}

const char* SettingsRowName(SettingsRow row) {
    const int r = static_cast<int>(row);
    return r >= 0 && r < kSettingsRows ? kRowNames[r] : "";
}

std::string SettingsRowValue(const SettingsScreen& screen, SettingsRow row) {
    const PlayerSettings& s = screen.change.settings;
    const auto percent = [](int value) { return std::to_string(value) + "%"; };
    const auto onOff = [](bool on) { return std::string(on ? "On" : "Off"); };
    switch (row) {
        case SettingsRow::Music: return percent(s.musicVolume);
        case SettingsRow::Effects: return percent(s.effectsVolume);
        case SettingsRow::Mute: return onOff(s.mute);
        case SettingsRow::Scale: return s.scale == 0 ? "Fit" : std::to_string(s.scale) + "x";
        case SettingsRow::Fullscreen: return onOff(s.fullscreen);
        case SettingsRow::Pause: return onOff(s.pauseInBackground);
        // Adding 16383, half of 32767, rounds to the nearest percent: 8000 gives 816383 / 32767,
        // shown as 24%.
        case SettingsRow::DeadZone: return percent(static_cast<int>((s.deadZone * 100LL + 16383) / 32767));
        case SettingsRow::PointerSpeed: return percent(s.pointerSpeed);
        default: break;
    }
    const int position = KeyPosition(row);
    // The defaults and Close rows have no value.
    if (position < 0) return {};
    // Only the row being bound shows the prompt; the other key rows keep their names.
    if (screen.waitingForKey && screen.row == row) return "Press a key";
    const char* name = NameOfKeyCode(screen.change.keys[position]);
    return *name != '\0' ? name : "None";
}
