// The board's HTTP/1.1 server on Boost.Beast: a connection is a chain of waits on its socket, each
// with a deadline, so an idle or trickling client costs a socket and a little memory, never a
// thread. A whole request is read before its handler runs on the handler pool.
#include "board/http_server.h"
#include <sys/resource.h>
#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Seconds = std::chrono::seconds;

// Accept admits a socket under the connection limits and gives it a Connection, which then loops
// through ReadHeader, ReadBody, Handle and Send until it is closed. Handle answers on the network
// thread when a quick handler can; otherwise it posts the request to the handler pool, and the
// reply is posted back to the connection's strand to be written. Shared state is small: the
// connection counts under `countMutex` and the atomic `waiting`. ListenHttp must succeed before
// ServeHttp runs, and ServeHttp returns after StopHttp.
struct HttpServer {
    HttpServer(const HttpServerLimits& l, HttpRoutes r)
        : limits(l), routes(std::move(r)), network(std::max(1, l.networkThreads)),
          handlers(static_cast<std::size_t>(std::max(1, l.handlerThreads))) {}
    HttpServerLimits limits;
    HttpRoutes routes;
    // Declared before the loop and the pool, so that connections they still hold when they go can
    // count themselves out.
    std::mutex countMutex;
    // Holds an entry only while an address has open connections; Forget and Accept both erase at
    // zero, so the map cannot grow with every client ever seen.
    std::unordered_map<std::string, int> perAddress;
    int open = 0;
    int mostConnections = 0;
    // Requests taken up by Handle whose answer is not yet made; time spent writing the answer is
    // not counted.
    std::atomic<int> waiting{0};
    int port = 0;
    asio::io_context network;
    tcp::acceptor acceptor{network};
    asio::steady_timer acceptPause{network};
    // Declared last and so destroyed first: its threads are joined while `network` still exists,
    // because a finished handler posts its reply there.
    asio::thread_pool handlers;
};

namespace {
// Descriptors kept for the store, the verifiers and the files served, beyond the connections.
constexpr int kReservedFiles = 256;
// How long and how much of an unwanted body is read and dropped after an early answer, so the
// client reads the answer rather than a reset connection.
constexpr int kDrainSeconds = 3;
// 4 << 20 is 4194304 bytes, counted over all the reads of one drain.
constexpr std::size_t kMostDrainBytes = 4 << 20;

// Raises the soft open-file limit to the hard one; the connections the result allows.
int RaiseOpenFileLimit(int wanted) {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return 1024 - kReservedFiles;
    // With 16384 connections wanted, 16384 + 256 = 16640 descriptors are needed.
    const rlim_t need = static_cast<rlim_t>(wanted + kReservedFiles);
    if (files.rlim_cur < need && files.rlim_cur != RLIM_INFINITY) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max == RLIM_INFINITY ? need : std::min(files.rlim_max, need);
        // If raising fails, `files` keeps the old values, so the result follows the limit really
        // in force.
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
    }
    const long long have = files.rlim_cur == RLIM_INFINITY ? need : static_cast<long long>(files.rlim_cur);
    // A limit of 4096 descriptors, for example, leaves 4096 - 256 = 3840 connections.
    const int most = static_cast<int>(std::clamp<long long>(have - kReservedFiles, 16, wanted));
    if (most < wanted)
        std::fprintf(stderr,
                     "stonestomp-board: the open-file limit is %lld: at most %d connections at once, not %d "
                     "(raise LimitNOFILE or ulimit -n)\n",
                     have, most, wanted);
    return most;
}

// Runs from the Connection destructor, on whichever thread drops the last reference, hence the
// lock. It undoes the two increments made in Accept.
void Forget(HttpServer& server, const std::string& address) {
    std::lock_guard lock(server.countMutex);
    --server.open;
    const auto it = server.perAddress.find(address);
    if (it != server.perAddress.end() && --it->second <= 0) server.perAddress.erase(it);
}

// No list of connections exists: each pending callback holds a ConnectionPtr, and when a callback
// starts nothing new the object dies and counts itself out. The buffers and messages are members
// because asynchronous operations refer to them until they complete.
struct Connection : std::enable_shared_from_this<Connection> {
    // The buffer's ceiling covers one whole request and some slack: with the default limits, 16384
    // + 655360 + 4096 = 675840 bytes. It lives as long as the connection, so bytes read beyond one
    // request are still there for the next.
    Connection(HttpServer& s, tcp::socket socket, std::string from)
        : server(s), stream(std::move(socket)), buffer(s.limits.mostHeaderBytes + s.limits.mostBodyBytes + 4096),
          address(std::move(from)) {}
    ~Connection() { Forget(server, address); }
    HttpServer& server;
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    // A Beast parser reads a single message, so ReadHeader builds a new one in place for each
    // request.
    std::optional<http::request_parser<http::string_body>> parser;
    http::response<http::empty_body> goOn{http::status::continue_, 11};
    http::response<http::string_body> response;
    std::array<char, 16384> drained{};
    std::size_t drainedBytes = 0;
    std::string address;
    int served = 0;
};
using ConnectionPtr = std::shared_ptr<Connection>;

