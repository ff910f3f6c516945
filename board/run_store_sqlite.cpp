// The SQLite store: one connection owned by this process, versioned migrations, bound parameters
// in every statement, one transaction per operation.
#include <sqlite3.h>
#include <chrono>
#include <ctime>
#include <mutex>
#include <random>
#include "board/run_store.h"
#include "board/store_backup.h"

namespace {
// A run as RunRecord holds it, for ReadRuns.
#define RUN_COLUMNS "r.id, n.display, r.status, r.distance_cm, r.claimed_cm, r.passes, r.version, r.submitted, r.reason"
// Each entry moves the schema one version on; never edit one that has shipped, add another.
const char* const kMigrations[] = {
    R"(CREATE TABLE names (
         id INTEGER PRIMARY KEY,
         name_key TEXT NOT NULL UNIQUE,
         display TEXT NOT NULL,
         key_hash TEXT NOT NULL,
         created TEXT NOT NULL);
       CREATE TABLE runs (
         id INTEGER PRIMARY KEY,
         name_id INTEGER NOT NULL REFERENCES names(id),
         body TEXT NOT NULL,
         inputs_hash TEXT NOT NULL,
         version TEXT NOT NULL,
         claimed_cm INTEGER NOT NULL,
         passes INTEGER NOT NULL,
         status TEXT NOT NULL CHECK (status IN ('pending', 'verifying', 'verified', 'rejected')),
         distance_cm INTEGER,
         reason TEXT NOT NULL DEFAULT '',
         submitted TEXT NOT NULL,
         address TEXT NOT NULL,
         lease_until INTEGER,
         lease_token INTEGER,
         attempts INTEGER NOT NULL DEFAULT 0,
         verdicts INTEGER NOT NULL DEFAULT 0,
         decided TEXT);
       -- A game's inputs are on the board once, unless that run was rejected.
       CREATE UNIQUE INDEX runs_live_inputs ON runs(inputs_hash) WHERE status <> 'rejected';
       CREATE INDEX runs_queue ON runs(status, id);
       CREATE INDEX runs_board ON runs(status, name_id, distance_cm);)",
    // Each player's best verified run, read in rank order from its index; the earlier of two equal
    // runs is the best. Filled from the runs already verified.
    R"(CREATE TABLE player_bests (
         name_id INTEGER PRIMARY KEY REFERENCES names(id),
         run_id INTEGER NOT NULL REFERENCES runs(id),
         distance_cm INTEGER NOT NULL,
         passes INTEGER NOT NULL,
         submitted TEXT NOT NULL);
       INSERT INTO player_bests (name_id, run_id, distance_cm, passes, submitted)
         SELECT r.name_id, r.id, r.distance_cm, r.passes, r.submitted FROM runs r
         WHERE r.status = 'verified' AND r.id = (SELECT b.id FROM runs b
           WHERE b.name_id = r.name_id AND b.status = 'verified' ORDER BY b.distance_cm DESC, b.id ASC LIMIT 1);
       CREATE INDEX player_bests_ranked ON player_bests(distance_cm DESC, run_id);
       -- Bests counted by each 10 m of distance, so a rank adds up these counts and counts one-by-one
       -- only the bests within the player's own 10 m. Kept by the triggers below.
       CREATE TABLE best_spans (
         span INTEGER PRIMARY KEY,
         players INTEGER NOT NULL);
       INSERT INTO best_spans (span, players)
         SELECT distance_cm / 1000, COUNT(*) FROM player_bests GROUP BY distance_cm / 1000;
       CREATE TRIGGER player_best_added AFTER INSERT ON player_bests BEGIN
         INSERT INTO best_spans (span, players) VALUES (NEW.distance_cm / 1000, 1)
           ON CONFLICT (span) DO UPDATE SET players = players + 1;
       END;
       CREATE TRIGGER player_best_moved AFTER UPDATE OF distance_cm ON player_bests BEGIN
         UPDATE best_spans SET players = players - 1 WHERE span = OLD.distance_cm / 1000;
         INSERT INTO best_spans (span, players) VALUES (NEW.distance_cm / 1000, 1)
           ON CONFLICT (span) DO UPDATE SET players = players + 1;
       END;
       CREATE INDEX runs_player ON runs(name_id);)",
    // 3: 'error', a run the board could not verify in all its attempts, held for the operator. Only a
    // CHECK is loosened, which changes nothing stored: the schema's text is edited in place (SQLite's
    // way for such a change), and Prepare makes the connection read it again.
    R"(PRAGMA writable_schema = ON;
       UPDATE sqlite_schema SET sql = replace(sql,
           'CHECK (status IN (''pending'', ''verifying'', ''verified'', ''rejected''))',
           'CHECK (status IN (''pending'', ''verifying'', ''verified'', ''rejected'', ''error''))')
         WHERE type = 'table' AND name = 'runs';
       PRAGMA writable_schema = OFF;)",
};

