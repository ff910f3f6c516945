// The settings screen's state and what the player's input does to it, free of SDL and of any host,
// so the window and the page share it and tests can drive it alone.
//
// The screen belongs to the host: while it is open no pass of the game runs, and what it changes
// reaches the game only as the sound's levels, the window, the pads' and keys' feel and the play
// keys, never as input.
#pragma once
#include <string>
#include "platform/hosts/player_settings.h"

enum class SettingsRow {
    Music, Effects, Mute, Scale, Fullscreen, Pause, DeadZone, PointerSpeed,
    KeyUp, KeyRight, KeyDown, KeyLeft, KeyRearArm, KeyFrontArm, KeyDash,
    DefaultKeys, Close, Count
};
inline constexpr int kSettingsRows = static_cast<int>(SettingsRow::Count);

struct SettingsScreen {
    bool open = false;
    bool desktop = true;       // the window's scale and full screen are shown
    int mostScale = kMostScale;
    SettingsRow row = SettingsRow::Music;
    bool waitingForKey = false;  // a key row was chosen: the next key pressed is bound there
    SettingsChange change;     // the settings and keys as shown, and what the player changed
    std::string note;          // one line under the rows: what the last binding did
    int pointerX = -1, pointerY = -1;  // the mouse in game pixels; -1 until it moves
};

// The player's commands, from keys, a pad or the mouse.
enum class ScreenCommand { Up, Down, Less, More, Choose, Cancel };

// What an input did that the host applies at once.
struct ScreenEffect {
    unsigned applied = 0;    // setting bits changed (kKeysBit: the play keys)
    bool sample = false;     // the effects volume changed: play a sound at it
};

// Layout in game pixels, shared by the drawing and the mouse.
inline constexpr int kSettingsGlyphScale = 2;           // game pixels per font pixel
inline constexpr int kSettingsAdvance = 6 * kSettingsGlyphScale;
inline constexpr int kSettingsPanelLeft = 56, kSettingsPanelRight = 584;
inline constexpr int kSettingsFirstRowTop = 62, kSettingsRowHigh = 20;
inline constexpr int kSettingsLabelLeft = 76;
inline constexpr int kSettingsLessLeft = 384, kSettingsValueLeft = 404, kSettingsMoreLeft = 552;

// Opens the screen on the settings and play keys as they are now (the mute as the M key left it).
void OpenSettingsScreen(SettingsScreen& screen, const PlayerSettings& now, const int keys[kSettingKeys], bool desktop,
                        int mostScale);
// Whether a row is shown (the page has no window scale or full screen).
bool SettingsRowShown(const SettingsScreen& screen, SettingsRow row);
ScreenEffect CommandSettingsScreen(SettingsScreen& screen, ScreenCommand command);
// A key pressed, as its configuration code: bound when the screen waits for one (a key another
// action has is swapped with it; the keys the window keeps for itself are refused).
ScreenEffect PressSettingsKey(SettingsScreen& screen, int code);
// The mouse: its moves choose the row under it; a click there changes it (on an arrow: less or
// more).
void PointSettingsScreen(SettingsScreen& screen, int x, int y);
ScreenEffect ClickSettingsScreen(SettingsScreen& screen, int x, int y);
// The row at a height, or Count.
SettingsRow SettingsRowAt(const SettingsScreen& screen, int y);
int SettingsRowTop(const SettingsScreen& screen, SettingsRow row);
// The row's name and its value as shown.
const char* SettingsRowName(SettingsRow row);
std::string SettingsRowValue(const SettingsScreen& screen, SettingsRow row);
// True once Close was chosen; the host then closes the screen and saves what changed.
inline bool SettingsScreenDone(const SettingsScreen& screen) { return !screen.open; }
