// The advance: the speed grows toward its limit, the limits rise with distance, distance adds up.
#include "units/advance.h"
#include "units/battle_records.h"

namespace {
// 0.7 as the single-precision value the cruise limit is taken with.
constexpr double kCruiseShare = 0.699999988079071;
}

void UpdateAdvance(Advance& advance, const Golem& golem) {
    // The limits are those left by the previous frame.
    const int limit = golem.dashing ? advance.maxSpeed : advance.cruiseSpeed;
    const double gain = golem.dashing ? static_cast<double>(advance.dashAccel)
                                      : static_cast<double>(advance.cruiseAccel);
    if (static_cast<double>(advance.speed) < limit) {
        advance.speed = static_cast<float>(static_cast<double>(advance.speed) + gain);
        if (static_cast<double>(advance.speed) > advance.maxSpeed) {
            advance.speed = static_cast<float>(advance.maxSpeed);
        }
    }

    // The maximum rises by 5.4 every 50000 of distance.
    const float t = static_cast<float>(advance.distance / 50000u);
    advance.maxSpeed = 450 + static_cast<int>(5.4 * static_cast<double>(t));
    advance.cruiseSpeed = static_cast<int>(advance.maxSpeed * kCruiseShare);

    advance.distance += static_cast<std::uint32_t>(static_cast<int>(advance.speed));  // wraps at 2^32
}
