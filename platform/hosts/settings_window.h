// The settings screen in the desktop window: opened by F1 or a pad's Start or Back, run until it
// closes while no pass of the game runs, and what it changes applied at once.
#pragma once
#include <SDL.h>
#include <cstdint>
#include "platform/hosts/player_settings.h"

// What the window lends the screen.
struct SettingsWindowHooks {
    void (*show)(const std::uint32_t* pixels);          // a whole 640x480 picture into the window
    void (*handle)(const SDL_Event& event);              // the window's own handling of an event
    bool (*closed)();                                    // the window was closed
    void (*pointer)(int* x, int* y);                     // the mouse in game pixels
    void (*display)(int scale, bool fullscreen);         // the window's scale and full screen now
    void (*pause)(bool pauseInBackground);
    bool fullscreen;                                     // as the window is now (F11 may have changed it)
    int mostScale;                                       // the largest whole scale the desktop holds
};

// True for the events that open the screen: F1, a pad's Start or Back.
bool OpensSettings(const SDL_Event& event);
// Shows the screen over the last picture (null: black) until it is closed or the window is;
// applies each change at once and hands what changed to the game's saver.
void RunSettingsWindow(const std::uint32_t* lastPicture, int pitch, const SettingsWindowHooks& hooks);
