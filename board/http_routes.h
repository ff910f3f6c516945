// Which handler answers which request: a method and a path pattern per route, tried in order.
#pragma once
#include <exception>
#include <functional>
#include <regex>
#include <string>
#include <vector>
#include "board/http_message.h"

using HttpHandler = std::function<void(const HttpRequest&, HttpReply&)>;
// Answers on the network thread when it can do so without waiting (a kept copy); false hands the
// request to the route's handler on the handler pool.
using HttpQuickHandler = std::function<bool(const HttpRequest&, HttpReply&)>;

struct HttpRoute {
    std::string method;     // GET routes answer HEAD too
    std::string label;      // the path or pattern as written: what logs and metrics name the route by
    std::string exactPath;  // a plain path compared as it is, or
    std::regex pattern;     // a pattern matched against the whole path; its groups become `matches`
    HttpHandler handler;
    HttpQuickHandler quick;  // may be empty
};

// One request answered, as the log and the metrics see it: never a body, a key or a raw path.
struct HttpExchange {
    std::string method;
    std::string route;      // the route's label; "-" when none answered
    int status = 0;
    double milliseconds = 0;  // from the whole request read to its answer made
    std::size_t bytes = 0;    // the answer's body
    std::string address;      // the client's, as HttpRequest::address
};

struct HttpRoutes {
    std::vector<HttpRoute> routes;
    // What a handler's exception becomes (a store away, a fault of ours); a 500 when unset.
    std::function<void(std::exception_ptr, HttpReply&)> onFailure;
    // Called once for every answer, from any thread; may be unset.
    std::function<void(const HttpExchange&)> onAnswered;
};

// `path` is plain unless it holds a '(' (a pattern).
void AddRoute(HttpRoutes& routes, std::string method, const std::string& path, HttpHandler handler,
              HttpQuickHandler quick = {});

// The answer of the first route that matches; 404 when no path matches, 405 when only the method
// does not.
HttpReply Answer(const HttpRoutes& routes, HttpRequest& request);

// The quick handler's answer, when the matching route has one and it answers.
bool AnswerAtOnce(const HttpRoutes& routes, HttpRequest& request, HttpReply& reply);

// A JSON error answer: {"error": "..."}.
void SendJsonError(HttpReply& reply, int status, const std::string& error);
