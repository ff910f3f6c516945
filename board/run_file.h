// A submitted run file, read on arrival: is it a best run at all, what it claims, what game it is.
#pragma once
#include <cstdint>
#include <string>
#include "board/board_limits.h"

struct RunFileCheck {
    bool ok = false;
    std::string error;          // why it is not a best run file the board takes
    std::string version;        // the game version that wrote it
    std::uint32_t claimedCm = 0;
    long long passes = 0;
    std::string inputsHash;     // the same game played again hashes the same, whatever its header
};

RunFileCheck CheckRunFile(const std::string& body, const BoardLimits& limits);

// SHA-256 as 64 lowercase hex digits.
std::string Sha256Hex(const std::string& data);
