// The key configuration's codes (DirectInput scan codes) as SDL's scan codes and the browser's key names.
#pragma once
#include <SDL.h>
#include "platform/hosts/key_names.h"

// SDL_SCANCODE_UNKNOWN for a code that names no key on a PC keyboard.
SDL_Scancode ScancodeOfKeyCode(int code);
// The browser's KeyboardEvent.code of the key ("ArrowUp", "KeyZ"); "" for an unknown code.
const char* PageCodeOfKeyCode(int code);
