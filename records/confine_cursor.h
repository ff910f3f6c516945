// The pointer held in the 640x480 window, as both scenes do every frame.
#pragma once

// Reads the pointer, clamps x to 0..640 and y to 0..480 (ends included), writes it back every
// time, and gives the clamped position.
void ConfineCursor(int& x, int& y);