void ReadHeader(const ConnectionPtr& c);

// Errors are ignored because the client may already have gone; there is nobody left to tell.
void Close(const ConnectionPtr& c) {
    beast::error_code ignored;
    c->stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    c->stream.close();
}

// Reads what the client still sends after an answer that ended the exchange early, then closes.
void Drain(const ConnectionPtr& c) {
    c->stream.socket().async_read_some(asio::buffer(c->drained), [c](beast::error_code ec, std::size_t n) {
        c->drainedBytes += n;
        if (ec || c->drainedBytes > kMostDrainBytes) return Close(c);
        Drain(c);
    });
}

void Send(const ConnectionPtr& c, HttpReply reply, bool keepAlive, bool head, unsigned version) {
    http::response<http::string_body>& res = c->response;
    // The object is reused over a kept-alive connection, so the last answer's headers and body are
    // cleared first.
    res = {};
    // Must come before keep_alive below, which chooses the Connection header according to the
    // version.
    res.version(version);
    res.result(static_cast<unsigned>(reply.status));
    if (!reply.contentType.empty()) res.set(http::field::content_type, reply.contentType);
    // `set` replaces, so of two reply headers with the same name the last one stays, and one named
    // Content-Type overrides the line above.
    for (auto& [name, value] : reply.headers) res.set(name, value);
    res.keep_alive(keepAlive);
    // Taken before the body is moved away. A HEAD answer thus states the length that GET would
    // have, with no body sent.
    const std::size_t length = reply.body.size();
    if (!head) res.body() = std::move(reply.body);
    res.content_length(length);
    c->stream.expires_after(Seconds(c->server.limits.writeSeconds));
    http::async_write(c->stream, res, [c, keepAlive](beast::error_code ec, std::size_t) {
        if (ec) return Close(c);
        if (keepAlive) return ReadHeader(c);
        // The request may not have been read whole: drop the rest for a while, then close.
        beast::error_code ignored;
        // Only the sending side is closed: the client sees the end of the answer while its
        // remaining bytes can still be read.
        c->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        c->stream.expires_after(Seconds(kDrainSeconds));
        Drain(c);
    });
}

// Called before the answer is sent, so the time excludes writing, and an exchange is reported even
// if the client never receives it.
void Report(const HttpServer& server, HttpExchange exchange, std::chrono::steady_clock::time_point started) {
    if (!server.routes.onAnswered) return;
    exchange.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    try {
        server.routes.onAnswered(exchange);
    } catch (...) {
        // A log or a count that fails loses that line, never the answer.
    }
}

// An answer given without running a handler (limits, malformed requests); the connection ends.
void Refuse(const ConnectionPtr& c, int status, const std::string& error, const HttpHeaders& extra = {}) {
    HttpReply reply;
    SendJsonError(reply, status, error);
    reply.headers = extra;
    Report(c->server, HttpExchange{"-", "-", status, 0, reply.body.size(), c->address},
           std::chrono::steady_clock::now());
    // The request may not have been parsed, so its version is unknown and HTTP/1.1 is used.
    Send(c, std::move(reply), false, false, 11);
}

