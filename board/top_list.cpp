// Keeping the top list: read once for every reader until a verdict or a moment makes it stale.
#include "board/top_list.h"
#include <nlohmann/json.hpp>

namespace {
bool Fresh(const TopListCopy& copy, const RunStore& store, std::chrono::steady_clock::time_point now) {
    return copy.read && copy.verdicts == store.verdictsRecorded.load() && now - copy.readAt < copy.freshFor;
}

// With the lock held: reads the list again when it may be stale.
void Refresh(TopListCopy& copy, RunStore& store, int most) {
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t verdicts = store.verdictsRecorded.load();
    if (Fresh(copy, store, now)) return;
    copy.entries = store.Top(most);  // a store away throws, and the copy stays stale
    copy.json.clear();
    copy.read = true;
    copy.verdicts = verdicts;
    copy.readAt = now;
}
}  // namespace

std::vector<TopEntry> TopEntries(TopListCopy& copy, RunStore& store, int limit, int most) {
    std::lock_guard lock(copy.mutex);
    Refresh(copy, store, most);
    const std::size_t count = std::min(copy.entries.size(), static_cast<std::size_t>(std::max(0, limit)));
    return {copy.entries.begin(), copy.entries.begin() + static_cast<std::ptrdiff_t>(count)};
}

namespace {
// With the lock held: the fresh copy rendered for `limit`.
std::shared_ptr<const std::string> Rendered(TopListCopy& copy, int limit) {
    std::shared_ptr<const std::string>& kept = copy.json[limit];
    if (!kept) {
        nlohmann::json entries = nlohmann::json::array();
        const std::size_t count = std::min(copy.entries.size(), static_cast<std::size_t>(std::max(0, limit)));
        for (std::size_t i = 0; i < count; ++i) {
            const TopEntry& entry = copy.entries[i];
            entries.push_back(nlohmann::json{{"rank", entry.rank},
                                             {"name", entry.name},
                                             {"distance_cm", entry.distanceCm},
                                             {"passes", entry.passes},
                                             {"id", entry.id},
                                             {"date", entry.date}});
        }
        kept = std::make_shared<const std::string>(
            entries.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    return kept;
}
}  // namespace

std::shared_ptr<const std::string> TopJson(TopListCopy& copy, RunStore& store, int limit, int most) {
    std::lock_guard lock(copy.mutex);
    Refresh(copy, store, most);
    return Rendered(copy, limit);
}

std::shared_ptr<const std::string> KeptTopJson(TopListCopy& copy, RunStore& store, int limit) {
    std::unique_lock lock(copy.mutex, std::try_to_lock);
    if (!lock.owns_lock() || !Fresh(copy, store, std::chrono::steady_clock::now())) return nullptr;
    return Rendered(copy, limit);
}
