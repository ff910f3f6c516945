// Checking a best run file: does replaying it reach the distance its header claims?
#pragma once
#include <cstdint>
#include <string>

// The header's claim, read from its comment lines.
struct RunClaim {
    bool hasDistance = false;
    std::uint32_t distance = 0;  // hundredths
    int distanceLine = 0;
    bool hasPasses = false;
    long long passes = 0;
    int passesLine = 0;
    int errorLine = 0;           // a header line that cannot be read, 0 when all are fine
    std::string error;
};
RunClaim ParseRunClaim(const std::string& text);

struct VerifyResult {
    int status = 2;              // 0 verified, 1 the replay differs, 2 the file is unusable
    std::string message;         // the one line to print
};
// Plays the file headless in a scratch Data/ folder (the player's files are never touched); the
// pictures and sounds come from gameFiles (an absolute folder holding image/ and sound/), or from
// the working directory when it is "", as for any replay.
VerifyResult VerifyBestRun(const std::string& path, const std::string& text, const std::string& gameFiles = "");
