// The board's HTTP/1.1 server. Connections are waited on by a few threads without holding one
// each, every request has deadlines for its whole header and body, and handlers run on a pool.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>
#include "board/http_routes.h"

struct HttpServerLimits {
    int headerSeconds = 10;            // the request line and headers, in all
    int bodySeconds = 30;              // the largest body allowed, at the slowest pace accepted
    std::size_t mostBodyBytes = 640 * 1024;
    std::size_t mostHeaderBytes = 16 * 1024;
    int writeSeconds = 10;             // an answer, however slowly the client reads
    int keepAliveRequests = 100;
    int connectionsPerAddress = 64;
    int mostConnections = 16384;       // and never more than the open-file limit allows
    int listenBacklog = 4096;
    int handlerThreads = 16;           // handlers may wait on the store
    int mostWaitingRequests = 2048;    // read but not yet answered; past it, 503 at once
    int networkThreads = 2;
    std::vector<std::string> trustedProxies;  // canonical addresses whose X-Forwarded-For is believed
};

struct HttpServer;
using HttpServerPtr = std::unique_ptr<HttpServer, void (*)(HttpServer*)>;

// Listens on host:port (0 for any free port). Null with `error` set when it cannot.
HttpServerPtr ListenHttp(const std::string& host, int port, const HttpServerLimits& limits, HttpRoutes routes,
                         std::string& error);
int HttpPort(const HttpServer& server);
// The connections the open-file limit lets the server hold (after raising it as far as allowed).
int HttpMostConnections(const HttpServer& server);
// Serves until StopHttp; the calling thread is one of the network threads.
void ServeHttp(HttpServer& server);
// From any thread: stop accepting, drop the connections, let ServeHttp return.
void StopHttp(HttpServer& server);
