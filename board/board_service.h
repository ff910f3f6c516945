// The board's HTTP side: the JSON API and the page, over one store and one set of limits.
#pragma once
#include <string>
#include <vector>
#include "board/board_limits.h"
#include "board/rate_limit.h"
#include "board/records_list.h"
#include "board/http_routes.h"
#include "board/run_pictures.h"
#include "board/run_store.h"
#include "board/top_list.h"

class VerifyWorkers;


struct Board {
    RunStore& store;
    BoardLimits limits;
    std::string version;        // the game version the board verifies
    std::string playDir;        // the browser build for /play/, empty when none
    VerifyWorkers* workers = nullptr;
    RateLimit rate;
    TopListCopy top;
    RunPictures* pictures = nullptr;  // runs' kept pictures and stories; none drawn when null
    std::string siteUrl;              // the board's address for shared links; empty: from the Host header
    RecordsList records;
};

// What a submission came to, for the API and for the upload form alike.
struct SubmitReply {
    int status = 500;
    long long id = 0;
    std::string key;            // handed out once, when this run claimed its name
    std::string error;
};
SubmitReply SubmitRunFile(Board& board, const std::string& name, const std::string& authorization,
                          const std::string& body, const std::string& address);

// What a request about one player comes to: the status and the whole body, the answer of
// GET /api/players/NAME (JSON) or of the page /players/NAME (HTML). `name` is URL-decoded.
struct PlayerReply {
    int status = 500;
    std::string body;
};
PlayerReply PlayerJson(Board& board, const std::string& name);
// `site`: the board's address, for the page's shared-link tags.
PlayerReply PlayerPage(Board& board, const std::string& name, const std::string& site);

void AddApiRoutes(HttpRoutes& routes, Board& board);
void AddPageRoutes(HttpRoutes& routes, Board& board);
// "4216.85 m" from hundredths.
std::string MetresText(std::uint32_t distanceCm);
