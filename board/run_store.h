// The board's store: names, runs and the queue of runs to verify, behind one small interface so
// another database can stand in for SQLite. Every operation is one transaction.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A run as checked on arrival, before it is stored.
struct NewRun {
    std::string name;          // as the player typed it
    std::string nameKey;       // the name folded for comparison
    std::string sentKeyHash;   // hash of the key the sender gave, empty when none
    std::string freshKeyHash;  // hash of the key handed out when this submission claims the name
    std::string body;          // the file as submitted
    std::string inputsHash;    // what makes two runs the same game
    std::string version;
    std::uint32_t claimedCm = 0;
    long long passes = 0;
    std::string address;
};

enum class SubmitOutcome { Accepted, Duplicate, WrongKey, UnknownName, QueueFull };

struct SubmitResult {
    SubmitOutcome outcome = SubmitOutcome::Accepted;
    long long id = 0;          // the new run, or the run already holding these inputs
    bool claimedName = false;  // the fresh key now belongs to the name
};

struct RunRecord {
    long long id = 0;
    std::string name;
    std::string status;        // pending, verifying, verified, rejected, error
    std::optional<std::uint32_t> distanceCm;  // what the board computed, once verified
    std::uint32_t claimedCm = 0;
    long long passes = 0;
    std::string version;
    std::string submitted;     // UTC, ISO 8601
    std::string reason;
};

struct TopEntry {
    int rank = 0;
    long long id = 0;
    std::string name;
    std::uint32_t distanceCm = 0;
    long long passes = 0;
    std::string date;
};

// Where one player stands: their best verified run and its rank, and how many runs they sent.
struct PlayerStanding {
    std::string name;                        // as the player first typed it
    std::optional<std::uint32_t> bestCm;     // all three empty while no run of theirs is verified
    std::optional<long long> rank;
    std::optional<long long> bestId;
    long long runs = 0;                      // in every status
};

// Appends the next entry of the table, best first: equal distances share a rank.
void AppendRanked(std::vector<TopEntry>& entries, TopEntry entry);

// The time now in UTC, as both stores write it: 2026-12-14T06:30:00Z.
std::string NowText();

// A run taken from the queue by one worker, until its lease ends.
struct VerifyJob {
    long long id = 0;
    long long leaseToken = 0;
    int attempt = 0;
    long long passes = 0;      // as the file claims, for the log
    std::string body;
    std::string version;
};

// The queue and what is stored, for the health check and the metrics.
struct StoreFigures {
    long long waiting = 0;              // runs pending or being verified
    double oldestWaitingSeconds = 0;    // since the oldest of them was submitted; 0 when none
    long long runs = 0;                 // every run, with totals only
    long long players = 0;              // every name held, with totals only
};

// TryAgain: the board could not verify (a check killed from outside, a sandbox violation, a verifier
// that died); the run waits for its next attempt. Error: it could not in all its attempts; the run is
// held for the operator, neither ranked nor rejected.
enum class Verdict { Verified, Rejected, TryAgain, Error };

class RunStore {
public:
    virtual ~RunStore() = default;
    virtual SubmitResult Submit(const NewRun& run, long long mostPending) = 0;
    virtual std::optional<RunRecord> Run(long long id) = 0;
    virtual std::optional<std::string> RunBody(long long id) = 0;
    virtual std::vector<TopEntry> Top(int limit) = 0;
    // The player holding a name (folded as FoldPlayerName does), ranked as Top ranks them.
    virtual std::optional<PlayerStanding> Player(const std::string& nameKey) = 0;
    // The runs sent under a name (folded), newest first, at most `limit`.
    virtual std::vector<RunRecord> PlayerRuns(const std::string& nameKey, int limit) = 0;
    // Runs sent after `afterId`, in every status, oldest first, at most `limit`: read from the
    // runs' key, for the board's list of records.
    virtual std::vector<RunRecord> RunsAfter(long long afterId, int limit) = 0;
    // The oldest pending run (or one whose lease ran out), leased to the caller.
    virtual std::optional<VerifyJob> Claim(int leaseSeconds) = 0;
    // Records the verdict if the lease is still the caller's; false when it is not.
    virtual bool Finish(const VerifyJob& job, Verdict verdict, std::uint32_t distanceCm,
                        const std::string& reason) = 0;
    // The queue's figures, and with `totals` the runs and names stored too (a count of every row).
    virtual StoreFigures Figures(bool totals) = 0;
    // Takes one of `perMinute` submissions from this address's allowance shared by every board
    // process on the store: false when none is left. Nothing when the store keeps no such count
    // (one process owns it: its own count is the whole count).
    virtual std::optional<bool> TakeSubmission(const std::string& /*address*/, int /*perMinute*/) {
        return std::nullopt;
    }
    // A consistent copy of the whole store in a new file, made while it is in use; false with
    // `error` when this store cannot (PostgreSQL: pg_dump).
    virtual bool Backup(const std::string& /*file*/, std::string& error) {
        error = "only a SQLite store is copied by the board; back PostgreSQL up with pg_dump";
        return false;
    }
    // Verdicts this process has recorded: a kept copy of the top list read at another count is stale.
    std::atomic<std::uint64_t> verdictsRecorded{0};
};

// The database cannot be reached just now: the web side answers 503 with a retry hint.
struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "sqlite:FILE": opened, migrated and owned by this process alone. Null with `error` set when not.
std::unique_ptr<RunStore> OpenSqliteStore(const std::string& file, std::string& error);
// "postgresql://...": shared by any number of board processes; migrated at start. Null with
// `error` set when the database cannot be reached or is newer than this board.
std::unique_ptr<RunStore> OpenPostgresStore(const std::string& url, std::string& error);
