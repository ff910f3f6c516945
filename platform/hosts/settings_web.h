// The settings screen in the page: opened by its Settings button, F1 or a pad's Start or Back, run
// until it closes while no pass of the game runs, and what it changes applied at once.
#pragma once
#include <cstdint>

// Installs the page's listeners for the screen (the button calls Module.stonestompOpenSettings).
void ListenForWebSettings();
// True once the button, F1 or a pad's Start or Back asked for the screen since the last call.
bool WebSettingsWanted();
// Shows the screen over the last picture (null: black) until it is closed; `show` puts a whole
// 640x480 ARGB picture on the canvas.
void RunWebSettings(const std::uint32_t* lastPicture, int pitch, void (*show)(const std::uint32_t* pixels));
