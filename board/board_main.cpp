// stonestomp-board: the proven leaderboard. Keeps submitted best runs, replays each with the
// game's own rules in a child process, and ranks only the distances it computed.
#include <signal.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <thread>
#include "board/board_log.h"
#include "board/board_options.h"
#include "board/board_service.h"
#include "board/http_server.h"
#include "board/ops_routes.h"
#include "board/play_files.h"
#include "board/store_backup.h"
#include "board/store_postgres.h"
#include "board/verify_workers.h"

namespace fs = std::filesystem;

namespace {
// The name serves both the log line and the metrics. The switch has no default, so a compiler can
// warn when a new verdict is not handled here.
const char* ResultName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Verified: return "verified";
        case Verdict::Rejected: return "rejected";
        case Verdict::Error: return "error";
        case Verdict::TryAgain: break;
    }
    return "try_again";
}

// The check's CPU seconds; 0 when no check ran (a verifier that could not start).
double CheckCpuSeconds(const VerifyOutcome& outcome) {
    // A negative count stands for no measurement; 2500000 microseconds give 2.5.
    return outcome.cpuMicros < 0 ? 0.0 : static_cast<double>(outcome.cpuMicros) / 1e6;
}

// A path given by the operator is returned as it is, and main checks that it can be run. Otherwise
// the first of three places that exists wins, all relative to the board's own program. An empty
// result means none was found.
std::string FindReplayTool(const std::string& given) {
    if (!given.empty()) return given;
    std::error_code error;
    // On Linux this link leads to the running program, so the search does not depend on the folder
    // the board was started from.
    const fs::path self = fs::read_symlink("/proc/self/exe", error).parent_path();
    for (const fs::path& candidate : {self / "stonestomp-replay", self / "../tools/stonestomp-replay",
                                      self / "../libexec/stonestomp-board/stonestomp-replay"})
        if (fs::exists(candidate, error)) return fs::weakly_canonical(candidate, error).string();
    return "";
}
}  // namespace

