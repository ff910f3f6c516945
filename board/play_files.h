// The browser build of the game, served from its folder at /play/.
#pragma once
#include <string>
#include "board/http_message.h"

// Answers GET /play/REST from `folder`: `rest` is the path after "/play/" as sent. Only plain
// files under the folder, by names of ordinary characters; a precompressed NAME.gz is sent where
// the client takes gzip. Every answer carries `boardHeader` (the game's page looks for it).
void ServePlayFile(const std::string& folder, const std::string& rest, const HttpRequest& request,
                   const std::string& boardVersion, HttpReply& reply);
