// The key configuration's codes (DirectInput scan codes) as SDL's scan codes.
#pragma once
#include <SDL.h>

// SDL_SCANCODE_UNKNOWN for a code that names no key on a PC keyboard.
SDL_Scancode ScancodeOfKeyCode(int code);
// The key's name, for help texts; "" for an unknown code.
const char* NameOfKeyCode(int code);
