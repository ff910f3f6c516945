// What both stores share: the ranked table's ranks and the time they write.
#include "board/run_store.h"
#include <ctime>
#include <utility>

void AppendRanked(std::vector<TopEntry>& entries, TopEntry entry) {
    entry.rank = !entries.empty() && entries.back().distanceCm == entry.distanceCm
                     ? entries.back().rank
                     : static_cast<int>(entries.size()) + 1;
    entries.push_back(std::move(entry));
}

std::string NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}