// The order matters: settings are checked before the store is opened, signals are blocked before
// the threads below start, and both listeners are bound before the workers exist. It returns 2 for
// options or folders that cannot be used, 1 when the store or a listener fails to open, and 0
// after a stop signal. A backup returns its own result.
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
    // Whatever does not start with "sqlite:" is taken for PostgreSQL. That prefix is 7 characters
    // long, which is what the substr(7) calls cut off: "sqlite:runs.db" leaves "runs.db".
    const bool postgres = options.db.rfind("sqlite:", 0) != 0;
    // A backup is a run of its own: it copies and ends without needing a replay tool, a game
    // folder or a port.
    if (!options.backupFile.empty()) {
        if (postgres) {
            std::fprintf(stderr, "stonestomp-board: --backup copies a SQLite store; back PostgreSQL up with pg_dump\n");
            return 2;
        }
        return BackupSqliteStore(options.db.substr(7), options.backupFile);
    }
    std::error_code error;
    VerifierSetup setup;
    setup.version = STONESTOMP_VERSION;
    // Absolute, since the verifier runs in the game folder.
    setup.replayTool = FindReplayTool(options.replayTool);
    // An empty path is left empty, so the tests below can still tell that no tool was found.
    if (!setup.replayTool.empty()) setup.replayTool = fs::absolute(setup.replayTool, error).string();
    setup.gameDir = fs::absolute(options.gameDir, error).string();
    setup.testFault = options.testFault;
    // With no workers the next checks are skipped, so a board that only serves pages starts
    // without the replay tool or the game's files.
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
    std::unique_ptr<RunStore> store =
        postgres ? OpenPostgresStore(options.db, why) : OpenSqliteStore(options.db.substr(7), why);
    if (!store) {
        std::fprintf(stderr, "stonestomp-board: cannot open the store %s\n", why.c_str());
        return 1;
    }

    // SIGINT and SIGTERM end the board and SIGUSR1 asks for a copy of its store, through one waiting
    // thread; every other thread ignores them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGUSR1);
    // A new thread inherits the mask of the one that starts it, so this has to come before the
    // threads started below. The signals must also be blocked for sigwait to take them; otherwise
    // their default action would end the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection or pipe the other end has closed then fails with an error instead of
    // ending the whole board.
    signal(SIGPIPE, SIG_IGN);

    const BoardLimits& limits = options.limits;
    // The pictures, the site's address and the workers are filled in further down, once each is
    // ready.
    Board board{*store, limits, setup.version, options.playDir, nullptr, RateLimit(limits.submissionsPerMinute),
                {},     nullptr,       "",           {}};
    RunPictures pictures;
    // A folder given in the options wins. A SQLite store keeps its pictures beside its file, so
    // "sqlite:runs.db" gives "runs.db.pictures"; PostgreSQL has no such file, so a fixed name is
    // used.
    pictures.folder = !options.picturesDir.empty() ? options.picturesDir
                      : postgres                    ? std::string("board-pictures")
                                                    : options.db.substr(7) + ".pictures";
    pictures.folder = fs::absolute(pictures.folder, error).string();
    // The earlier checks ran only for a board with workers. Here a missing tool or game folder is
    // no error: the pictures' tool path just stays unset and the board starts.
    if (!setup.replayTool.empty() && access(setup.replayTool.c_str(), X_OK) == 0 &&
        fs::is_directory(fs::path(setup.gameDir) / "image", error))
        pictures.replayTool = setup.replayTool;
    pictures.gameDir = setup.gameDir;
    pictures.limits = limits;
    board.pictures = &pictures;
    board.siteUrl = options.siteUrl;
    // A store this process alone writes tells it of every verdict; a shared one may be changed
    // by other boards at any moment.
    if (!postgres) board.top.freshFor = std::chrono::hours(24 * 365);
    HttpRoutes routes;
    // Rethrowing is how the stored exception gets its type back, so a store that is away can be
    // told from every other failure. The client gets fixed texts, none of the exception's own.
    routes.onFailure = [](std::exception_ptr failure, HttpReply& reply) {
        try {
            std::rethrow_exception(failure);
        } catch (const StoreUnavailable&) {
            // The database is away for now; the client is told when to try again.
            SendJsonError(reply, 503, "the board's database is unavailable: try again shortly");
            SetHeader(reply, "Retry-After", "5");
        } catch (...) {
            SendJsonError(reply, 500, "the board failed to answer");
        }
    };
    // The callbacks below hold this by reference. It is declared before the servers and the
    // workers, so it is destroyed after them.
    BoardMetrics metrics;
    routes.onAnswered = [&metrics](const HttpExchange& exchange) {
        LogRequest(exchange);
        CountRequest(metrics, exchange);
    };
    OpsSetup ops{&board, &metrics, options.verify ? options.workers : 0, options.metricsAllow, false};
    AddOpsRoutes(routes, ops);
    AddApiRoutes(routes, board);
    AddPageRoutes(routes, board);
    if (!options.playDir.empty()) {
        if (!fs::is_directory(options.playDir, error)) {
            std::fprintf(stderr, "stonestomp-board: cannot serve %s at /play/\n", options.playDir.c_str());
            return 2;
        }
        // Made absolute and copied into the handler, which then depends on neither the options nor
        // the working folder.
        const std::string playDir = fs::absolute(options.playDir, error).string();
        // Without the closing slash a browser would resolve the page's relative links against the
        // site's root instead of /play/.
        AddRoute(routes, "GET", "/play", [](const HttpRequest&, HttpReply& reply) {
            reply.status = 301;
            SetHeader(reply, "Location", "/play/");
        });
        AddRoute(routes, "GET", "/play/(.*)", [playDir](const HttpRequest& request, HttpReply& reply) {
            // The game's page asks for its own headers to learn that a board serves it.
            ServePlayFile(playDir, request.matches.at(0), request, STONESTOMP_VERSION, reply);
        });
    }
    HttpServerLimits http;
    http.headerSeconds = limits.headerSeconds;
    http.bodySeconds = limits.bodySeconds;
    http.mostBodyBytes = limits.mostBodyBytes;
    http.writeSeconds = limits.writeSeconds;
    http.keepAliveRequests = limits.keepAliveRequests;
    http.connectionsPerAddress = limits.connectionsPerAddress;
    http.mostConnections = limits.mostConnections;
    http.listenBacklog = limits.listenBacklog;
    http.handlerThreads = limits.handlerThreads;
    http.mostWaitingRequests = limits.mostWaitingRequests;
    // hardware_concurrency may answer 0 when it cannot tell, which becomes one thread here; a
    // machine with 16 cores gets four.
    http.networkThreads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    http.trustedProxies = options.trustedProxies;
    // The operators' listener: /metrics and /healthz to whoever reaches it, nothing else.
    HttpServerPtr metricsServer{nullptr, [](HttpServer*) {}};
    if (!options.metricsHost.empty()) {
        HttpRoutes opsRoutes;
        // A copy, so opening the metrics to everyone stays with this listener and the public
        // routes keep their own setting.
        OpsSetup toAll = ops;
        toAll.metricsToAll = true;
        AddOpsRoutes(opsRoutes, toAll);
        HttpServerLimits opsLimits = http;
        // These few threads are its own, so metrics and health checks do not queue behind the
        // public site's handlers.
        opsLimits.networkThreads = 1;
        opsLimits.handlerThreads = 2;
        opsLimits.trustedProxies.clear();
        metricsServer = ListenHttp(options.metricsHost, options.metricsPort, opsLimits, std::move(opsRoutes), why);
        if (!metricsServer) {
            std::fprintf(stderr, "stonestomp-board: metrics: %s\n", why.c_str());
            return 1;
        }
    }
    HttpServerPtr server{nullptr, [](HttpServer*) {}};
    if (options.serve) {
        // The routes are moved into the server here, so every AddRoute call has to come before
        // this line.
        server = ListenHttp(options.host, options.port, http, std::move(routes), why);
        if (!server) {
            std::fprintf(stderr, "stonestomp-board: %s\n", why.c_str());
            return 1;
        }
    }
    const int port = server ? HttpPort(*server) : 0;
    // Created only after both listeners are bound, so a port already taken ends the program before
    // any worker exists.
    VerifyWorkers workers(*store, setup, limits, options.workers,
                          [&metrics](const VerifyJob& job, const VerifyOutcome& outcome, bool recorded) {
                              // A verdict another worker recorded first is counted there, not here.
                              if (!recorded && outcome.verdict != Verdict::TryAgain) return;
                              // An attempt to be tried again gets this far even when it was not
                              // recorded, so failed attempts show in the log and the metrics too.
                              LogVerdict(job.id, ResultName(outcome.verdict), job.passes, CheckCpuSeconds(outcome),
                                         job.attempt);
                              CountVerdict(metrics, ResultName(outcome.verdict), CheckCpuSeconds(outcome));
                          });
    // Set before ServeHttp runs below, so submissions served from there can wake the workers.
    board.workers = &workers;
    // Runs queued by other board processes wake this one's workers too.
    std::unique_ptr<RunNotices> notices;
    // Declared after the workers its callback wakes, and so destroyed before them.
    if (postgres && options.workers > 0) notices = std::make_unique<RunNotices>(options.db, [&] { workers.Wake(); });
    if (options.serve)
        std::printf("stonestomp-board: listening on http://%s:%d/ with %d worker(s), verifying version %s\n",
                    options.host.c_str(), port, options.workers, setup.version.c_str());
    else
        std::printf("stonestomp-board: verifying with %d worker(s), version %s\n", options.workers,
                    setup.version.c_str());
    if (metricsServer)
        std::printf("stonestomp-board: metrics on http://%s:%d/metrics\n", options.metricsHost.c_str(),
                    HttpPort(*metricsServer));
    // Output to a pipe or a file is held in a buffer; flushing lets whoever started the board read
    // the address at once.
    std::fflush(stdout);
    std::thread metricsThread;
    // ServeHttp keeps its thread until it is stopped, so the metrics listener needs one of its
    // own. Destroying a thread that was not joined ends the process, which is why both ways out
    // below call stopMetrics.
    if (metricsServer) metricsThread = std::thread([&] { ServeHttp(*metricsServer); });
    const std::string storeFile = postgres ? "" : options.db.substr(7);
    // SIGUSR1 makes a copy and the loop waits again; SIGINT and SIGTERM end it. The copy is made
    // on this same thread, so a stop signal that arrives meanwhile stays pending until the copy is
    // done.
    const auto waitForStop = [&] {
        for (;;) {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            if (signal != SIGUSR1) return;
            if (postgres) {
                std::fprintf(stderr,
                             "stonestomp-board: SIGUSR1 copies a SQLite store; back PostgreSQL up with pg_dump\n");
                continue;
            }
            std::string failure;
            if (store->Backup(BoardBackupPath(storeFile), failure))
                std::fprintf(stderr, "stonestomp-board: store copied to %s\n", BoardBackupPath(storeFile).c_str());
            else
                std::fprintf(stderr, "stonestomp-board: no copy of the store: %s\n", failure.c_str());
        }
    };
    const auto stopMetrics = [&] {
        if (!metricsServer) return;
        // The stop comes before the join, since the thread ends only when ServeHttp returns.
        StopHttp(*metricsServer);
        metricsThread.join();
    };
    // With no site to serve, the main thread itself waits for the signal while the workers run.
    if (!options.serve) {
        waitForStop();
        stopMetrics();
        return 0;
    }

    // ServeHttp occupies the main thread below, so another one waits for the signal and stops the
    // server, which lets ServeHttp return.
    std::thread stopper([&] {
        waitForStop();
        StopHttp(*server);
    });
    ServeHttp(*server);
    stopper.join();
    stopMetrics();
    return 0;
}
