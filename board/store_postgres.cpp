// The PostgreSQL store: shared by every web process and worker, so the database does all the
// coordination. Each operation is one transaction on a pooled connection; a lost connection turns
// into StoreUnavailable and is opened again on the next use.
#include "board/store_postgres.h"
#include <poll.h>
#include <postgresql/libpq-fe.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <vector>
#include "board/run_store.h"

namespace {
// A run as RunRecord holds it, for ReadRuns.
#define RUN_COLUMNS "r.id, n.display, r.status, r.distance_cm, r.claimed_cm, r.passes, r.version, r.submitted, r.reason"
// Each entry moves the schema one version on; never edit one that has shipped, add another.
const char* const kMigrations[] = {
    R"(CREATE TABLE names (
         id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
         name_key TEXT NOT NULL UNIQUE,
         display TEXT NOT NULL,
         key_hash TEXT NOT NULL,
         created TEXT NOT NULL);
       CREATE TABLE runs (
         id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
         name_id BIGINT NOT NULL REFERENCES names(id),
         body BYTEA NOT NULL,
         inputs_hash TEXT NOT NULL,
         version TEXT NOT NULL,
         claimed_cm BIGINT NOT NULL,
         passes BIGINT NOT NULL,
         status TEXT NOT NULL CHECK (status IN ('pending', 'verifying', 'verified', 'rejected')),
         distance_cm BIGINT,
         reason TEXT NOT NULL DEFAULT '',
         submitted TEXT NOT NULL,
         address TEXT NOT NULL,
         lease_until BIGINT,
         lease_token BIGINT,
         attempts INTEGER NOT NULL DEFAULT 0,
         verdicts INTEGER NOT NULL DEFAULT 0,
         decided TEXT);
       -- A game's inputs are on the board once, unless that run was rejected.
       CREATE UNIQUE INDEX runs_live_inputs ON runs(inputs_hash) WHERE status <> 'rejected';
       CREATE INDEX runs_queue ON runs(id) WHERE status IN ('pending', 'verifying');
       CREATE INDEX runs_board ON runs(status, name_id, distance_cm);)",
    // Each player's best verified run, read in rank order from its index; the earlier of two equal
    // runs is the best. Filled from the runs already verified.
    R"(CREATE TABLE player_bests (
         name_id BIGINT PRIMARY KEY REFERENCES names(id),
         run_id BIGINT NOT NULL REFERENCES runs(id),
         distance_cm BIGINT NOT NULL,
         passes BIGINT NOT NULL,
         submitted TEXT NOT NULL);
       INSERT INTO player_bests (name_id, run_id, distance_cm, passes, submitted)
         SELECT DISTINCT ON (name_id) name_id, id, distance_cm, passes, submitted FROM runs
         WHERE status = 'verified' ORDER BY name_id, distance_cm DESC, id ASC;
       CREATE INDEX player_bests_ranked ON player_bests(distance_cm DESC, run_id);
       -- Bests counted by each 10 m of distance, so a rank adds up these counts and counts one-by-one
       -- only the bests within the player's own 10 m. Kept by the trigger below.
       CREATE TABLE best_spans (
         span BIGINT PRIMARY KEY,
         players BIGINT NOT NULL);
       INSERT INTO best_spans (span, players)
         SELECT distance_cm / 1000, COUNT(*) FROM player_bests GROUP BY distance_cm / 1000;
       -- A best only goes further, so the lower 10 m is changed first: two verdicts at once never
       -- wait on each other in a circle.
       CREATE FUNCTION count_best_spans() RETURNS trigger LANGUAGE plpgsql AS $$
       BEGIN
         IF TG_OP = 'UPDATE' THEN
           UPDATE best_spans SET players = players - 1 WHERE span = OLD.distance_cm / 1000;
         END IF;
         INSERT INTO best_spans (span, players) VALUES (NEW.distance_cm / 1000, 1)
           ON CONFLICT (span) DO UPDATE SET players = best_spans.players + 1;
         RETURN NULL;
       END $$;
       CREATE TRIGGER player_best_counted AFTER INSERT OR UPDATE OF distance_cm ON player_bests
         FOR EACH ROW EXECUTE FUNCTION count_best_spans();
       CREATE INDEX runs_player ON runs(name_id);
       ANALYZE player_bests, best_spans, runs;)",
    // 3: 'error', a run the board could not verify in all its attempts, held for the operator.
    R"(ALTER TABLE runs DROP CONSTRAINT runs_status_check;
       ALTER TABLE runs ADD CONSTRAINT runs_status_check
         CHECK (status IN ('pending', 'verifying', 'verified', 'rejected', 'error'));)",
    // Each address's submissions as a token bucket shared by every web process; losing it in a
    // crash only refills the buckets, so it is not logged.
    R"(CREATE UNLOGGED TABLE submit_buckets (
         address TEXT PRIMARY KEY,
         tokens DOUBLE PRECISION NOT NULL,
         at DOUBLE PRECISION NOT NULL);)",
};

