// Token buckets refilled by the clock; full ones are dropped so the map stays small.
#include "board/rate_limit.h"
#include <algorithm>

// Each address has a bucket that starts full and regains perMinute_ / 60 tokens a second, worked
// out from the clock when it next asks, so no timer runs. One lock covers the map and its buckets.
bool RateLimit::Take(const std::string& address) {
    const auto now = std::chrono::steady_clock::now();
    const double full = perMinute_;
    const double perSecond = full / 60.0;
    std::lock_guard lock(mutex_);
    if (buckets_.size() > 100000) {
        std::erase_if(buckets_, [&](const auto& entry) {
            const double seconds = std::chrono::duration<double>(now - entry.second.at).count();
            // A bucket that would be full by now equals a new one, so dropping it gives nobody
            // extra tokens.
            return entry.second.tokens + seconds * perSecond >= full;
        });
    }
    auto [it, added] = buckets_.try_emplace(address, Bucket{full, now});
    Bucket& bucket = it->second;
    if (!added) {
        const double seconds = std::chrono::duration<double>(now - bucket.at).count();
        // At 6 a minute, 25 seconds add 2.5 tokens.
        bucket.tokens = std::min(full, bucket.tokens + seconds * perSecond);
        bucket.at = now;
    }
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}
