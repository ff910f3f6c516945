// stonestomp-board: the proven leaderboard. Keeps submitted best runs, replays each with the
// game's own rules in a child process, and ranks only the distances it computed.
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <thread>
#include "board/board_options.h"
#include "board/board_service.h"
#include "board/store_postgres.h"
#include "board/verify_workers.h"

namespace fs = std::filesystem;

namespace {
// Connections served by a fixed set of threads with a bounded queue; when the queue is full the
// accepting thread waits, and further connections wait in the kernel's backlog.
class ConnectionPool final : public httplib::TaskQueue {
public:
    ConnectionPool(int threads, int queue) : most_(static_cast<std::size_t>(queue)) {
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Serve(); });
    }
    void enqueue(std::function<void()> fn) override {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return tasks_.size() < most_ || stopping_; });
        tasks_.push_back(std::move(fn));
        ready_.notify_one();
    }
    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        room_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

private:
    void Serve() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !tasks_.empty() || stopping_; });
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
                room_.notify_one();
            }
            task();
        }
    }
    std::size_t most_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

std::string FindReplayTool(const std::string& given) {
    if (!given.empty()) return given;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error).parent_path();
    for (const fs::path& candidate : {self / "stonestomp-replay", self / "../tools/stonestomp-replay"})
        if (fs::exists(candidate, error)) return fs::weakly_canonical(candidate, error).string();
    return "";
}
}  // namespace

int main(int argc, char** argv) {
    const ParsedBoardOptions parsed = ParseBoardOptions(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "stonestomp-board: %s\n%s", parsed.error.c_str(), BoardUsage());
        return 2;
    }
    if (parsed.help) {
        std::fputs(BoardUsage(), stdout);
        return 0;
    }
    BoardOptions options = parsed.options;
    std::error_code error;
    VerifierSetup setup;
    setup.version = STONESTOMP_VERSION;
    // Absolute, since the verifier runs in the game folder.
    setup.replayTool = FindReplayTool(options.replayTool);
    if (!setup.replayTool.empty()) setup.replayTool = fs::absolute(setup.replayTool, error).string();
    setup.gameDir = fs::absolute(options.gameDir, error).string();
    if (!options.verify) options.workers = 0;
    if (options.workers > 0) {
        if (setup.replayTool.empty() || access(setup.replayTool.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "stonestomp-board: no stonestomp-replay to verify with (give --replay-tool)\n");
            return 2;
        }
        if (!fs::is_directory(fs::path(setup.gameDir) / "image", error)) {
            std::fprintf(stderr, "stonestomp-board: %s is not the game folder (no image/ in it)\n",
                         setup.gameDir.c_str());
            return 2;
        }
    }
    std::string why;
    const bool postgres = options.db.rfind("sqlite:", 0) != 0;
    std::unique_ptr<RunStore> store =
        postgres ? OpenPostgresStore(options.db, why) : OpenSqliteStore(options.db.substr(7), why);
    if (!store) {
        std::fprintf(stderr, "stonestomp-board: cannot open the store %s\n", why.c_str());
        return 1;
    }

    // SIGINT and SIGTERM end the board through one waiting thread; every other thread ignores them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    const BoardLimits& limits = options.limits;
    Board board{*store, limits, setup.version, options.playDir, nullptr, RateLimit(limits.submissionsPerMinute)};
    httplib::Server server;
    server.new_task_queue = [&limits] { return new ConnectionPool(limits.connectionThreads, limits.connectionQueue); };
    server.set_payload_max_length(limits.mostBodyBytes);
    server.set_read_timeout(limits.readTimeoutSeconds, 0);
    server.set_write_timeout(limits.writeTimeoutSeconds, 0);
    server.set_keep_alive_timeout(limits.keepAliveSeconds);
    server.set_keep_alive_max_count(static_cast<std::size_t>(limits.keepAliveRequests));
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const StoreUnavailable&) {
            // The database is away for now; the client is told when to try again.
            res.status = 503;
            res.set_header("Retry-After", "5");
            res.set_content("{\"error\":\"the board's database is unavailable: try again shortly\"}",
                            "application/json");
        } catch (...) {
            res.status = 500;
            res.set_content("{\"error\":\"the board failed to answer\"}", "application/json");
        }
    });
    // The library listens with a backlog of 5, too few for a burst of clients: keep the socket
    // and listen again with a longer one once it is bound.
    int listening = -1;
    server.set_socket_options([&listening](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = socket;
    });
    AddApiRoutes(server, board);
    AddPageRoutes(server, board);
    // The game's page asks for its own headers to learn that a board serves it; its web app
    // manifest goes out as one, so a phone offers installing the page.
    server.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
    if (!options.playDir.empty() &&
        !server.set_mount_point("/play", options.playDir, {{"X-StoneStomp-Board", STONESTOMP_VERSION}})) {
        std::fprintf(stderr, "stonestomp-board: cannot serve %s at /play/\n", options.playDir.c_str());
        return 2;
    }
    const int port = !options.serve        ? 0
                     : options.port == 0 ? server.bind_to_any_port(options.host)
                                         : (server.bind_to_port(options.host, options.port) ? options.port : -1);
    if (port < 0) {
        std::fprintf(stderr, "stonestomp-board: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    if (listening >= 0) listen(listening, limits.listenBacklog);
    VerifyWorkers workers(*store, setup, limits, options.workers);
    board.workers = &workers;
    // Runs queued by other board processes wake this one's workers too.
    std::unique_ptr<RunNotices> notices;
    if (postgres && options.workers > 0) notices = std::make_unique<RunNotices>(options.db, [&] { workers.Wake(); });
    if (options.serve)
        std::printf("stonestomp-board: listening on http://%s:%d/ with %d worker(s), verifying version %s\n",
                    options.host.c_str(), port, options.workers, setup.version.c_str());
    else
        std::printf("stonestomp-board: verifying with %d worker(s), version %s\n", options.workers,
                    setup.version.c_str());
    std::fflush(stdout);
    if (!options.serve) {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        return 0;
    }

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    const bool served = server.listen_after_bind();
    if (stopper.joinable()) {
        // The server stopped by itself: wake the waiting thread so it ends.
        kill(getpid(), SIGTERM);
        stopper.join();
    }
    return served ? 0 : 1;
}
