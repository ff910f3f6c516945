// Finding the route for a request and turning a handler's failure into an answer.
#include "board/http_routes.h"
#include <nlohmann/json.hpp>

void AddRoute(HttpRoutes& routes, std::string method, const std::string& path, HttpHandler handler) {
    HttpRoute route;
    route.method = std::move(method);
    route.label = path;
    if (path.find('(') == std::string::npos)
        route.exactPath = path;
    else
        route.pattern = std::regex(path, std::regex::ECMAScript | std::regex::optimize);
    route.handler = std::move(handler);
    routes.routes.push_back(std::move(route));
}

void SendJsonError(HttpReply& reply, int status, const std::string& error) {
    reply.status = status;
    reply.contentType = "application/json";
    reply.body = nlohmann::json{{"error", error}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

HttpReply Answer(const HttpRoutes& routes, HttpRequest& request) {
    HttpReply reply;
    request.route = "-";
    const std::string& method = request.method == "HEAD" ? std::string("GET") : request.method;
    bool pathKnown = false;
    for (const HttpRoute& route : routes.routes) {
        std::smatch found;
        if (!route.exactPath.empty() ? route.exactPath != request.path
                                     : !std::regex_match(request.path, found, route.pattern))
            continue;
        pathKnown = true;
        request.route = route.label;
        if (route.method != method) continue;
        request.matches.clear();
        for (std::size_t i = 1; i < found.size(); ++i) request.matches.push_back(PercentDecode(found[i].str(), false));
        try {
            route.handler(request, reply);
        } catch (...) {
            reply = HttpReply{};
            if (routes.onFailure)
                routes.onFailure(std::current_exception(), reply);
            else
                SendJsonError(reply, 500, "the board failed to answer");
        }
        return reply;
    }
    if (pathKnown) {
        SendJsonError(reply, 405, "this path does not take " + request.method);
        return reply;
    }
    SendJsonError(reply, 404, "not found");
    return reply;
}