// A verified run becomes its player's best when it goes further, or as far and was sent earlier.
const char* const kKeepBest =
    "INSERT INTO player_bests (name_id, run_id, distance_cm, passes, submitted)"
    " SELECT name_id, id, distance_cm, passes, submitted FROM runs WHERE id = $1 AND status = 'verified'"
    " ON CONFLICT (name_id) DO UPDATE SET run_id = EXCLUDED.run_id, distance_cm = EXCLUDED.distance_cm,"
    " passes = EXCLUDED.passes, submitted = EXCLUDED.submitted"
    " WHERE EXCLUDED.distance_cm > player_bests.distance_cm"
    " OR (EXCLUDED.distance_cm = player_bests.distance_cm AND EXCLUDED.run_id < player_bests.run_id)";

// Any board process migrating takes this lock first, so two starting at once migrate once.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7270301)";

// A version field is free text from the client; the database holds UTF-8 only.
std::string PrintableAscii(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e) c = '?';
    return out;
}

// On success the caller owns the connection and must finish it. On failure the result is null and
// `error` holds libpq's message without its trailing newlines.
PGconn* Connect(const std::string& url, std::string& error) {
    // Later keywords override the address's own, so a dead server costs at most a few seconds.
    const char* keys[] = {"dbname", "connect_timeout", "application_name", "keepalives_idle", nullptr};
    // The whole address goes in as "dbname". libpq expands it as a connection string because the
    // last argument of the call below is 1; with 0 it would be taken as a plain database name.
    const char* values[] = {url.c_str(), "3", "stonestomp-board", "10", nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied out before PQfinish frees it. A
        // connection that failed still has to be finished, and PQfinish accepts null.
        error = conn != nullptr ? PQerrorMessage(conn) : "out of memory";
        while (!error.empty() && error.back() == '\n') error.pop_back();
        PQfinish(conn);
        return nullptr;
    }
    // The server's notices ("already exists, skipping") are no news to the board's log.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    return conn;
}

// One result, cleared on leaving scope.
class Result {
public:
    // Takes ownership of the PGresult. Text and Int copy or parse the value out, so what they
    // return outlives this object.
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    // The source is left with null, which PQclear ignores, so the result is freed once when a
    // Result is handed on.
    Result(Result&& other) noexcept : r_(other.r_) { other.r_ = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int Rows() const { return PQntuples(r_); }
    // Needed for nullable columns: libpq gives an SQL NULL as an empty string, which Text returns
    // as "" and Int as 0, the same as a real empty text or zero.
    bool IsNull(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
    std::string Text(int row, int col) const {
        return std::string(PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col)));
    }
    long long Int(int row, int col) const { return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10); }

private:
    // Owned; null after a move.
    PGresult* r_;
};

// A parameter: text, or raw bytes sent in binary (the run file, which may hold any byte).
struct Param {
    std::string value;
    // When set, Exec sends an SQL NULL and `value` is ignored.
    bool null = false;
    bool bytes = false;
};
Param P(std::string value) { return Param{std::move(value), false, false}; }
// Numbers travel as decimal text, and the server converts them to the type the statement needs at
// that place.
Param P(long long value) { return Param{std::to_string(value), false, false}; }
Param Null() { return Param{"", true, false}; }
Param Bytes(const std::string& value) { return Param{value, false, true}; }

// Never returns. It takes over `result` and clears it, so a caller must not touch or clear it
// afterwards. A null `result` is accepted, as when libpq could not produce one.
[[noreturn]] void Fail(PGconn* conn, PGresult* result) {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = PQerrorMessage(conn);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    PQclear(result);
    // Connection failures (08), shutdowns and restarts (57P01-57P03): the database is away.
    const bool away = PQstatus(conn) != CONNECTION_OK || state == nullptr || std::strncmp(state, "08", 2) == 0 ||
                      std::strncmp(state, "57P0", 4) == 0;
    if (away) throw StoreUnavailable("the database is unavailable: " + message);
    throw std::runtime_error(message);
}

