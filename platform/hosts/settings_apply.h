// The settings screen's changes taken up as they are made, the same in every host.
#pragma once
#include "platform/hosts/settings_screen.h"

// The sound, the pads, the pointer speed and the play keys; the window's own rows (scale, full
// screen, pause) are left to the host that has a window.
void ApplySettingsEffect(const SettingsScreen& screen, const ScreenEffect& effect);
