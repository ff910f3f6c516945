// The table from DirectInput scan codes, as Data/KeyConfig.dat stores them, to SDL's scan codes,
// the keys' names and the browser's key names.
#include "platform/hosts/key_codes.h"
#include <cctype>
#include <iterator>
#include <string>

namespace {
// Serves as the single table behind every question asked about a configured key. Find walks kKeys
// from the front for a code, and the three lookups by code pick one column of the entry it
// returns, each with its own answer for an unknown code. KeyCodeOfName goes the other way, from
// text to code, and KeyCodeAt steps through the table by position. The table is constant and
// nothing is cached, so the calls can come in any order, and the strings handed out stay valid for
// the whole run.
struct KeyCode {
    // Unique within the table and never 0, since 0 is the answer for "no key" in KeyCodeOfName and
    // KeyCodeAt. Extended keys have the 0x80 bit set: Enter is 0x1C, Keypad Enter 0x9C.
    int code;
    SDL_Scancode scancode;
    // Shown to the player and also matched by KeyCodeOfName, so two names must not become equal
    // once case and spaces are dropped; the earlier entry would hide the later one.
    const char* name;
    const char* pageCode;  // the browser's name of the key (KeyboardEvent.code)
};

// The main block, the function keys, the number pad and the extended keys (0x80 | code).
constexpr KeyCode kKeys[] = {
    {0x01, SDL_SCANCODE_ESCAPE, "Escape", "Escape"}, {0x02, SDL_SCANCODE_1, "1", "Digit1"},
    {0x03, SDL_SCANCODE_2, "2", "Digit2"}, {0x04, SDL_SCANCODE_3, "3", "Digit3"},
    {0x05, SDL_SCANCODE_4, "4", "Digit4"}, {0x06, SDL_SCANCODE_5, "5", "Digit5"},
    {0x07, SDL_SCANCODE_6, "6", "Digit6"}, {0x08, SDL_SCANCODE_7, "7", "Digit7"},
    {0x09, SDL_SCANCODE_8, "8", "Digit8"}, {0x0A, SDL_SCANCODE_9, "9", "Digit9"},
    {0x0B, SDL_SCANCODE_0, "0", "Digit0"}, {0x0C, SDL_SCANCODE_MINUS, "-", "Minus"},
    {0x0D, SDL_SCANCODE_EQUALS, "=", "Equal"}, {0x0E, SDL_SCANCODE_BACKSPACE, "Backspace", "Backspace"},
    {0x0F, SDL_SCANCODE_TAB, "Tab", "Tab"}, {0x10, SDL_SCANCODE_Q, "Q", "KeyQ"}, {0x11, SDL_SCANCODE_W, "W", "KeyW"},
    {0x12, SDL_SCANCODE_E, "E", "KeyE"}, {0x13, SDL_SCANCODE_R, "R", "KeyR"}, {0x14, SDL_SCANCODE_T, "T", "KeyT"},
    {0x15, SDL_SCANCODE_Y, "Y", "KeyY"}, {0x16, SDL_SCANCODE_U, "U", "KeyU"}, {0x17, SDL_SCANCODE_I, "I", "KeyI"},
    {0x18, SDL_SCANCODE_O, "O", "KeyO"}, {0x19, SDL_SCANCODE_P, "P", "KeyP"},
    {0x1A, SDL_SCANCODE_LEFTBRACKET, "[", "BracketLeft"}, {0x1B, SDL_SCANCODE_RIGHTBRACKET, "]", "BracketRight"},
    {0x1C, SDL_SCANCODE_RETURN, "Enter", "Enter"}, {0x1D, SDL_SCANCODE_LCTRL, "Left Ctrl", "ControlLeft"},
    {0x1E, SDL_SCANCODE_A, "A", "KeyA"}, {0x1F, SDL_SCANCODE_S, "S", "KeyS"}, {0x20, SDL_SCANCODE_D, "D", "KeyD"},
    {0x21, SDL_SCANCODE_F, "F", "KeyF"}, {0x22, SDL_SCANCODE_G, "G", "KeyG"}, {0x23, SDL_SCANCODE_H, "H", "KeyH"},
    {0x24, SDL_SCANCODE_J, "J", "KeyJ"}, {0x25, SDL_SCANCODE_K, "K", "KeyK"}, {0x26, SDL_SCANCODE_L, "L", "KeyL"},
    {0x27, SDL_SCANCODE_SEMICOLON, ";", "Semicolon"}, {0x28, SDL_SCANCODE_APOSTROPHE, "'", "Quote"},
    {0x29, SDL_SCANCODE_GRAVE, "`", "Backquote"}, {0x2A, SDL_SCANCODE_LSHIFT, "Left Shift", "ShiftLeft"},
    {0x2B, SDL_SCANCODE_BACKSLASH, "\\", "Backslash"}, {0x2C, SDL_SCANCODE_Z, "Z", "KeyZ"},
    {0x2D, SDL_SCANCODE_X, "X", "KeyX"}, {0x2E, SDL_SCANCODE_C, "C", "KeyC"}, {0x2F, SDL_SCANCODE_V, "V", "KeyV"},
    {0x30, SDL_SCANCODE_B, "B", "KeyB"}, {0x31, SDL_SCANCODE_N, "N", "KeyN"}, {0x32, SDL_SCANCODE_M, "M", "KeyM"},
    {0x33, SDL_SCANCODE_COMMA, ",", "Comma"}, {0x34, SDL_SCANCODE_PERIOD, ".", "Period"},
    {0x35, SDL_SCANCODE_SLASH, "/", "Slash"}, {0x36, SDL_SCANCODE_RSHIFT, "Right Shift", "ShiftRight"},
    {0x37, SDL_SCANCODE_KP_MULTIPLY, "Keypad *", "NumpadMultiply"}, {0x38, SDL_SCANCODE_LALT, "Left Alt", "AltLeft"},
    {0x39, SDL_SCANCODE_SPACE, "Space", "Space"}, {0x3A, SDL_SCANCODE_CAPSLOCK, "Caps Lock", "CapsLock"},
    {0x3B, SDL_SCANCODE_F1, "F1", "F1"}, {0x3C, SDL_SCANCODE_F2, "F2", "F2"}, {0x3D, SDL_SCANCODE_F3, "F3", "F3"},
    {0x3E, SDL_SCANCODE_F4, "F4", "F4"}, {0x3F, SDL_SCANCODE_F5, "F5", "F5"}, {0x40, SDL_SCANCODE_F6, "F6", "F6"},
    {0x41, SDL_SCANCODE_F7, "F7", "F7"}, {0x42, SDL_SCANCODE_F8, "F8", "F8"}, {0x43, SDL_SCANCODE_F9, "F9", "F9"},
    {0x44, SDL_SCANCODE_F10, "F10", "F10"}, {0x45, SDL_SCANCODE_NUMLOCKCLEAR, "Num Lock", "NumLock"},
    {0x46, SDL_SCANCODE_SCROLLLOCK, "Scroll Lock", "ScrollLock"}, {0x47, SDL_SCANCODE_KP_7, "Keypad 7", "Numpad7"},
    {0x48, SDL_SCANCODE_KP_8, "Keypad 8", "Numpad8"}, {0x49, SDL_SCANCODE_KP_9, "Keypad 9", "Numpad9"},
    {0x4A, SDL_SCANCODE_KP_MINUS, "Keypad -", "NumpadSubtract"}, {0x4B, SDL_SCANCODE_KP_4, "Keypad 4", "Numpad4"},
    {0x4C, SDL_SCANCODE_KP_5, "Keypad 5", "Numpad5"}, {0x4D, SDL_SCANCODE_KP_6, "Keypad 6", "Numpad6"},
    {0x4E, SDL_SCANCODE_KP_PLUS, "Keypad +", "NumpadAdd"}, {0x4F, SDL_SCANCODE_KP_1, "Keypad 1", "Numpad1"},
    {0x50, SDL_SCANCODE_KP_2, "Keypad 2", "Numpad2"}, {0x51, SDL_SCANCODE_KP_3, "Keypad 3", "Numpad3"},
    {0x52, SDL_SCANCODE_KP_0, "Keypad 0", "Numpad0"}, {0x53, SDL_SCANCODE_KP_PERIOD, "Keypad .", "NumpadDecimal"},
    {0x57, SDL_SCANCODE_F11, "F11", "F11"}, {0x58, SDL_SCANCODE_F12, "F12", "F12"},
    {0x9C, SDL_SCANCODE_KP_ENTER, "Keypad Enter", "NumpadEnter"},
    {0x9D, SDL_SCANCODE_RCTRL, "Right Ctrl", "ControlRight"},
    {0xB5, SDL_SCANCODE_KP_DIVIDE, "Keypad /", "NumpadDivide"}, {0xB8, SDL_SCANCODE_RALT, "Right Alt", "AltRight"},
    {0xC7, SDL_SCANCODE_HOME, "Home", "Home"}, {0xC8, SDL_SCANCODE_UP, "Up", "ArrowUp"},
    {0xC9, SDL_SCANCODE_PAGEUP, "Page Up", "PageUp"}, {0xCB, SDL_SCANCODE_LEFT, "Left", "ArrowLeft"},
    {0xCD, SDL_SCANCODE_RIGHT, "Right", "ArrowRight"}, {0xCF, SDL_SCANCODE_END, "End", "End"},
    {0xD0, SDL_SCANCODE_DOWN, "Down", "ArrowDown"}, {0xD1, SDL_SCANCODE_PAGEDOWN, "Page Down", "PageDown"},
    {0xD2, SDL_SCANCODE_INSERT, "Insert", "Insert"}, {0xD3, SDL_SCANCODE_DELETE, "Delete", "Delete"},
};

// A plain walk rather than an index by code, because the codes have gaps: after 0x53 comes 0x57,
// and after 0x58 comes 0x9C.
const KeyCode* Find(int code) {
    for (const KeyCode& key : kKeys)
        if (key.code == code) return &key;
    // Code 0, the mark of an unbound key, has no entry and so ends here too; each caller has to
    // test for null.
    return nullptr;
}
}  // namespace

