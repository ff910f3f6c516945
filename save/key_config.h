// The key configuration file Data/KeyConfig.dat: a count and that many key codes.
#pragma once
#include <cstdint>
#include <vector>

// The key configuration, handed to the kit as the play keys.
struct KeyConfig {
    std::vector<std::int32_t> keyList;
};

// The most codes a key file may announce: far more than a keyboard has keys. A larger count
// reads like a short file, so a damaged count never makes the start read gigabytes.
inline constexpr std::int32_t kMostKeyCodes = 4096;

// Fills the key list from the file, or with the seven defaults (and writes them) when the
// file cannot be read in full.
void LoadKeyConfig(KeyConfig& keys);
// 0 when the key list was replaced by the file's codes; -1 (list unchanged) when the file
// cannot be opened or holds fewer bytes than it announces.
int ReadKeyConfigFile(KeyConfig& keys, const char* name);
// 0 when the count and every code were written, -1 otherwise.
int WriteKeyConfigFile(const KeyConfig& keys, const char* name);
// Puts `code` at `position` (0..6) of Data/KeyConfig.dat and keeps the file's other codes: a
// file that cannot be read in full starts from the seven defaults, a shorter one is filled up
// with them. 0 when the file was replaced, -1 (file untouched) otherwise.
int BindKeyConfig(int position, std::int32_t code);
void ResetKeyList(KeyConfig& keys);
void AddKey(KeyConfig& keys, std::int32_t code);
