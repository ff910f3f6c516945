// The board's command line: where the runs are kept, where it listens, how many verify.
#pragma once
#include <string>
#include <vector>
#include "board/board_limits.h"

struct BoardOptions {
    std::string db = "sqlite:board.sqlite";
    std::string host = "127.0.0.1";
    int port = 8080;
    int workers = 1;
    bool serve = true;              // answer HTTP
    bool verify = true;             // run the workers
    int leaseSeconds = 0;           // 0: the limits' own
    std::string gameDir = ".";      // the game folder (image/, sound/) the verifier plays in
    std::string replayTool;         // stonestomp-replay; empty: beside the board's executable
    std::string playDir;            // the web build served at /play/; empty: none
    std::string testFault;          // the fault tests' --test-fault for the verifier; empty: none
    std::string picturesDir;        // runs' kept pictures; empty: beside the store
    std::string siteUrl;            // the board's address in shared links; empty: the Host asked for
    std::string metricsHost;        // a listener of its own for /metrics and /healthz; empty: none
    int metricsPort = 0;
    std::vector<std::string> metricsAllow;   // addresses the main listener answers /metrics to
    std::vector<std::string> trustedProxies; // whose X-Forwarded-For names the client
    std::string backupFile;         // --backup: copy the SQLite store there and exit
    BoardLimits limits;
};

struct ParsedBoardOptions {
    bool ok = false;
    bool help = false;
    std::string error;
    BoardOptions options;
};

ParsedBoardOptions ParseBoardOptions(int argc, const char* const* argv);
const char* BoardUsage();
