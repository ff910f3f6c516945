// The board's records: judged in the order runs were sent, kept up from the runs sent since, and
// never past a run still waiting for its verdict.
#include <gtest/gtest.h>
#include "board/records_list.h"

namespace {
// Runs by id and status; everything else a store does is unused here.
class RunsOnly final : public RunStore {
public:
    std::vector<RunRecord> runs;  // in id order
    int reads = 0;
    void Add(const char* status, std::optional<std::uint32_t> distance = std::nullopt) {
        RunRecord run;
        run.id = static_cast<long long>(runs.size()) + 1;
        run.status = status;
        run.distanceCm = distance;
        runs.push_back(run);
    }
    std::vector<RunRecord> RunsAfter(long long afterId, int limit) override {
        ++reads;
        std::vector<RunRecord> out;
        for (const RunRecord& run : runs)
            if (run.id > afterId && static_cast<int>(out.size()) < limit) out.push_back(run);
        return out;
    }
    SubmitResult Submit(const NewRun&, long long) override { return {}; }
    std::optional<RunRecord> Run(long long) override { return std::nullopt; }
    std::optional<std::string> RunBody(long long) override { return std::nullopt; }
    std::vector<TopEntry> Top(int) override { return {}; }
    std::optional<PlayerStanding> Player(const std::string&) override { return std::nullopt; }
    std::vector<RunRecord> PlayerRuns(const std::string&, int) override { return {}; }
    std::optional<VerifyJob> Claim(int) override { return std::nullopt; }
    bool Finish(const VerifyJob&, Verdict, std::uint32_t, const std::string&) override { return false; }
    StoreFigures Figures(bool) override { return {}; }
};

std::vector<long long> Ids(const std::vector<RunRecord>& runs) {
    std::vector<long long> ids;
    for (const RunRecord& run : runs) ids.push_back(run.id);
    return ids;
}

TEST(RecordsList, EachRunFurtherThanAllSentBeforeItNewestFirst) {
    RunsOnly store;
    store.Add("verified", 500);
    store.Add("rejected");
    store.Add("verified", 400);  // shorter: no record
    store.Add("verified", 500);  // as far: no record
    store.Add("verified", 900);
    RecordsList list;
    EXPECT_EQ(Ids(NewestRecords(list, store, 20)), (std::vector<long long>{5, 1}));
    EXPECT_EQ(Ids(NewestRecords(list, store, 1)), (std::vector<long long>{5}));
}

TEST(RecordsList, WaitsForTheFirstRunStillPendingThenGoesOnFromIt) {
    RunsOnly store;
    store.Add("verified", 500);
    store.Add("pending");
    store.Add("verified", 900);  // sent after a run not yet decided: not judged yet
    RecordsList list;
    ReadNewRecords(list, store);
    EXPECT_EQ(Ids(list.records), (std::vector<long long>{1}));
    EXPECT_EQ(list.readTo, 1);
    store.runs[1].status = "verified";
    store.runs[1].distanceCm = 1000;  // further than run 3, sent before it
    ReadNewRecords(list, store);
    EXPECT_EQ(Ids(list.records), (std::vector<long long>{1, 2}));
    EXPECT_EQ(list.readTo, 3);
}

TEST(RecordsList, ReadsEveryRunInBatchesThenOnlyTheNewOnes) {
    RunsOnly store;
    for (int i = 0; i < 25000; ++i) store.Add("verified", static_cast<std::uint32_t>(i % 7 == 0 ? i : 1));
    RecordsList list;
    ReadNewRecords(list, store);
    EXPECT_EQ(store.reads, 3);
    EXPECT_EQ(list.readTo, 25000);
    EXPECT_EQ(list.records.back().id, 24998);  // the last to go further: 24,997, a multiple of 7
    store.Add("verified", 30000);
    store.reads = 0;
    ReadNewRecords(list, store);
    EXPECT_EQ(store.reads, 1);
    EXPECT_EQ(list.records.back().id, 25001);
}
}  // namespace
