// Keeping the list of records up as runs are decided.
#include "board/records_list.h"

namespace {
// Records are found by walking the runs in id order and keeping each verified one that beats the
// furthest so far. NewestRecords holds the list's lock while ReadNewRecords moves it forward, so
// the latter must be called with that lock held when the list is shared.
constexpr int kRunsARead = 10000;

bool Decided(const RunRecord& run) { return run.status != "pending" && run.status != "verifying"; }
}  // namespace

void ReadNewRecords(RecordsList& list, RunStore& store) {
    for (;;) {
        const std::vector<RunRecord> runs = store.RunsAfter(list.readTo, kRunsARead);
        for (const RunRecord& run : runs) {
            // readTo stays before this run, so the next read starts with it again.
            if (!Decided(run)) return;
            // Distances 500, 400, 500, 700 leave 500 and 700: a tie is no record.
            if (run.status == "verified" && run.distanceCm && (!list.furthest || *run.distanceCm > *list.furthest)) {
                list.furthest = run.distanceCm;
                list.records.push_back(run);
            }
            list.readTo = run.id;
        }
        if (runs.size() < static_cast<std::size_t>(kRunsARead)) return;
    }
}

std::vector<RunRecord> NewestRecords(RecordsList& list, RunStore& store, std::size_t limit) {
    std::lock_guard lock(list.mutex);
    const auto now = std::chrono::steady_clock::now();
    // Taken before the runs are read, so a verdict landing during the read makes the next call
    // read again.
    const std::uint64_t verdicts = store.verdictsRecorded.load();
    if (!list.read || list.verdicts != verdicts || now - list.readAt > kRecordsFreshFor) {
        ReadNewRecords(list, store);
        list.read = true;
        list.verdicts = verdicts;
        list.readAt = now;
    }
    std::vector<RunRecord> newest;
    for (auto run = list.records.rbegin(); run != list.records.rend() && newest.size() < limit; ++run)
        newest.push_back(*run);
    return newest;
}
