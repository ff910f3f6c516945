// Player names (claimed by their first run) and the secret keys that hold them.
#pragma once
#include <string>

// Empty when the name is fine, otherwise why not: 1 to 24 characters of valid UTF-8, none of
// them a control or invisible character, not blank at either end.
std::string CheckPlayerName(const std::string& name);
// The name as compared: ASCII letters folded to lower case (other letters compare as written).
std::string FoldPlayerName(const std::string& name);
// A fresh secret key: 32 random bytes from the system, as 64 hex digits.
std::string NewPlayerKey();
// What the board stores for a key.
std::string HashPlayerKey(const std::string& key);
