// The key configuration's codes by name, for the command line and the help (no SDL here).
#pragma once
#include <string>

// The key's name ("Left Shift", "Z", "Up"), for help texts; "" for an unknown code.
const char* NameOfKeyCode(int code);
// The code of the key with this name, letter case and spaces aside; 0 when no key has it.
int KeyCodeOfName(const std::string& name);
// The table's codes in order, for listing every key: 0 past the last.
int KeyCodeAt(int index);