// A verified run becomes its player's best when it goes further, or as far and was sent earlier.
const char* const kKeepBest =
    "INSERT INTO player_bests (name_id, run_id, distance_cm, passes, submitted)"
    " SELECT name_id, id, distance_cm, passes, submitted FROM runs WHERE id = ? AND status = 'verified'"
    " ON CONFLICT (name_id) DO UPDATE SET run_id = excluded.run_id, distance_cm = excluded.distance_cm,"
    " passes = excluded.passes, submitted = excluded.submitted"
    " WHERE excluded.distance_cm > player_bests.distance_cm"
    " OR (excluded.distance_cm = player_bests.distance_cm AND excluded.run_id < player_bests.run_id)";

// Wall-clock seconds since the epoch, the unit in which lease_until is stored and compared.
long long NowSeconds() { return static_cast<long long>(std::time(nullptr)); }

// One prepared statement, finalized on leaving scope.
class Statement {
public:
    // The length of -1 makes SQLite read up to the terminating zero, and one statement is compiled
    // from the text. On failure s_ stays null, ok() is false and sqlite3_errmsg on the connection
    // holds the cause.
    Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK; }
    // Finalizing also ends a read that stopped at a row before reaching the end. A null statement
    // is a harmless no-op here, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return ok_; }
    // Parameters count from 1, whereas the column readers below count from 0. Returning the
    // statement lets a call chain its bindings and finish with Step().
    Statement& Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite take its own copy at once, so a temporary such as the
        // result of NowText() may be bound and gone before Step() runs. The explicit size keeps
        // zero bytes inside the text.
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, long long v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    // Gives SQLITE_ROW while there is a row to read and SQLITE_DONE at the end. A write counts as
    // successful only on SQLITE_DONE, which is what the callers compare with.
    int Step() { return sqlite3_step(s_); }
    // A NULL column reads as 0 here, so columns where NULL has a meaning of its own are tested
    // with IsNull first.
    long long Int(int i) { return sqlite3_column_int64(s_, i); }
    bool IsNull(int i) { return sqlite3_column_type(s_, i) == SQLITE_NULL; }
    std::string Text(int i) {
        // The text is fetched before its byte count, because sqlite3_column_text may convert the
        // value and the count has to describe the converted form. NULL becomes an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
        return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s_, i))) : "";
    }

private:
    sqlite3_stmt* s_ = nullptr;
    bool ok_ = false;
};

// Public methods take mutex_ themselves and the private helpers do not, so a method holding the
// lock must not call another public one: std::mutex is not recursive. Backup is the exception,
// handing the mutex on to be taken in short turns.
class SqliteStore final : public RunStore {
public:
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    // The store owns the connection from construction on. sqlite3_close refuses while statements
    // are unfinalized, which is why a Statement lives inside one method call and is not kept as a
    // member.
    ~SqliteStore() override { sqlite3_close(db_); }

