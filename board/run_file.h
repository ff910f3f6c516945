// A submitted run file, read on arrival: is it a best run at all, what it claims, what game it is.
#pragma once
#include <cstdint>
#include <string>
#include "board/board_limits.h"

struct RunFileCheck {
    bool ok = false;
    int status = 400;           // the answer when not ok: 422 for rules this board has no verifier for
    std::string error;          // why it is not a best run file the board takes
    std::string version;        // the game version that wrote it
    int rules = 0;              // the rules it was played under, 0 when neither its lines nor its version tell
    std::uint32_t claimedCm = 0;
    long long passes = 0;
    std::string inputsHash;     // the same game played again hashes the same, whatever its header
};

RunFileCheck CheckRunFile(const std::string& body, const BoardLimits& limits);
// The rules versions this board verifies, "1" or "1, 2".
std::string VerifiedRulesText();
bool VerifiesRules(int rules);

// SHA-256 as 64 lowercase hex digits.
std::string Sha256Hex(const std::string& data);