// Runs one statement, with $1, $2 and so on filled from `params` in order. The vectors hold
// pointers into the strings of `params`, which live until the call is over, so nothing is copied.
// A command tag and a set of rows, even an empty one, both count as success; otherwise Fail
// throws.
Result Exec(PGconn* conn, const char* sql, std::initializer_list<Param> params = {}) {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const Param& p : params) {
        values.push_back(p.null ? nullptr : p.value.c_str());
        // libpq reads the length for binary parameters only; text ends at its first zero byte.
        // That is why a run file has to go through Bytes and not P.
        lengths.push_back(static_cast<int>(p.value.size()));
        formats.push_back(p.bytes ? 1 : 0);
    }
    // The null type list lets the server infer each parameter's type from the statement. The final
    // 0 asks for results as text, which Int and Unescape depend on.
    PGresult* r = PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), lengths.data(),
                               formats.data(), 0);
    // A null result means libpq could not send the statement or ran out of memory, and is handled
    // as a fatal error.
    const ExecStatusType status = r != nullptr ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(conn, r);
    return Result(r);
}

// Connections opened on demand up to a bound; a broken one is dropped and a fresh one opened later.
class Pool {
public:
    // Opens nothing yet: the first Take makes the first connection.
    Pool(std::string url, int most) : url_(std::move(url)), most_(most) {}
    // Closes the idle connections only, so each Transaction on this pool must have ended before it
    // goes.
    ~Pool() {
        for (PGconn* conn : idle_) PQfinish(conn);
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Hands out an idle connection or opens a new one, and waits without a time limit while
    // `most_` are in use. Each connection taken must come back through Give, or its place is lost
    // for good. Throws StoreUnavailable when a new one cannot be opened.
    PGconn* Take() {
        {
            std::unique_lock lock(mutex_);
            free_.wait(lock, [&] { return !idle_.empty() || open_ < most_; });
            if (!idle_.empty()) {
                // The one handed back last goes out first.
                PGconn* conn = idle_.back();
                idle_.pop_back();
                return conn;
            }
            // The place is reserved before the lock is released. Connecting can take seconds and
            // runs outside the lock, so other threads can still take and give meanwhile, and the
            // bound holds.
            ++open_;
        }
        std::string error;
        PGconn* conn = Connect(url_, error);
        if (conn != nullptr) {
            // A session setting, so it stays with the connection through all its later
            // transactions.
            PGresult* r = PQexec(conn, "SET statement_timeout = '30s'");
            PQclear(r);
            return conn;
        }
        // No connection came of it: this gives the reserved place back and wakes a waiter, which
        // may then try for itself.
        Give(nullptr);
        throw StoreUnavailable("the database is unavailable: " + error);
    }

    // Takes back what Take handed out, or null for a place whose connection never opened. A
    // connection is kept only when it is up and outside a transaction, so the next user cannot
    // inherit an open or failed one.
    void Give(PGconn* conn) {
        {
            std::lock_guard lock(mutex_);
            if (conn != nullptr && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE) {
                idle_.push_back(conn);
            } else {
                PQfinish(conn);
                --open_;
                // One connection lost usually means the server went away: the idle ones went with it.
                if (conn != nullptr) {
                    // With 5 open, 3 of them idle, and a lent one coming back broken, `open_` goes
                    // from 5 to 4 and then to 1: the other lent connection is still counted and is
                    // judged when it is given back.
                    for (PGconn* other : idle_) PQfinish(other);
                    open_ -= static_cast<int>(idle_.size());
                    idle_.clear();
                }
            }
        }
        // Done after the lock is released, so the woken thread need not wait for it.
        free_.notify_one();
    }

private:
    std::string url_;
    int most_;
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<PGconn*> idle_;
    // Idle and lent connections together, plus places reserved while connecting. Guarded by
    // `mutex_`, as `idle_` is.
    int open_ = 0;
};

// A pooled connection in one transaction: rolled back unless committed, then handed back.
class Transaction {
public:
    // Waits in Take when the pool is used up. A thread holding one Transaction should therefore
    // not open a second: enough threads doing so would wait on each other for ever.
    explicit Transaction(Pool& pool) : pool_(pool), conn_(pool.Take()) {
        try {
            Exec(conn_, "BEGIN");
        } catch (...) {
            // A constructor that throws gets no destructor call, so the connection has to be given
            // back here.
            pool_.Give(conn_);
            throw;
        }
    }
    ~Transaction() {
        // Ends the transaction on an early return or an exception. The methods that only read
        // never commit and rely on this as their normal end. The rollback comes before Give, which
        // keeps only connections with no transaction open.
        if (!done_ && PQstatus(conn_) == CONNECTION_OK) PQclear(PQexec(conn_, "ROLLBACK"));
        pool_.Give(conn_);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // Runs one statement in this transaction. The rows are held by the client, so they can still
    // be read after Commit.
    Result operator()(const char* sql, std::initializer_list<Param> params = {}) { return Exec(conn_, sql, params); }
    // Several statements with no parameters, as a migration holds.
    void Script(const char* sql) {
        // PQexec takes several statements in one string, which PQexecParams refuses. It stops at
        // the first that fails, and the open transaction then undoes those before it.
        PGresult* r = PQexec(conn_, sql);
        if (r == nullptr || PQresultStatus(r) != PGRES_COMMAND_OK) Fail(conn_, r);
        PQclear(r);
    }
    void Commit() {
        Exec(conn_, "COMMIT");
        // Set only once COMMIT has succeeded; if it throws, the destructor still sees the
        // transaction as unfinished.
        done_ = true;
    }

private:
    Pool& pool_;
    PGconn* conn_;
    bool done_ = false;
};

// Seconds on the database's clock, so leases mean the same on every machine.
constexpr const char* kNow = "EXTRACT(EPOCH FROM clock_timestamp())::BIGINT";
// The same with its fraction, for refilling submission buckets.
constexpr const char* kNowExact = "EXTRACT(EPOCH FROM clock_timestamp())::DOUBLE PRECISION";

// The store's methods may be called from several threads: each works on its own pooled connection,
// and what they share in memory is locked or atomic.
class PostgresStore final : public RunStore {
public:
    // At most 16 connections for each process, so up to 16 operations run at once and further ones
    // wait in Take.
    explicit PostgresStore(const std::string& url) : pool_(url, 16) {}

