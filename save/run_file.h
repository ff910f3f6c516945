// The best run file (Data/BestRun.txt): a header of comment lines over a replay script. The game
// writes it; the replay tool, the board and the page read it, all through these calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The rules a run is played under: the game's rules, its random generator, where a game starts and
// anything else that decides what a replay of the same inputs reaches. Raise it with any change that
// makes a replay of the same inputs play otherwise, and only then: a new program version alone keeps
// every run valid. tests/test_reference_traces.cpp holds the reference traces to it.
inline constexpr int kRulesVersion = 1;
// CRC-32 of the reference traces (tests/replays/*.trace.gz uncompressed, in name order) as this rules
// version plays them. A change to them without a new kRulesVersion fails the test.
inline constexpr std::uint32_t kRulesReferenceTraces = 0x53834c53U;
// The first release: no program version before it wrote runs a board takes.
inline constexpr const char* kFirstVersion = "1.0.0";
// Program versions that wrote runs before runs named their rules; those runs are rules version 1.
inline constexpr const char* kVersionsWithoutRulesLine[] = {"1.0.0"};

// The header's claim and origin, read from its comment lines.
struct RunClaim {
    bool hasDistance = false;
    std::uint32_t distance = 0;  // hundredths
    int distanceLine = 0;
    bool hasPasses = false;
    long long passes = 0;
    int passesLine = 0;
    std::string version;         // the program version that wrote it, "" when none
    int rules = 0;               // its rules line, 0 when it has none
    int errorLine = 0;           // a header line that cannot be read, 0 when all are fine
    std::string error;
};
RunClaim ParseRunClaim(const std::string& text);
// The rules version the run was played under: its rules line, or 1 for a program version that wrote
// no rules line; 0 when neither tells, and for a program version that is no release (before the first,
// or not numbers and dots).
int RunRules(const RunClaim& claim);

// One line of the run's inputs: the same input for `count` passes.
struct RunStep {
    long count = 0;
    int x = 0, y = 0;
    int buttons = 0;  // 1 left, 2 right, 4 middle
};

// Where the game began, its inputs and what it reached.
struct RunFileContent {
    long long randomDraws = 0;  // the generator's outputs drawn before the game's title began
    int heldButtons = 0;        // buttons down in the pass before it
    const std::vector<RunStep>* steps = nullptr;
    long passes = 0;
    std::uint32_t distance = 0;
    std::string version;
    std::string date;
};
std::string FormatRunFile(const RunFileContent& run);

// "4216.85" for a distance in hundredths.
std::string FormatMetres(std::uint32_t distance);
// "4216.85 m": whole metres and exactly two digits of hundredths; false for anything else.
bool ParseMetres(const std::string& text, std::uint32_t& out);
