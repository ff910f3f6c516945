// The key configuration in Data/KeyConfig.dat: a count, then that many key codes.
#include "save/key_config.h"
#include <cstdio>
#include <string>
#include <vector>
#include "platform/hosts/player_settings.h"
#include "platform/system/file_open.h"
#include "save/data_file.h"
#include "save/data_lock.h"

namespace {
// Keeps the play keys in a small binary file: a 32-bit count, then one 32-bit code per key, lowest
// byte first. Loading and binding both take the data folder's lock, read the file and fall back to
// the default keys when it cannot be read. Without the lock, loading still gives usable keys but
// writes nothing, and binding gives up. The read and write functions take no lock themselves, so a
// caller that changes the file must hold it across both.
const auto& kDefaultKeys = kDefaultPlayKeys;

std::string DataPath(const char* name) { return std::string("Data/") + name; }

std::int32_t FromLittleEndian(const std::uint8_t* b) {
    // Each byte is widened to unsigned before its shift, since a byte of 0x80 or more shifted by
    // 24 would not fit a signed int. Bytes 07 01 00 00 give 7 + 256 = 263.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                     static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

void AppendLittleEndian(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
}  // namespace

void LoadKeyConfig(KeyConfig& keys) {
    // Under the lock, so that the defaults never go over a key another game has just bound.
    const DataLock lock = HoldDataFolder(kReadWaitMillis);
    // A damaged file counts the same as a missing one, so under the lock the defaults replace it
    // on disk too.
    if (ReadKeyConfigFile(keys, "KeyConfig.dat") == -1) {
        ResetKeyList(keys);
        for (std::int32_t key : kDefaultKeys) AddKey(keys, key);
        if (lock == DataLock::Held) WriteKeyConfigFile(keys, "KeyConfig.dat");
        else SayNotSaved(lock, "the default key file");
    }
    // Released only if it was taken; a read that went on without the lock has nothing to let go.
    if (lock == DataLock::Held) ReleaseDataFolder();
}

int ReadKeyConfigFile(KeyConfig& keys, const char* name) {
    std::FILE* file = OpenRegularFile(DataPath(name).c_str());
    if (file == nullptr) return -1;
    std::uint8_t word[4];
    bool ok = std::fread(word, 4, 1, file) == 1;
    std::vector<std::int32_t> codes;
    if (ok) {
        const std::int32_t count = FromLittleEndian(word);
        // A negative or too large count, or one the rest of the file cannot hold, reads like a short
        // file; the size is checked before anything is allocated or read.
        long remaining = -1;
        const long here = std::ftell(file);
        // The size is found by seeking to the end, so the position must go back to just after the
        // count, or the codes would be read from the end. If a step fails, remaining stays -1 and
        // the file is refused.
        if (here >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
            const long end = std::ftell(file);
            if (end >= here && std::fseek(file, here, SEEK_SET) == 0) remaining = end - here;
        }
        // Seven codes need 28 bytes after the count, so a 32-byte file just passes. Extra bytes at
        // the end are ignored, and a count of 0 is accepted and gives an empty list.
        ok = count >= 0 && count <= kMostKeyCodes && remaining >= 0 && static_cast<long long>(count) * 4 <= remaining;
        if (ok) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 4);
            ok = std::fread(bytes.data(), 4, static_cast<std::size_t>(count), file) == static_cast<std::size_t>(count);
            for (std::size_t i = 0; ok && i < static_cast<std::size_t>(count); ++i)
                codes.push_back(FromLittleEndian(&bytes[i * 4]));
        }
    }
    std::fclose(file);
    if (!ok) return -1;
    // The caller's list is touched only here, after every check and read has succeeded, which is
    // what leaves it unchanged on -1.
    keys.keyList = std::move(codes);
    return 0;
}

int WriteKeyConfigFile(const KeyConfig& keys, const char* name) {
    std::vector<std::uint8_t> bytes;
    AppendLittleEndian(bytes, static_cast<std::int32_t>(keys.keyList.size()));
    for (std::int32_t code : keys.keyList) AppendLittleEndian(bytes, code);
    return ReplaceFile(DataPath(name).c_str(), bytes.data(), bytes.size()) ? 0 : -1;
}

int BindKeyConfig(int position, std::int32_t code) {
    constexpr int kDefaultCount = static_cast<int>(sizeof kDefaultKeys / sizeof kDefaultKeys[0]);
    if (position < 0 || position >= kDefaultCount) return -1;
    // Read, changed and written under the lock: another game's binding is kept, never undone.
    const DataLock lock = HoldDataFolder(kWriteWaitMillis);
    if (lock != DataLock::Held) {
        SayNotSaved(lock, "the key binding");
        return -1;
    }
    KeyConfig keys;
    if (ReadKeyConfigFile(keys, "KeyConfig.dat") == -1) {
        ResetKeyList(keys);
        for (std::int32_t key : kDefaultKeys) AddKey(keys, key);
    }
    // Fills only as far as the position asked for: with 3 codes in the file and position 5,
    // defaults 3, 4 and 5 are added and the last is then overwritten. The range check above keeps
    // the index inside the default table.
    for (auto i = keys.keyList.size(); i <= static_cast<std::size_t>(position); ++i) AddKey(keys, kDefaultKeys[i]);
    keys.keyList[static_cast<std::size_t>(position)] = code;
    const int result = WriteKeyConfigFile(keys, "KeyConfig.dat");
    // Let go only after the write, so that no other game holding the lock can save between this
    // read and its replacement.
    ReleaseDataFolder();
    return result;
}

void ResetKeyList(KeyConfig& keys) { keys.keyList.clear(); }

void AddKey(KeyConfig& keys, std::int32_t code) { keys.keyList.push_back(code); }