void Handle(const ConnectionPtr& c) {
    const auto started = std::chrono::steady_clock::now();
    http::request<http::string_body> message = c->parser->release();
    HttpServer& server = c->server;
    ++c->served;
    // With a limit of 100, the hundredth request makes `served` 100, the comparison fails and its
    // answer closes the connection.
    const bool keepAlive = message.keep_alive() && c->served < server.limits.keepAliveRequests;
    const bool head = message.method() == http::verb::head;
    const unsigned version = message.version();
    // fetch_add returns the count before this request, so with a limit of 2048 the request that
    // finds 2048 others is refused. Adding first and undoing it on refusal leaves no gap between
    // check and count for another thread to slip through.
    if (server.waiting.fetch_add(1) >= server.limits.mostWaitingRequests) {
        --server.waiting;
        return Refuse(c, 503, "the board is busy: try again shortly", {{"Retry-After", "2"}});
    }
    HttpRequest request;
    request.method = std::string(message.method_string());
    const std::string target(message.target());
    const std::size_t question = target.find('?');
    // "/a?b=1" gives path "/a" and query "b=1". Without a '?' the position is npos, and substr
    // takes the whole target.
    request.path = target.substr(0, question);
    if (question != std::string::npos) request.query = target.substr(question + 1);
    std::string forwardedFor;
    for (const auto& field : message) {
        std::string name(field.name_string());
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
        // Repeated headers are joined in the order they came: "a" and then "b" become "a,b". Names
        // are lower-cased first, so lookups must use lower case.
        if (name == "x-forwarded-for") forwardedFor += (forwardedFor.empty() ? "" : ",") + std::string(field.value());
        request.headers.emplace_back(std::move(name), std::string(field.value()));
    }
    request.body = std::move(message.body());
    // `peer` stays the connection's own address, while `address` may come from the forwarded
    // header when the proxy is listed.
    request.peer = c->address;
    request.address = ClientAddress(c->address, forwardedFor, server.limits.trustedProxies);
    // Runs on a network thread, so a quick handler that blocks would hold up other connections.
    // `kept` is a separate reply, so anything written by a handler that then declines is
    // discarded.
    if (HttpReply kept; AnswerAtOnce(server.routes, request, kept)) {
        --server.waiting;
        Report(server, HttpExchange{request.method, request.route, kept.status, 0, kept.body.size(), request.address},
               started);
        return Send(c, std::move(kept), keepAlive, head, version);
    }
    // No socket deadline applies while the handler works; Send sets a new one.
    c->stream.expires_never();
    // The lambda is mutable because Answer writes the route and captures into the request. The
    // captured `c` keeps the connection alive meanwhile.
    asio::post(server.handlers, [c, request = std::move(request), keepAlive, head, version, started]() mutable {
        HttpReply reply = Answer(c->server.routes, request);
        // The place is given up once the answer exists, so a client that reads slowly does not
        // hold one.
        --c->server.waiting;
        // The method as a label: those Beast knows, anything else one word.
        const std::string method = http::string_to_verb(request.method) == http::verb::unknown ? "OTHER"
                                                                                                : request.method;
        Report(c->server, HttpExchange{method, request.route, reply.status, 0, reply.body.size(), request.address},
               started);
        // The stream may only be touched from its own strand, so the pool thread hands the reply
        // back instead of writing it.
        asio::post(c->stream.get_executor(), [c, reply = std::move(reply), keepAlive, head, version]() mutable {
            Send(c, std::move(reply), keepAlive, head, version);
        });
    });
}

void ReadBody(const ConnectionPtr& c) {
    const HttpServerLimits& limits = c->server.limits;
    // The largest body may take bodySeconds; a smaller one proportionally less, never under 2 s.
    const std::uint64_t length = c->parser->content_length().value_or(limits.mostBodyBytes);
    // With the defaults, 655360 bytes get 2000 + 30000 = 32000 ms and 65536 bytes get 2000 + 3000
    // = 5000 ms. A body without a declared length is allowed the time of the largest.
    const auto allowed = std::chrono::milliseconds(
        2000 + static_cast<long long>(length * static_cast<std::uint64_t>(limits.bodySeconds) * 1000 /
                                      std::max<std::size_t>(1, limits.mostBodyBytes)));
    c->stream.expires_after(allowed);
    http::async_read(c->stream, c->buffer, *c->parser, [c](beast::error_code ec, std::size_t) {
        // Reached by a body that declares no length, such as a chunked one, and grows past the
        // limit while being read.
        if (ec == http::error::body_limit) return Refuse(c, 413, "the request body is too large");
        if (ec) return Close(c);
        Handle(c);
    });
}

void ReadHeader(const ConnectionPtr& c) {
    const HttpServerLimits& limits = c->server.limits;
    c->parser.emplace();
    c->parser->header_limit(static_cast<std::uint32_t>(limits.mostHeaderBytes));
    c->parser->body_limit(limits.mostBodyBytes);
    // The whole header within the deadline, however it is spread over reads.
    c->stream.expires_after(Seconds(limits.headerSeconds));
    http::async_read_header(c->stream, c->buffer, *c->parser, [c](beast::error_code ec, std::size_t) {
        // A Content-Length above the limit is already refused here, before any of the body is
        // waited for.
        if (ec == http::error::body_limit) return Refuse(c, 413, "the request body is too large");
        if (ec == http::error::header_limit) return Refuse(c, 431, "the request's header is too large");
        // The client left, stalled or sent only part of a header, so there is no request to answer
        // and the connection just closes.
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
            ec == asio::error::connection_reset || ec == asio::error::operation_aborted ||
            ec == http::error::partial_message)
            return Close(c);
        if (ec) return Refuse(c, 400, "not an HTTP request");
        // The message is complete without a body, so there is nothing more to wait for.
        if (c->parser->is_done()) return Handle(c);
        const auto expect = c->parser->get()[http::field::expect];
        // Such a client holds its body back until it is told to go on. The body's deadline starts
        // only after that line has been written.
        if (beast::iequals(expect, "100-continue")) {
            c->stream.expires_after(Seconds(c->server.limits.writeSeconds));
            return http::async_write(c->stream, c->goOn, [c](beast::error_code error, std::size_t) {
                if (error) return Close(c);
                ReadBody(c);
            });
        }
        ReadBody(c);
    });
}

