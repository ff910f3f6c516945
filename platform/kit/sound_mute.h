// The mute key's state: all sound and music silenced at once, until the program ends.
#pragma once

void ToggleSoundMute();
bool SoundMuted();