    // Sets the connection up, brings the schema to the newest version and requeues interrupted
    // runs. It takes no lock, so it has to finish before the store is handed to other threads, as
    // OpenSqliteStore does.
    bool Prepare(std::string& error) {
        const char* setup =
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"
            "PRAGMA locking_mode=EXCLUSIVE; PRAGMA busy_timeout=2000;"
            "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);";
        if (!Exec(setup, error)) return false;
        long long version = 0;
        {
            // A new database has an empty table, where MAX gives NULL and COALESCE turns it into
            // version 0. The inner block finalizes this read before the first migration opens its
            // transaction.
            Statement read(db_, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
            if (!read.ok() || read.Step() != SQLITE_ROW) return error = sqlite3_errmsg(db_), false;
            version = read.Int(0);
        }
        const long long known = static_cast<long long>(std::size(kMigrations));
        // A newer schema may hold columns or states this code does not know, so the store refuses
        // to open rather than write to it.
        if (version > known) {
            error = "the database is at schema version " + std::to_string(version) + ", newer than this board's " +
                    std::to_string(known);
            return false;
        }
        // Entry v takes the schema from version v to v + 1. A database at version 1 with three
        // entries known runs kMigrations[1] and kMigrations[2], recording 2 and then 3; one
        // already at 3 skips the loop.
        for (long long v = version; v < known; ++v) {
            // The migration and its version row share a transaction, so a failure leaves the
            // database at the last completed version and the next start resumes there.
            if (!Exec("BEGIN IMMEDIATE", error)) return false;
            Statement mark(db_, "INSERT INTO schema_version (version) VALUES (?)");
            if (!Exec(kMigrations[v], error) || !mark.ok() || mark.Bind(1, v + 1).Step() != SQLITE_DONE) {
                // Exec fills in error when the migration's own SQL fails. It is still empty when
                // the version row was what failed, and then the message must be read before
                // ROLLBACK replaces it.
                if (error.empty()) error = sqlite3_errmsg(db_);
                Exec("ROLLBACK", error);
                return false;
            }
            if (!Exec("COMMIT", error)) return false;
            // A schema edited in place is read again once its version number moves.
            long long schema = 0;
            {
                // This is SQLite's internal schema counter in the file header, not the
                // schema_version table above. The two share a name but hold unrelated numbers.
                Statement read(db_, "PRAGMA schema_version");
                if (!read.ok() || read.Step() != SQLITE_ROW) return error = sqlite3_errmsg(db_), false;
                schema = read.Int(0);
            }
            if (!Exec(("PRAGMA schema_version = " + std::to_string(schema + 1)).c_str(), error)) return false;
        }
        // This process owns the file alone, so a run left verifying was left by a board that died.
        return Exec("UPDATE runs SET status = 'pending', lease_until = NULL WHERE status = 'verifying'", error);
    }

    // Checks run from the cheapest answer to the sender to the costliest: the same inputs, a full
    // queue, the name and its key, then the inserts. The early returns have written nothing, and
    // their transaction is rolled back on the way out.
    SubmitResult Submit(const NewRun& run, long long mostPending) override {
        std::lock_guard lock(mutex_);
        SubmitResult result;
        // Declared after the lock and before the statements, so on leaving, the statements are
        // finalized first, then the transaction ends, and the mutex is released last.
        Transaction tx(*this);
        {
            // The condition matches the partial unique index runs_live_inputs, so a repeat is
            // reported with the id of the run already held instead of failing at the insert.
            // Inputs whose earlier run was rejected may be sent again.
            Statement same(db_, "SELECT id FROM runs WHERE inputs_hash = ? AND status <> 'rejected'");
            if (same.Bind(1, run.inputsHash).Step() == SQLITE_ROW) {
                // Tested before the queue limit, so sending a run again still yields its id while
                // the queue is full.
                result.outcome = SubmitOutcome::Duplicate;
                result.id = same.Int(0);
                return result;
            }
        }
        {
            Statement waiting(db_, "SELECT COUNT(*) FROM runs WHERE status IN ('pending', 'verifying')");
            // Runs being verified count toward the limit as well as those pending. With a limit of
            // 100, the run that finds 99 waiting is accepted and the one that finds 100 is
            // refused.
            if (waiting.Step() == SQLITE_ROW && waiting.Int(0) >= mostPending) {
                result.outcome = SubmitOutcome::QueueFull;
                return result;
            }
        }
        // Zero stands for a name not yet claimed; the ids SQLite assigns in this table start at 1.
        long long nameId = 0;
        {
            Statement name(db_, "SELECT id, key_hash FROM names WHERE name_key = ?");
            if (name.Bind(1, run.nameKey).Step() == SQLITE_ROW) {
                // A taken name needs the matching key hash, and sending no key is refused like
                // sending a wrong one. That keeps a second player from adding runs under the first
                // one's name.
                if (run.sentKeyHash.empty() || name.Text(1) != run.sentKeyHash) {
                    result.outcome = SubmitOutcome::WrongKey;
                    return result;
                }
                nameId = name.Int(0);
            } else if (!run.sentKeyHash.empty()) {
                // A key was sent for a name the board does not hold. Claiming the name here would
                // store freshKeyHash, not the hash of the key the sender already has, so the run
                // is turned away instead.
                result.outcome = SubmitOutcome::UnknownName;
                return result;
            }
        }
        // One timestamp serves both inserts, so a name claimed by this run has the same created
        // time as the run's submitted time.
        const std::string now = NowText();
        if (nameId == 0) {
            Statement claim(db_, "INSERT INTO names (name_key, display, key_hash, created) VALUES (?, ?, ?, ?)");
            // The name is claimed in the same transaction as its first run. If the run's insert
            // throws, the claim is rolled back too and the name stays free.
            if (claim.Bind(1, run.nameKey).Bind(2, run.name).Bind(3, run.freshKeyHash).Bind(4, now).Step() !=
                SQLITE_DONE)
                throw StoreError(sqlite3_errmsg(db_));
            // Must be read before the run is inserted, since that insert replaces the connection's
            // last row id.
            nameId = sqlite3_last_insert_rowid(db_);
            result.claimedName = true;
        }
        Statement insert(db_,
                         "INSERT INTO runs (name_id, body, inputs_hash, version, claimed_cm, passes, status,"
                         " submitted, address) VALUES (?, ?, ?, ?, ?, ?, 'pending', ?, ?)");
        insert.Bind(1, nameId).Bind(2, run.body).Bind(3, run.inputsHash).Bind(4, run.version);
        insert.Bind(5, static_cast<long long>(run.claimedCm)).Bind(6, run.passes).Bind(7, now).Bind(8, run.address);
        if (insert.Step() != SQLITE_DONE) throw StoreError(sqlite3_errmsg(db_));
        // Taken under the mutex and before another insert on this connection, so it is the id of
        // the run just stored.
        result.id = sqlite3_last_insert_rowid(db_);
        tx.Commit();
        return result;
    }

    // Reads the remaining rows by position, so the query must select the nine columns of
    // RUN_COLUMNS in that order. The caller prepares and binds the statement and holds mutex_
    // until this returns.
    static std::vector<RunRecord> ReadRuns(Statement& read) {
        std::vector<RunRecord> runs;
        while (read.Step() == SQLITE_ROW) {
            RunRecord run;
            run.id = read.Int(0);
            run.name = read.Text(1);
            run.status = read.Text(2);
            // distance_cm is NULL until a run is verified, and stays NULL for a rejected one. The
            // field is then left unset, so that no distance is not mistaken for a distance of
            // zero.
            if (!read.IsNull(3)) run.distanceCm = static_cast<std::uint32_t>(read.Int(3));
            run.claimedCm = static_cast<std::uint32_t>(read.Int(4));
            run.passes = read.Int(5);
            run.version = read.Text(6);
            run.submitted = read.Text(7);
            run.reason = read.Text(8);
            runs.push_back(std::move(run));
        }
        return runs;
    }

    std::optional<RunRecord> Run(long long id) override {
        std::lock_guard lock(mutex_);
        Statement read(db_,
                       "SELECT r.id, n.display, r.status, r.distance_cm, r.claimed_cm, r.passes, r.version,"
                       " r.submitted, r.reason FROM runs r JOIN names n ON n.id = r.name_id WHERE r.id = ?");
        read.Bind(1, id);
        std::vector<RunRecord> runs = ReadRuns(read);
        if (runs.empty()) return std::nullopt;
        // The id is the primary key, so there is one record at most. Moving it avoids copying its
        // strings into the optional.
        return std::move(runs.front());
    }

    std::optional<std::string> RunBody(long long id) override {
        std::lock_guard lock(mutex_);
        Statement read(db_, "SELECT body FROM runs WHERE id = ?");
        // An unknown id gives nullopt, distinct from a stored body that is empty.
        if (read.Bind(1, id).Step() != SQLITE_ROW) return std::nullopt;
        return read.Text(0);
    }

    std::vector<TopEntry> Top(int limit) override {
        std::lock_guard lock(mutex_);
        // Each player's best once, read in rank order; the earlier of two equal runs first.
        Statement read(db_,
                       "SELECT b.run_id, n.display, b.distance_cm, b.passes, b.submitted FROM player_bests b"
                       " JOIN names n ON n.id = b.name_id ORDER BY b.distance_cm DESC, b.run_id ASC LIMIT ?");
        // SQLite reads a negative LIMIT as no limit, so the caller's number has to be zero or more
        // for it to bound the list.
        read.Bind(1, static_cast<long long>(limit));
        std::vector<TopEntry> entries;
        while (read.Step() == SQLITE_ROW) {
            TopEntry entry;
            entry.id = read.Int(0);
            entry.name = read.Text(1);
            entry.distanceCm = static_cast<std::uint32_t>(read.Int(2));
            entry.passes = read.Int(3);
            // Keeps the first ten characters of the submission time; a shorter text is kept whole.
            entry.date = read.Text(4).substr(0, 10);
            // Entries must arrive in the query's order, furthest first, since the list built so
            // far is passed along with the new entry.
            AppendRanked(entries, std::move(entry));
        }
        return entries;
    }

    // For a best of 222208 cm the span is 222. The rank is 1, plus the players counted in spans
    // 223 and up, plus the bests above 222208 and below 223000. Equal distances therefore share a
    // rank: two players at 222208 with three further ahead are both ranked 4.
    std::optional<PlayerStanding> Player(const std::string& nameKey) override {
        std::lock_guard lock(mutex_);
        // The rank: one more than the bests further than this one, from the 10 m counts above its own
        // 10 m and the index within it.
        Statement read(db_,
                       "SELECT n.display, b.distance_cm, b.run_id,"
                       " CASE WHEN b.name_id IS NULL THEN NULL ELSE 1"
                       "  + (SELECT COALESCE(SUM(s.players), 0) FROM best_spans s WHERE s.span > b.distance_cm / 1000)"
                       "  + (SELECT COUNT(*) FROM player_bests o WHERE o.distance_cm > b.distance_cm"
                       "     AND o.distance_cm < (b.distance_cm / 1000 + 1) * 1000) END,"
                       " (SELECT COUNT(*) FROM runs r WHERE r.name_id = n.id)"
                       " FROM names n LEFT JOIN player_bests b ON b.name_id = n.id WHERE n.name_key = ?");
        if (read.Bind(1, nameKey).Step() != SQLITE_ROW) return std::nullopt;
        PlayerStanding player;
        player.name = read.Text(0);
        // The left join returns a row for a known name that has no verified run yet. Distance, run
        // id and rank are then NULL together, so one test covers the three, while the run count
        // below is still filled in.
        if (!read.IsNull(1)) {
            player.bestCm = static_cast<std::uint32_t>(read.Int(1));
            player.bestId = read.Int(2);
            player.rank = read.Int(3);
        }
        // Counts the player's runs in whatever status, so it can be above zero for a player with
        // no best.
        player.runs = read.Int(4);
        return player;
    }

    std::vector<RunRecord> PlayerRuns(const std::string& nameKey, int limit) override {
        std::lock_guard lock(mutex_);
        Statement read(db_, "SELECT " RUN_COLUMNS " FROM runs r JOIN names n ON n.id = r.name_id"
                            " WHERE n.name_key = ? ORDER BY r.id DESC LIMIT ?");
        // Newest first. An unknown name gives an empty list, the same as a known name without
        // runs, so callers that need to tell them apart use Player.
        read.Bind(1, nameKey).Bind(2, static_cast<long long>(limit));
        return ReadRuns(read);
    }

    std::vector<RunRecord> RunsAfter(long long afterId, int limit) override {
        std::lock_guard lock(mutex_);
        Statement read(db_, "SELECT " RUN_COLUMNS " FROM runs r JOIN names n ON n.id = r.name_id"
                            " WHERE r.id > ? ORDER BY r.id LIMIT ?");
        // Pages by id instead of by offset: passing the last id received gives the next page, and
        // runs added meanwhile neither shift nor repeat entries. An afterId of 0 starts at the
        // beginning.
        read.Bind(1, afterId).Bind(2, static_cast<long long>(limit));
        return ReadRuns(read);
    }

    // Hands out the oldest run that is pending or whose lease has run out. Selecting and leasing
    // share one transaction under the mutex, so two workers cannot be given the same run while its
    // lease holds.
    std::optional<VerifyJob> Claim(int leaseSeconds) override {
        std::lock_guard lock(mutex_);
        Transaction tx(*this);
        const long long now = NowSeconds();
        Statement next(db_,
                       "SELECT id, attempts, body, version, passes FROM runs WHERE status = 'pending'"
                       " OR (status = 'verifying' AND lease_until < ?) ORDER BY id LIMIT 1");
        // The comparison is strict: a lease of 60 seconds taken at 1000 ends at 1060, and the run
        // can be taken over from 1061. With no run waiting, the empty transaction is rolled back.
        if (next.Bind(1, now).Step() != SQLITE_ROW) return std::nullopt;
        VerifyJob job;
        job.id = next.Int(0);
        // The stored count is from before this claim, so adding one matches what the update below
        // writes. Counting at the claim, not at the verdict, means an attempt whose worker dies is
        // counted too.
        job.attempt = static_cast<int>(next.Int(1)) + 1;
        job.body = next.Text(2);
        job.version = next.Text(3);
        job.passes = next.Int(4);
        // The shift drops one of 64 random bits, so the value fits a signed 64-bit column without
        // turning negative. A new token for each claim is what lets Finish recognise a worker
        // whose run was since given to another.
        job.leaseToken = static_cast<long long>(random_() >> 1);
        Statement lease(db_,
                        "UPDATE runs SET status = 'verifying', lease_until = ?, lease_token = ?,"
                        " attempts = attempts + 1 WHERE id = ?");
        if (lease.Bind(1, now + leaseSeconds).Bind(2, job.leaseToken).Bind(3, job.id).Step() != SQLITE_DONE)
            throw StoreError(sqlite3_errmsg(db_));
        tx.Commit();
        return job;
    }

    // Records a verdict if the job still holds its lease, and returns whether it did. A worker
    // that overran and lost its run to another claim has the old token, matches no row and changes
    // nothing.
    bool Finish(const VerifyJob& job, Verdict verdict, std::uint32_t distanceCm, const std::string& reason) override {
        std::lock_guard lock(mutex_);
        Transaction tx(*this);
        if (verdict == Verdict::TryAgain) {
            // Puts the run back in the queue at its old place, since Claim goes by id. The
            // attempts count is kept, so the next claim reports a higher attempt number.
            Statement back(db_,
                           "UPDATE runs SET status = 'pending', lease_until = NULL, lease_token = NULL"
                           " WHERE id = ? AND status = 'verifying' AND lease_token = ?");
            back.Bind(1, job.id).Bind(2, job.leaseToken);
            if (back.Step() != SQLITE_DONE) throw StoreError(sqlite3_errmsg(db_));
        } else {
            Statement done(db_,
                           "UPDATE runs SET status = ?, distance_cm = ?, reason = ?, decided = ?,"
                           " verdicts = verdicts + 1, lease_until = NULL"
                           " WHERE id = ? AND status = 'verifying' AND lease_token = ?");
            // The status leaves 'verifying' here, so a second Finish with the same token matches
            // nothing and a run is decided once per claim.
            done.Bind(1, std::string(verdict == Verdict::Verified  ? "verified"
                                     : verdict == Verdict::Error ? "error"
                                                                 : "rejected"));
            // A parameter left unbound is NULL, so a rejected or failed run stores no distance
            // even if the caller passed one.
            if (verdict == Verdict::Verified) done.Bind(2, static_cast<long long>(distanceCm));
            done.Bind(3, reason).Bind(4, NowText()).Bind(5, job.id).Bind(6, job.leaseToken);
            if (done.Step() != SQLITE_DONE) throw StoreError(sqlite3_errmsg(db_));
        }
        // Read right after the update, because the insert into player_bests below would replace
        // this count. It is 1 when the lease still matched and 0 when it did not.
        const bool mine = sqlite3_changes(db_) == 1;
        if (mine && verdict == Verdict::Verified) {
            // Runs after the status update, since kKeepBest selects the run only once it is
            // 'verified'. In the same transaction, the best and the span counts kept by its
            // triggers cannot drift from the runs.
            Statement best(db_, kKeepBest);
            if (best.Bind(1, job.id).Step() != SQLITE_DONE) throw StoreError(sqlite3_errmsg(db_));
        }
        tx.Commit();
        // Counted after the commit, so a verdict whose commit threw is left out. A run sent back
        // for another try has no verdict yet.
        if (mine && verdict != Verdict::TryAgain) ++verdictsRecorded;
        return mine;
    }

    StoreFigures Figures(bool totals) override {
        std::lock_guard lock(mutex_);
        StoreFigures figures;
        // Waiting runs are few among many decided ones, which the table's statistics may not show:
        // told so, the planner reads them from an index on status rather than every run.
        Statement queue(db_,
                        "SELECT COUNT(*), COALESCE(MAX(0, unixepoch('now') - unixepoch(MIN(submitted))), 0) FROM runs"
                        " WHERE likelihood(status IN ('pending', 'verifying'), 0.001)");
        // An aggregate without GROUP BY gives one row even for an empty table, so no row means the
        // query failed. With nothing waiting, MIN is NULL and the age falls back to 0; a
        // submission time ahead of the clock also gives 0.
        if (queue.Step() != SQLITE_ROW) throw StoreError(sqlite3_errmsg(db_));
        figures.waiting = queue.Int(0);
        figures.oldestWaitingSeconds = static_cast<double>(queue.Int(1));
        // Counting whole tables costs more as the board grows, so callers ask for the totals
        // separately from the queue figures.
        if (totals) {
            Statement count(db_, "SELECT (SELECT COUNT(*) FROM runs), (SELECT COUNT(*) FROM names)");
            if (count.Step() != SQLITE_ROW) throw StoreError(sqlite3_errmsg(db_));
            figures.runs = count.Int(0);
            figures.players = count.Int(1);
        }
        return figures;
    }

    bool Backup(const std::string& file, std::string& error) override {
        // The mutex is not taken here: CopySqliteStore locks it for each step, and holding it
        // already would deadlock on the first one.
        return CopySqliteStore(db_, mutex_, file, error);
    }

private:
    struct StoreError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Rolled back unless committed, so an early return or a throw leaves nothing half done.
    class Transaction {
    public:
        // The caller must hold mutex_, as the connection carries one transaction at a time.
        // IMMEDIATE takes the write lock at the start, not at the first write. If this throws, the
        // destructor does not run, so no ROLLBACK is sent for a transaction that did not begin.
        explicit Transaction(SqliteStore& store) : store_(store) {
            std::string error;
            if (!store_.Exec("BEGIN IMMEDIATE", error)) throw StoreError(error);
        }
        ~Transaction() {
            std::string error;
            // A failed rollback is ignored, because throwing while another exception is unwinding
            // would end the process.
            if (!done_) store_.Exec("ROLLBACK", error);
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit() {
            std::string error;
            if (!store_.Exec("COMMIT", error)) throw StoreError(error);
            // Set after COMMIT has succeeded, so a failed commit throws and is then rolled back by
            // the destructor.
            done_ = true;
        }

    private:
        SqliteStore& store_;
        bool done_ = false;
    };

    // Runs one or more statements separated by semicolons, stopping at the first failure, and
    // drops rows they return. It takes no parameters, so it is for fixed SQL; values go through
    // Statement. On success, error is left as it was.
    bool Exec(const char* sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        // The message is copied into error before SQLite's buffer is freed. Freeing a null message
        // is allowed.
        error = message != nullptr ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }

    sqlite3* db_;
    // Guards the connection along with state that belongs to it, such as the last row id and
    // change count, and the generator below. SQLite's own locking covers single calls, not a
    // sequence of them.
    std::mutex mutex_;
    // Used by Claim under mutex_; the generator is not made for use by several threads at once.
    std::mt19937_64 random_{std::random_device{}()};
};
}  // namespace

std::unique_ptr<RunStore> OpenSqliteStore(const std::string& file, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails, and it carries the message and
        // must still be closed. It is null when there was no memory for one.
        error = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    // From here the store owns the connection, so the failed Prepare below closes it when the
    // pointer is destroyed.
    auto store = std::make_unique<SqliteStore>(db);
    if (!store->Prepare(error)) {
        error = file + ": " + error;
        return nullptr;
    }
    return store;
}
