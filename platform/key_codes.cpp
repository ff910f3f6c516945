// The table from DirectInput scan codes, as Data/KeyConfig.dat stores them, to SDL's scan codes.
#include "platform/key_codes.h"

namespace {
// Looks keys up by scan code in one constant table that pairs each code with SDL's scan code and a
// name. Both public functions go through Find, which hands back a row of the table or null, and
// each turns null into its own fallback value, so callers get an answer for every int. Nothing
// here changes at run time, so the calls need no set-up and no order. A new key takes one new row
// in kKeys and no other change.
struct KeyCode {
    // Has to be unique in the table, since the search stops at the first match. The 0x80 bit
    // separates twin keys: Enter is 0x1C and Keypad Enter is 0x80 | 0x1C = 0x9C.
    int code;
    SDL_Scancode scancode;
    // A string literal, so the pointer stays valid for the whole run and can be given to callers.
    const char* name;
};

// The main block, the function keys, the number pad and the extended keys (0x80 | code).
constexpr KeyCode kKeys[] = {
    {0x01, SDL_SCANCODE_ESCAPE, "Escape"}, {0x02, SDL_SCANCODE_1, "1"}, {0x03, SDL_SCANCODE_2, "2"},
    {0x04, SDL_SCANCODE_3, "3"}, {0x05, SDL_SCANCODE_4, "4"}, {0x06, SDL_SCANCODE_5, "5"},
    {0x07, SDL_SCANCODE_6, "6"}, {0x08, SDL_SCANCODE_7, "7"}, {0x09, SDL_SCANCODE_8, "8"},
    {0x0A, SDL_SCANCODE_9, "9"}, {0x0B, SDL_SCANCODE_0, "0"}, {0x0C, SDL_SCANCODE_MINUS, "-"},
    {0x0D, SDL_SCANCODE_EQUALS, "="}, {0x0E, SDL_SCANCODE_BACKSPACE, "Backspace"},
    {0x0F, SDL_SCANCODE_TAB, "Tab"}, {0x10, SDL_SCANCODE_Q, "Q"}, {0x11, SDL_SCANCODE_W, "W"},
    {0x12, SDL_SCANCODE_E, "E"}, {0x13, SDL_SCANCODE_R, "R"}, {0x14, SDL_SCANCODE_T, "T"},
    {0x15, SDL_SCANCODE_Y, "Y"}, {0x16, SDL_SCANCODE_U, "U"}, {0x17, SDL_SCANCODE_I, "I"},
    {0x18, SDL_SCANCODE_O, "O"}, {0x19, SDL_SCANCODE_P, "P"}, {0x1A, SDL_SCANCODE_LEFTBRACKET, "["},
    {0x1B, SDL_SCANCODE_RIGHTBRACKET, "]"}, {0x1C, SDL_SCANCODE_RETURN, "Enter"},
    {0x1D, SDL_SCANCODE_LCTRL, "Left Ctrl"}, {0x1E, SDL_SCANCODE_A, "A"}, {0x1F, SDL_SCANCODE_S, "S"},
    {0x20, SDL_SCANCODE_D, "D"}, {0x21, SDL_SCANCODE_F, "F"}, {0x22, SDL_SCANCODE_G, "G"},
    {0x23, SDL_SCANCODE_H, "H"}, {0x24, SDL_SCANCODE_J, "J"}, {0x25, SDL_SCANCODE_K, "K"},
    {0x26, SDL_SCANCODE_L, "L"}, {0x27, SDL_SCANCODE_SEMICOLON, ";"}, {0x28, SDL_SCANCODE_APOSTROPHE, "'"},
    {0x29, SDL_SCANCODE_GRAVE, "`"}, {0x2A, SDL_SCANCODE_LSHIFT, "Left Shift"},
    {0x2B, SDL_SCANCODE_BACKSLASH, "\\"}, {0x2C, SDL_SCANCODE_Z, "Z"}, {0x2D, SDL_SCANCODE_X, "X"},
    {0x2E, SDL_SCANCODE_C, "C"}, {0x2F, SDL_SCANCODE_V, "V"}, {0x30, SDL_SCANCODE_B, "B"},
    {0x31, SDL_SCANCODE_N, "N"}, {0x32, SDL_SCANCODE_M, "M"}, {0x33, SDL_SCANCODE_COMMA, ","},
    {0x34, SDL_SCANCODE_PERIOD, "."}, {0x35, SDL_SCANCODE_SLASH, "/"},
    {0x36, SDL_SCANCODE_RSHIFT, "Right Shift"}, {0x37, SDL_SCANCODE_KP_MULTIPLY, "Keypad *"},
    {0x38, SDL_SCANCODE_LALT, "Left Alt"}, {0x39, SDL_SCANCODE_SPACE, "Space"},
    {0x3A, SDL_SCANCODE_CAPSLOCK, "Caps Lock"}, {0x3B, SDL_SCANCODE_F1, "F1"}, {0x3C, SDL_SCANCODE_F2, "F2"},
    {0x3D, SDL_SCANCODE_F3, "F3"}, {0x3E, SDL_SCANCODE_F4, "F4"}, {0x3F, SDL_SCANCODE_F5, "F5"},
    {0x40, SDL_SCANCODE_F6, "F6"}, {0x41, SDL_SCANCODE_F7, "F7"}, {0x42, SDL_SCANCODE_F8, "F8"},
    {0x43, SDL_SCANCODE_F9, "F9"}, {0x44, SDL_SCANCODE_F10, "F10"},
    {0x45, SDL_SCANCODE_NUMLOCKCLEAR, "Num Lock"}, {0x46, SDL_SCANCODE_SCROLLLOCK, "Scroll Lock"},
    {0x47, SDL_SCANCODE_KP_7, "Keypad 7"}, {0x48, SDL_SCANCODE_KP_8, "Keypad 8"},
    {0x49, SDL_SCANCODE_KP_9, "Keypad 9"}, {0x4A, SDL_SCANCODE_KP_MINUS, "Keypad -"},
    {0x4B, SDL_SCANCODE_KP_4, "Keypad 4"}, {0x4C, SDL_SCANCODE_KP_5, "Keypad 5"},
    {0x4D, SDL_SCANCODE_KP_6, "Keypad 6"}, {0x4E, SDL_SCANCODE_KP_PLUS, "Keypad +"},
    {0x4F, SDL_SCANCODE_KP_1, "Keypad 1"}, {0x50, SDL_SCANCODE_KP_2, "Keypad 2"},
    {0x51, SDL_SCANCODE_KP_3, "Keypad 3"}, {0x52, SDL_SCANCODE_KP_0, "Keypad 0"},
    {0x53, SDL_SCANCODE_KP_PERIOD, "Keypad ."}, {0x57, SDL_SCANCODE_F11, "F11"},
    {0x58, SDL_SCANCODE_F12, "F12"}, {0x9C, SDL_SCANCODE_KP_ENTER, "Keypad Enter"},
    {0x9D, SDL_SCANCODE_RCTRL, "Right Ctrl"}, {0xB5, SDL_SCANCODE_KP_DIVIDE, "Keypad /"},
    {0xB8, SDL_SCANCODE_RALT, "Right Alt"}, {0xC7, SDL_SCANCODE_HOME, "Home"},
    {0xC8, SDL_SCANCODE_UP, "Up"}, {0xC9, SDL_SCANCODE_PAGEUP, "Page Up"},
    {0xCB, SDL_SCANCODE_LEFT, "Left"}, {0xCD, SDL_SCANCODE_RIGHT, "Right"},
    {0xCF, SDL_SCANCODE_END, "End"}, {0xD0, SDL_SCANCODE_DOWN, "Down"},
    {0xD1, SDL_SCANCODE_PAGEDOWN, "Page Down"}, {0xD2, SDL_SCANCODE_INSERT, "Insert"},
    {0xD3, SDL_SCANCODE_DELETE, "Delete"},
};

// A linear search, because the codes have gaps (0x53 is followed by 0x57, 0x58 by 0x9C) and so
// cannot serve as indexes into the table.
const KeyCode* Find(int code) {
    // The loop variable must stay a reference: the address returned has to be that of the table's
    // row, not of a copy that ends with the loop.
    for (const KeyCode& key : kKeys)
        if (key.code == code) return &key;
    return nullptr;
}
}  // namespace

// Code 0xC8 gives SDL_SCANCODE_UP, while 0x48, the same code without the 0x80 bit, gives
// SDL_SCANCODE_KP_8.
SDL_Scancode ScancodeOfKeyCode(int code) {
    const KeyCode* key = Find(code);
    return key != nullptr ? key->scancode : SDL_SCANCODE_UNKNOWN;
}

const char* NameOfKeyCode(int code) {
    const KeyCode* key = Find(code);
    // The result is never null, so it can go straight into text; the caller must not free it.
    return key != nullptr ? key->name : "";
}