    // Brings the schema up to the last entry of kMigrations in one transaction: a step that fails
    // undoes them all and leaves the old version. A schema newer than this board sets `error` and
    // changes nothing; database failures are thrown.
    void Migrate(std::string& error) {
        Transaction tx(pool_);
        // Held until the transaction ends. The version must be read after it, so that a process
        // that waited here sees what the other one committed.
        tx(kMigrationLock);
        tx("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        // An empty table counts as version 0, a new database.
        const long long version = tx("SELECT COALESCE(MAX(version), 0) FROM schema_version").Int(0, 0);
        const long long known = static_cast<long long>(std::size(kMigrations));
        if (version > known) {
            error = "the database is at schema version " + std::to_string(version) + ", newer than this board's " +
                    std::to_string(known);
            return;
        }
        for (long long v = version; v < known; ++v) {
            // Entry v leads from version v to v + 1. At version 2 with four entries, the loop runs
            // entries 2 and 3 and records versions 3 and 4; at version 4 it does nothing.
            tx.Script(kMigrations[v]);
            tx("INSERT INTO schema_version (version) VALUES ($1)", {P(v + 1)});
        }
        tx.Commit();
    }

    // Checks for a duplicate, then for room in the queue, then the name and its key, and adds the
    // run last. Each refusal returns without a commit, so it leaves nothing behind. The inner
    // block ends the first transaction, and frees its connection, before the second one below
    // begins.
    SubmitResult Submit(const NewRun& run, long long mostPending) override {
        SubmitResult result;
        {
            Transaction tx(pool_);
            // Asked before the queue limit, so sending a run again gives its id even when the
            // queue is full. A rejected run does not count, and its inputs may be sent again.
            if (const Result same = tx("SELECT id FROM runs WHERE inputs_hash = $1 AND status <> 'rejected'",
                                       {P(run.inputsHash)});
                same.Rows() == 1) {
                result.outcome = SubmitOutcome::Duplicate;
                result.id = same.Int(0, 0);
                return result;
            }
            // Runs held as 'error' are outside this count, so they take no room in the queue.
            if (tx("SELECT COUNT(*) FROM runs WHERE status IN ('pending', 'verifying')").Int(0, 0) >= mostPending) {
                result.outcome = SubmitOutcome::QueueFull;
                return result;
            }
            long long nameId = 0;
            const std::string now = NowText();
            // No key sent means a claim to a new name, with `freshKeyHash` stored as its key. With
            // a key, the name must exist already and its stored hash must match.
            if (run.sentKeyHash.empty()) {
                // Two first submissions of one name at once: the unique key lets one insert; the
                // other waits for it, finds the name taken and is refused.
                const Result claim = tx(
                    "INSERT INTO names (name_key, display, key_hash, created) VALUES ($1, $2, $3, $4)"
                    " ON CONFLICT (name_key) DO NOTHING RETURNING id",
                    {P(run.nameKey), P(run.name), P(run.freshKeyHash), P(now)});
                // No row returned means the name is taken; without its key the sender is refused
                // as if the key were wrong.
                if (claim.Rows() != 1) {
                    result.outcome = SubmitOutcome::WrongKey;
                    return result;
                }
                nameId = claim.Int(0, 0);
                result.claimedName = true;
            } else {
                const Result name = tx("SELECT id, key_hash FROM names WHERE name_key = $1", {P(run.nameKey)});
                if (name.Rows() != 1) {
                    result.outcome = SubmitOutcome::UnknownName;
                    return result;
                }
                if (name.Text(0, 1) != run.sentKeyHash) {
                    result.outcome = SubmitOutcome::WrongKey;
                    return result;
                }
                nameId = name.Int(0, 0);
            }
            // The conflict clause repeats the condition of the index runs_live_inputs, which
            // PostgreSQL needs to match a partial index. If the same inputs are being inserted
            // elsewhere, this waits for that transaction; once it commits, no row comes back here.
            const Result insert = tx(
                "INSERT INTO runs (name_id, body, inputs_hash, version, claimed_cm, passes, status, submitted,"
                " address) VALUES ($1, $2, $3, $4, $5, $6, 'pending', $7, $8)"
                " ON CONFLICT (inputs_hash) WHERE status <> 'rejected' DO NOTHING RETURNING id",
                {P(nameId), Bytes(run.body), P(run.inputsHash), P(PrintableAscii(run.version)),
                 P(static_cast<long long>(run.claimedCm)), P(run.passes), P(now), P(run.address)});
            if (insert.Rows() == 1) {
                result.id = insert.Int(0, 0);
                // PostgreSQL delivers the notice at commit, so a listener that wakes up can
                // already see the run, and a rollback sends nothing.
                tx("SELECT pg_notify($1, '')", {P(kRunChannel)});
                tx.Commit();
                return result;
            }
        }
        // The same inputs came through another process a moment ago: nothing of this one is kept.
        Transaction tx(pool_);
        const Result same =
            tx("SELECT id FROM runs WHERE inputs_hash = $1 AND status <> 'rejected'", {P(run.inputsHash)});
        // Starts afresh because `claimedName` may be set from the first transaction, whose
        // rollback took the new name away again.
        result = SubmitResult{};
        result.outcome = SubmitOutcome::Duplicate;
        // The id is 0 if the other run was rejected between the two transactions.
        result.id = same.Rows() == 1 ? same.Int(0, 0) : 0;
        return result;
    }

    // Columns are read by position, so their order here must match RUN_COLUMNS: a change to one
    // needs the same change in the other.
    static std::vector<RunRecord> ReadRuns(const Result& read) {
        std::vector<RunRecord> runs;
        for (int row = 0; row < read.Rows(); ++row) {
            RunRecord run;
            run.id = read.Int(row, 0);
            run.name = read.Text(row, 1);
            run.status = read.Text(row, 2);
            // Finish stores a distance for verified runs only; for others the column is NULL and
            // the field keeps its default.
            if (!read.IsNull(row, 3)) run.distanceCm = static_cast<std::uint32_t>(read.Int(row, 3));
            run.claimedCm = static_cast<std::uint32_t>(read.Int(row, 4));
            run.passes = read.Int(row, 5);
            run.version = read.Text(row, 6);
            run.submitted = read.Text(row, 7);
            run.reason = read.Text(row, 8);
            runs.push_back(std::move(run));
        }
        return runs;
    }

    // An unknown id gives nullopt. Columns are read by position, in the order of this method's own
    // SELECT.
    std::optional<RunRecord> Run(long long id) override {
        Transaction tx(pool_);
        const Result read =
            tx("SELECT r.id, n.display, r.status, r.distance_cm, r.claimed_cm, r.passes, r.version, r.submitted,"
               " r.reason FROM runs r JOIN names n ON n.id = r.name_id WHERE r.id = $1",
               {P(id)});
        if (read.Rows() != 1) return std::nullopt;
        RunRecord run;
        run.id = read.Int(0, 0);
        run.name = read.Text(0, 1);
        run.status = read.Text(0, 2);
        if (!read.IsNull(0, 3)) run.distanceCm = static_cast<std::uint32_t>(read.Int(0, 3));
        run.claimedCm = static_cast<std::uint32_t>(read.Int(0, 4));
        run.passes = read.Int(0, 5);
        run.version = read.Text(0, 6);
        run.submitted = read.Text(0, 7);
        run.reason = read.Text(0, 8);
        return run;
    }

    // The run file exactly as submitted, whatever the run's status; nullopt for an unknown id.
    std::optional<std::string> RunBody(long long id) override {
        Transaction tx(pool_);
        const Result read = tx("SELECT body FROM runs WHERE id = $1", {P(id)});
        if (read.Rows() != 1) return std::nullopt;
        return Unescape(read, 0, 0);
    }

    std::vector<TopEntry> Top(int limit) override {
        Transaction tx(pool_);
        // Each player's best once, read in rank order; the earlier of two equal runs first.
        const Result read = tx(
            "SELECT b.run_id, n.display, b.distance_cm, b.passes, b.submitted FROM player_bests b"
            " JOIN names n ON n.id = b.name_id ORDER BY b.distance_cm DESC, b.run_id ASC LIMIT $1",
            {P(static_cast<long long>(limit))});
        std::vector<TopEntry> entries;
        for (int row = 0; row < read.Rows(); ++row) {
            TopEntry entry;
            entry.id = read.Int(row, 0);
            entry.name = read.Text(row, 1);
            entry.distanceCm = static_cast<std::uint32_t>(read.Int(row, 2));
            entry.passes = read.Int(row, 3);
            // Keeps the first ten characters of the stored time, the part that serves as the date.
            entry.date = read.Text(row, 4).substr(0, 10);
            AppendRanked(entries, std::move(entry));
        }
        return entries;
    }

    // For a best of 123456 cm the span is 123. If the spans from 124 up hold 40 players and 2
    // bests lie above 123456 and below 124000, the rank is 1 + 40 + 2 = 43. Equal distances are
    // not counted, so players who tie share a rank. An unknown name gives nullopt.
    std::optional<PlayerStanding> Player(const std::string& nameKey) override {
        Transaction tx(pool_);
        // The rank: one more than the bests further than this one, from the 10 m counts above its own
        // 10 m and the index within it. One statement, so one snapshot.
        const Result read = tx(
            "SELECT n.display, b.distance_cm, b.run_id,"
            " CASE WHEN b.name_id IS NULL THEN NULL ELSE 1"
            "  + (SELECT COALESCE(SUM(s.players), 0) FROM best_spans s WHERE s.span > b.distance_cm / 1000)::BIGINT"
            "  + (SELECT COUNT(*) FROM player_bests o WHERE o.distance_cm > b.distance_cm"
            "     AND o.distance_cm < (b.distance_cm / 1000 + 1) * 1000) END,"
            " (SELECT COUNT(*) FROM runs r WHERE r.name_id = n.id)"
            " FROM names n LEFT JOIN player_bests b ON b.name_id = n.id WHERE n.name_key = $1",
            {P(nameKey)});
        if (read.Rows() != 1) return std::nullopt;
        PlayerStanding player;
        player.name = read.Text(0, 0);
        // A player with no verified run has no row in player_bests, and the outer join gives
        // NULLs: the best and the rank stay unset, while `runs` still counts runs of any status.
        if (!read.IsNull(0, 1)) {
            player.bestCm = static_cast<std::uint32_t>(read.Int(0, 1));
            player.bestId = read.Int(0, 2);
            player.rank = read.Int(0, 3);
        }
        player.runs = read.Int(0, 4);
        return player;
    }

    // Newest first and of any status. An unknown name gives an empty list, the same as a name
    // without runs.
    std::vector<RunRecord> PlayerRuns(const std::string& nameKey, int limit) override {
        Transaction tx(pool_);
        return ReadRuns(tx("SELECT " RUN_COLUMNS " FROM runs r JOIN names n ON n.id = r.name_id"
                           " WHERE n.name_key = $1 ORDER BY r.id DESC LIMIT $2",
                           {P(nameKey), P(static_cast<long long>(limit))}));
    }

    // Runs in the order of their ids, so the last id of one page is the `afterId` of the next.
    std::vector<RunRecord> RunsAfter(long long afterId, int limit) override {
        Transaction tx(pool_);
        return ReadRuns(tx("SELECT " RUN_COLUMNS " FROM runs r JOIN names n ON n.id = r.name_id"
                           " WHERE r.id > $1 ORDER BY r.id LIMIT $2",
                           {P(afterId), P(static_cast<long long>(limit))}));
    }

    // Leases the oldest waiting run to the caller, or gives nullopt when there is none. The new
    // token replaces that of a lease that ran out, so a late Finish by the earlier holder no
    // longer matches.
    std::optional<VerifyJob> Claim(int leaseSeconds) override {
        long long token = 0;
        {
            // The generator is shared by all threads and not made for use by several at once. The
            // lock is dropped before the wait for a connection.
            std::lock_guard lock(randomMutex_);
            // The shift clears the top bit, so the number is never negative and fits a BIGINT.
            token = static_cast<long long>(random_() >> 1);
        }
        Transaction tx(pool_);
        // Runs another worker holds are skipped, not waited for; a lease that ran out is fair game.
        const std::string sql =
            std::string("UPDATE runs SET status = 'verifying', lease_until = ") + kNow +
            " + $1, lease_token = $2, attempts = attempts + 1 WHERE id = ("
            "  SELECT id FROM runs WHERE status = 'pending' OR (status = 'verifying' AND lease_until < " +
            kNow +
            ")  ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED)"
            " RETURNING id, attempts, body, version, passes";
        const Result next = tx(sql.c_str(), {P(static_cast<long long>(leaseSeconds)), P(token)});
        if (next.Rows() != 1) return std::nullopt;
        // Committed before the job is handed out: the lease has to be on record before any work
        // starts, and the row lock must not last as long as the verification.
        tx.Commit();
        VerifyJob job;
        job.id = next.Int(0, 0);
        // Counted after the update, so the first claim of a run gives 1. A run put back by
        // TryAgain keeps its count.
        job.attempt = static_cast<int>(next.Int(0, 1));
        job.body = Unescape(next, 0, 2);
        job.version = next.Text(0, 3);
        job.passes = next.Int(0, 4);
        job.leaseToken = token;
        return job;
    }

    // Records the verdict only if the run is still held under this job's token; false means the
    // lease has passed on or a verdict is already in. The lease time itself is not checked, so a
    // late verdict still counts while nobody else has claimed the run.
    bool Finish(const VerifyJob& job, Verdict verdict, std::uint32_t distanceCm, const std::string& reason) override {
        Transaction tx(pool_);
        // TryAgain puts the run back in the queue and drops `reason` and `distanceCm`. Any other
        // verdict moves it out of 'verifying', so a second Finish with the same token finds no
        // row.
        Result done = verdict == Verdict::TryAgain
                          ? tx("UPDATE runs SET status = 'pending', lease_until = NULL, lease_token = NULL"
                               " WHERE id = $1 AND status = 'verifying' AND lease_token = $2 RETURNING id",
                               {P(job.id), P(job.leaseToken)})
                          : tx("UPDATE runs SET status = $3, distance_cm = $4, reason = $5, decided = $6,"
                               " verdicts = verdicts + 1, lease_until = NULL"
                               " WHERE id = $1 AND status = 'verifying' AND lease_token = $2 RETURNING id",
                               {P(job.id), P(job.leaseToken),
                                P(std::string(verdict == Verdict::Verified  ? "verified"
                                              : verdict == Verdict::Error ? "error"
                                                                          : "rejected")),
                                verdict == Verdict::Verified ? P(static_cast<long long>(distanceCm)) : Null(),
                                P(reason), P(NowText())});
        const bool mine = done.Rows() == 1;
        // In the same transaction, so the verdict and the player's best appear together; the
        // statement sees the 'verified' status set just above. When an earlier run of equal
        // distance takes over as best, the trigger takes 1 off its span and adds 1 back, and the
        // count stands.
        if (mine && verdict == Verdict::Verified) tx(kKeepBest, {P(job.id)});
        tx.Commit();
        // After the commit, so a verdict that failed to commit is not counted.
        if (mine && verdict != Verdict::TryAgain) ++verdictsRecorded;
        return mine;
    }

    // `totals` is separate because it counts two whole tables; without it `runs` and `players`
    // keep their defaults.
    StoreFigures Figures(bool totals) override {
        Transaction tx(pool_);
        StoreFigures figures;
        const Result queue = tx(
            "SELECT COUNT(*), COALESCE(GREATEST(0, EXTRACT(EPOCH FROM clock_timestamp() -"
            " MIN(submitted)::timestamptz)), 0)::DOUBLE PRECISION FROM runs WHERE status IN ('pending', 'verifying')");
        figures.waiting = queue.Int(0, 0);
        // An empty queue gives 0, and so does a submission time ahead of the database's clock.
        // Read as a double, since Int would drop the fraction.
        figures.oldestWaitingSeconds = std::strtod(queue.Text(0, 1).c_str(), nullptr);
        if (totals) {
            const Result count = tx("SELECT (SELECT COUNT(*) FROM runs), (SELECT COUNT(*) FROM names)");
            figures.runs = count.Int(0, 0);
            figures.players = count.Int(0, 1);
        }
        return figures;
    }

    // A bucket holds `perMinute` tokens, and an address's first submission leaves one fewer. At 6
    // a minute a token comes back every 10 seconds: from 0.4 tokens, 5 seconds bring 0.9 and a
    // refusal, 6 seconds bring 1.0 and the token is taken.
    std::optional<bool> TakeSubmission(const std::string& address, int perMinute) override {
        // One statement: the bucket refilled by the time since its last use, then one token taken
        // only when one is there; the row's lock orders two web processes taking at once.
        Transaction tx(pool_);
        const std::string sql = std::string(
            "INSERT INTO submit_buckets AS b (address, tokens, at) VALUES ($1, $2::DOUBLE PRECISION - 1, ") +
            kNowExact +
            ") ON CONFLICT (address) DO UPDATE SET tokens = LEAST($2::DOUBLE PRECISION, b.tokens + (" + kNowExact +
            " - b.at) * $2::DOUBLE PRECISION / 60) - 1, at = " + kNowExact +
            " WHERE LEAST($2::DOUBLE PRECISION, b.tokens + (" + kNowExact +
            " - b.at) * $2::DOUBLE PRECISION / 60) >= 1 RETURNING tokens";
        // A refusal updates no row and returns none. The stored tokens and time stay as they were,
        // so trying again too early does not put off the next token.
        const bool taken = tx(sql.c_str(), {P(address), P(static_cast<long long>(perMinute))}).Rows() == 1;
        // Full buckets say nothing: now and then they are dropped, so the table stays small.
        if (++takes_ % 1000 == 0)
            tx((std::string("DELETE FROM submit_buckets WHERE tokens + (") + kNowExact +
                " - at) * $1::DOUBLE PRECISION / 60 >= $1::DOUBLE PRECISION")
                   .c_str(),
               {P(static_cast<long long>(perMinute))});
        // Reached after a refusal too, so the clean-up above is kept either way. Dropping a full
        // bucket changes nothing for its address: a new row starts with the same `perMinute` - 1
        // tokens that a full one is left with.
        tx.Commit();
        return taken;
    }

private:
    // A bytea column in text form ("\x3c3f...") back to its bytes.
    static std::string Unescape(const Result& result, int row, int col) {
        const std::string text = result.Text(row, col);
        std::size_t length = 0;
        // The text form holds no zero bytes, so its C string is complete. The decoded body may
        // hold them, so it is copied by `length`.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text.c_str()), &length);
        if (bytes == nullptr) throw std::runtime_error("out of memory");
        std::string body(reinterpret_cast<const char*>(bytes), length);
        // libpq allocated the buffer, so libpq's own function must free it.
        PQfreemem(bytes);
        return body;
    }

    Pool pool_;
    // Calls to TakeSubmission in this process, refused ones included; it only times the clean-up,
    // at each thousandth call.
    std::atomic<std::uint64_t> takes_{0};
    // Guards `random_`.
    std::mutex randomMutex_;
    std::mt19937_64 random_{std::random_device{}()};
};
}  // namespace

// Gives null with `error` set when the database cannot be reached or migrated, and does not throw
// for it. `error` must be empty on entry: any text already in it is taken as a failure.
std::unique_ptr<RunStore> OpenPostgresStore(const std::string& url, std::string& error) {
    auto store = std::make_unique<PostgresStore>(url);
    try {
        store->Migrate(error);
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    if (!error.empty()) return nullptr;
    return store;
}

// The thread starts at once, so `wake` may be called before the constructor returns. It runs on
// that thread, and whatever it touches must be ready by then and outlive this object.
RunNotices::RunNotices(std::string url, std::function<void()> wake)
    : url_(std::move(url)), wake_(std::move(wake)), thread_([this] { Listen(); }) {}

// Waits for the thread: about a quarter second while listening, longer if it is in the middle of
// connecting. It must not run from within `wake`, since a thread cannot join itself.
RunNotices::~RunNotices() {
    stopping_ = true;
    thread_.join();
}

// Keeps one connection of its own, outside the pool, because LISTEN belongs to a session and must
// stay open. When the connection fails or is lost, the loop closes it, pauses and starts again.
void RunNotices::Listen() {
    while (!stopping_) {
        std::string error;
        PGconn* conn = Connect(url_, error);
        PGresult* listening = conn != nullptr ? PQexec(conn, "LISTEN stonestomp_runs") : nullptr;
        const bool ok = listening != nullptr && PQresultStatus(listening) == PGRES_COMMAND_OK;
        PQclear(listening);
        // Notices sent while nobody was listening are lost, so one wake after each LISTEN makes up
        // for runs that came before it.
        if (ok) wake_();
        // Wait on the socket a quarter second at a time, so the board can stop promptly.
        while (ok && !stopping_ && PQstatus(conn) == CONNECTION_OK) {
            pollfd watch{PQsocket(conn), POLLIN, 0};
            // A timeout gives 0 and an interrupted wait a negative number; both go round again and
            // check `stopping_`.
            if (poll(&watch, 1, 250) > 0) {
                // Zero means the connection is in trouble: leave the loop and connect again.
                if (PQconsumeInput(conn) == 0) break;
                bool any = false;
                // Takes all the notices that have arrived before waking, so a burst of ten causes
                // a single wake.
                while (PGnotify* notice = PQnotifies(conn)) {
                    any = true;
                    PQfreemem(notice);
                }
                if (any) wake_();
            }
        }
        // Also reached with null when connecting failed, which PQfinish ignores.
        PQfinish(conn);
        // Four quarter seconds make a pause of about one second between attempts, cut short when
        // the board stops.
        for (int i = 0; i < 4 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}
