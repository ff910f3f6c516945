// Finding the route for a request and turning a handler's failure into an answer.
#include "board/http_routes.h"
#include <nlohmann/json.hpp>

// Routes are kept in the order AddRoute appends them, and that order decides which one wins.
// FindRoute does the matching for both entry points: AnswerAtOnce tries a route's quick handler,
// and Answer runs the full handler and turns exceptions into replies. A request that AnswerAtOnce
// declines can go to Answer, which looks the route up again. Nothing here locks, so the list must
// be complete before requests are served.
void AddRoute(HttpRoutes& routes, std::string method, const std::string& path, HttpHandler handler,
              HttpQuickHandler quick) {
    HttpRoute route;
    route.method = std::move(method);
    route.label = path;
    if (path.find('(') == std::string::npos)
        route.exactPath = path;
    else
        route.pattern = std::regex(path, std::regex::ECMAScript | std::regex::optimize);
    route.handler = std::move(handler);
    route.quick = std::move(quick);
    routes.routes.push_back(std::move(route));
}

void SendJsonError(HttpReply& reply, int status, const std::string& error) {
    reply.status = status;
    reply.contentType = "application/json";
    // Bytes that are not valid UTF-8 are replaced; with the default setting dump would throw while
    // an error is being reported.
    reply.body = nlohmann::json{{"error", error}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {
// The route for a request, with its captures in `request.matches`; null with `status` 404 when no
// path matches, 405 when only the method does not.
const HttpRoute* FindRoute(const HttpRoutes& routes, HttpRequest& request, int& status) {
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    status = 404;
    request.route = "-";
    for (const HttpRoute& route : routes.routes) {
        std::smatch found;
        if (!route.exactPath.empty() ? route.exactPath != request.path
                                     : !std::regex_match(request.path, found, route.pattern))
            continue;
        // The path has matched, so 405 stays the result unless a later route also takes the
        // method.
        status = 405;
        request.route = route.label;
        if (route.method != method) continue;
        request.matches.clear();
        // Group 0 is the whole match and is skipped. A plain path leaves `found` empty, so it
        // yields no captures. Decoding comes after matching, so patterns see the path still
        // encoded.
        for (std::size_t i = 1; i < found.size(); ++i) request.matches.push_back(PercentDecode(found[i].str(), false));
        return &route;
    }
    return nullptr;
}
}  // namespace

bool AnswerAtOnce(const HttpRoutes& routes, HttpRequest& request, HttpReply& reply) {
    int status = 0;
    const HttpRoute* route = FindRoute(routes, request, status);
    if (route == nullptr || !route->quick) return false;
    try {
        return route->quick(request, reply);
    } catch (...) {
        // A failed quick attempt counts as no answer, and whatever it had written is dropped.
        reply = HttpReply{};
        return false;
    }
}

HttpReply Answer(const HttpRoutes& routes, HttpRequest& request) {
    HttpReply reply;
    int status = 0;
    const HttpRoute* route = FindRoute(routes, request, status);
    if (route == nullptr) {
        SendJsonError(reply, status, status == 405 ? "this path does not take " + request.method : "not found");
        return reply;
    }
    try {
        route->handler(request, reply);
    } catch (...) {
        // Headers or a body set before the throw must not leak into the error answer.
        reply = HttpReply{};
        if (routes.onFailure)
            routes.onFailure(std::current_exception(), reply);
        else
            SendJsonError(reply, 500, "the board failed to answer");
    }
    return reply;
}