SDL_Scancode ScancodeOfKeyCode(int code) {
    const KeyCode* key = Find(code);
    // SDL_SCANCODE_UNKNOWN doubles as the test for a valid code: kit::SetPlayKeys stores 0 for a
    // code that gets this answer.
    return key != nullptr ? key->scancode : SDL_SCANCODE_UNKNOWN;
}

const char* NameOfKeyCode(int code) {
    const KeyCode* key = Find(code);
    // An empty string instead of null, so a caller can print or compare the result without a test.
    return key != nullptr ? key->name : "";
}

const char* PageCodeOfKeyCode(int code) {
    const KeyCode* key = Find(code);
    // These spellings have to match the browser's exactly, case included, unlike the names in
    // KeyCodeOfName.
    return key != nullptr ? key->pageCode : "";
}

int KeyCodeAt(int index) {
    // The index is a position, not a code: 0 gives 0x01, and 83 gives 0x57 because 0x54 to 0x56
    // are left out. A negative index gives 0 as well, so a loop can count up from 0 until it meets
    // the first 0.
    return index >= 0 && index < static_cast<int>(std::size(kKeys)) ? kKeys[index].code : 0;
}

// Letters' case and spaces do not count: "left shift", "LeftShift" and "Left Shift" are one key.
int KeyCodeOfName(const std::string& name) {
    // Both sides of the comparison go through this, so the table can keep its readable spelling:
    // "Page Up" and "PAGEUP" both become "pageup".
    const auto squeeze = [](const std::string& text) {
        std::string out;
        // Only the space character is dropped; a tab or a hyphen still counts. The cast to
        // unsigned char is needed because tolower is undefined for negative values, which a char
        // outside ASCII can have.
        for (const char c : text)
            if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    // Squeezed once, ahead of the loop. A name of nothing but spaces becomes empty and matches no
    // key, so the space bar is found only by the word "Space".
    const std::string wanted = squeeze(name);
    for (const KeyCode& key : kKeys)
        if (!wanted.empty() && squeeze(key.name) == wanted) return key.code;
    return 0;
}
