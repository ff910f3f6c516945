// Checking names code point by code point, and making and hashing keys.
#include "board/player_names.h"
#include <sys/random.h>
#include <cstdint>
#include <stdexcept>
#include "board/run_file.h"

namespace {
// Names are walked one code point at a time and judged by what is found, while keys come from the
// kernel's random source and leave as text or as a hash. CheckPlayerName decodes with
// NextCodePoint, asks Invisible about each point and Blank about the two ends, and returns an
// empty string when nothing is wrong. The functions share no state, and FoldPlayerName does not
// check its input.
constexpr int kMostNameCharacters = 24;

// Characters that show nothing or change how the text around them shows.
bool Invisible(std::uint32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0xad || c == 0x34f || c == 0x61c || c == 0x115f ||
           c == 0x1160 || c == 0x17b4 || c == 0x17b5 || (c >= 0x180b && c <= 0x180f) ||
           (c >= 0x200b && c <= 0x200f) || (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f) ||
           c == 0x3164 || (c >= 0xfe00 && c <= 0xfe0f) || c == 0xfeff || c == 0xffa0 ||
           (c >= 0xfff0 && c <= 0xfffb) || (c >= 0xe000 && c <= 0xf8ff) || (c >= 0x1bca0 && c <= 0x1bca3) ||
           (c >= 0x1d173 && c <= 0x1d17a) || (c >= 0xe0000 && c <= 0xe0fff) || c >= 0xf0000;
}

bool Blank(std::uint32_t c) { return c == ' ' || c == 0xa0 || (c >= 0x2000 && c <= 0x200a) || c == 0x3000; }

// The next code point of valid, shortest-form UTF-8, or false.
bool NextCodePoint(const std::string& text, std::size_t& at, std::uint32_t& out) {
    // Plain char may be signed, and a negative value would miss the lead byte ranges below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int extra = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        out = lead;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        out = lead & 0x1fu, extra = 1, least = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        out = lead & 0x0fu, extra = 2, least = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        out = lead & 0x07u, extra = 3, least = 0x10000;
    } else {
        return false;
    }
    // The last byte needed is at + extra. With size 3, at 1 and extra 2 that is index 3, so the
    // text is cut short.
    if (at + static_cast<std::size_t>(extra) >= text.size()) return false;
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xc0) != 0x80) return false;
        // Each following byte adds six low bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        out = (out << 6) | (next & 0x3fu);
    }
    // E0 80 AF decodes to 0x2F, below the 0x800 that three bytes must reach, so the longer
    // spelling is refused. Surrogates are refused too.
    if (out < least || out > 0x10ffff || (out >= 0xd800 && out <= 0xdfff)) return false;
    at += static_cast<std::size_t>(extra) + 1;
    return true;
}
}  // namespace

std::string CheckPlayerName(const std::string& name) {
    if (name.empty()) return "the name is empty";
    // A code point takes at most 4 bytes, so more than 96 bytes can't be 24 characters. This
    // bounds the loop before any decoding.
    if (name.size() > 4 * kMostNameCharacters) return "the name is longer than 24 characters";
    int count = 0;
    std::uint32_t first = 0, last = 0;
    for (std::size_t at = 0; at < name.size();) {
        std::uint32_t c = 0;
        if (!NextCodePoint(name, at, c)) return "the name is not valid UTF-8";
        if (Invisible(c)) return "the name holds a control or invisible character";
        if (count == 0) first = c;
        last = c;
        ++count;
    }
    // Still needed after the byte check: 30 ASCII letters are only 30 bytes.
    if (count > kMostNameCharacters) return "the name is longer than 24 characters";
    if (Blank(first) || Blank(last)) return "the name begins or ends with a space";
    return "";
}

std::string FoldPlayerName(const std::string& name) {
    std::string folded = name;
    // Bytes of multi-byte characters are all above 0x7F, so this never alters one.
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

std::string NewPlayerKey() {
    unsigned char bytes[32];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may hand over fewer bytes than asked for, so the loop goes on from where it
        // stopped.
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) throw std::runtime_error("no random bytes from the system");
        got += static_cast<std::size_t>(n);
    }
    static const char* const kHex = "0123456789abcdef";
    std::string key;
    for (unsigned char b : bytes) {
        key += kHex[b >> 4];
        key += kHex[b & 15];
    }
    return key;
}

// The prefix is part of the hash: change it and no key matches a hash stored earlier.
std::string HashPlayerKey(const std::string& key) { return Sha256Hex("stonestomp-board-key:" + key); }
