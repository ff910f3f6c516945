// The verifier's answer line for one run (stonestomp-replay --verify-server), written by the
// verifier and read by the board.
#pragma once
#include <string>

// One answer line, as the board reads it.
struct VerifyAnswer {
    int exitStatus = -1;
    int signal = 0;
    long long cpuMicros = 0;
    bool wallClock = false;
    long maxRssKiB = 0;
    std::string message;
};
std::string FormatVerifyAnswer(const VerifyAnswer& answer);
bool ParseVerifyAnswer(const std::string& line, VerifyAnswer& answer);