void Accept(HttpServer& server) {
    // Each connection gets its own strand, so its callbacks never overlap although several threads
    // run `network`.
    server.acceptor.async_accept(asio::make_strand(server.network), [&server](beast::error_code ec,
                                                                               tcp::socket socket) {
        // The acceptor was closed by StopHttp; not calling Accept again ends the chain.
        if (ec == asio::error::operation_aborted) return;
        if (ec) {
            // Out of descriptors or memory for now: wait a little rather than spin.
            server.acceptPause.expires_after(std::chrono::milliseconds(50));
            return server.acceptPause.async_wait([&server](beast::error_code error) {
                if (!error) Accept(server);
            });
        }
        beast::error_code peerError;
        const tcp::endpoint peer = socket.remote_endpoint(peerError);
        std::string address = peerError ? std::string("unknown") : CanonicalAddress(peer.address().to_string());
        // Connections whose address cannot be read share one count under this name.
        if (address.empty()) address = "unknown";
        bool admitted = false;
        {
            std::lock_guard lock(server.countMutex);
            // Looking up inserts a zero for a new address; the last branch removes it again if the
            // connection is turned away. With a limit of 64 per address, the 65th open at once is
            // refused.
            int& mine = server.perAddress[address];
            if (server.open < server.mostConnections && mine < server.limits.connectionsPerAddress) {
                ++mine;
                ++server.open;
                admitted = true;
            } else if (mine == 0) {
                server.perAddress.erase(address);
            }
        }
        // The counts are already raised here, and the Connection's destructor lowers them.
        if (admitted) {
            const bool noDelay = true;
            socket.set_option(tcp::no_delay(noDelay), peerError);
            ReadHeader(std::make_shared<Connection>(server, std::move(socket), std::move(address)));
        } else {
            // Over the limit the socket is closed without an HTTP answer, which costs no read and
            // no Connection.
            socket.close(peerError);
        }
        Accept(server);
    });
}
}  // namespace

HttpServerPtr ListenHttp(const std::string& host, int port, const HttpServerLimits& limits, HttpRoutes routes,
                         std::string& error) {
    // The header only declares HttpServer, so the deleter is supplied here, where the type is
    // complete.
    HttpServerPtr server(new HttpServer(limits, std::move(routes)), [](HttpServer* s) { delete s; });
    beast::error_code ec;
    tcp::resolver resolver(server->network);
    const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, ec);
    if (ec || found.empty()) {
        error = "cannot resolve " + host + ": " + ec.message();
        return {nullptr, [](HttpServer*) {}};
    }
    // Only the first address the name resolves to is listened on.
    const tcp::endpoint endpoint = found.begin()->endpoint();
    server->acceptor.open(endpoint.protocol(), ec);
    // Lets a restarted server bind while connections of the previous one linger in TIME_WAIT. Each
    // step runs only if those before it succeeded, so `ec` keeps the first failure.
    if (!ec) server->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) server->acceptor.bind(endpoint, ec);
    if (!ec) server->acceptor.listen(limits.listenBacklog, ec);
    if (ec) {
        error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
        return {nullptr, [](HttpServer*) {}};
    }
    // Asked of the socket, because port 0 lets the system choose.
    server->port = server->acceptor.local_endpoint().port();
    server->mostConnections = RaiseOpenFileLimit(limits.mostConnections);
    return server;
}

int HttpPort(const HttpServer& server) { return server.port; }
int HttpMostConnections(const HttpServer& server) { return server.mostConnections; }

void ServeHttp(HttpServer& server) {
    // Must come before `run`, which returns at once when there is no work pending.
    Accept(server);
    std::vector<std::thread> others;
    // Starts at 1 because the calling thread is the first: two network threads mean one extra.
    for (int i = 1; i < server.limits.networkThreads; ++i) others.emplace_back([&server] { server.network.run(); });
    server.network.run();
    for (std::thread& thread : others) thread.join();
    // Handlers already queued or running are finished, but `network` has stopped, so their answers
    // are not sent.
    server.handlers.join();
}

// The work is posted so that the acceptor is closed on a network thread. Stopping the loop makes
// every `run` return; connections still waiting are released when the server is destroyed.
void StopHttp(HttpServer& server) {
    asio::post(server.network, [&server] {
        beast::error_code ignored;
        server.acceptor.close(ignored);
        server.network.stop();
    });
}
