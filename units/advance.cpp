// The advance: the speed grows toward its limit, the limits rise with distance, distance adds up.
#include "units/advance.h"
#include "units/battle_records.h"

namespace {
// 0.7 as the single-precision value the cruise limit is taken with.
constexpr double kCruiseShare = 0.699999988079071;
}

void UpdateAdvance(BattleScene& scene) {
    // The limits are those left by the previous frame.
    const int limit = scene.dashing ? scene.maxSpeed : scene.cruiseSpeed;
    const double gain = scene.dashing ? static_cast<double>(scene.dashAccel)
                                      : static_cast<double>(scene.cruiseAccel);
    if (static_cast<double>(scene.speed) < limit) {
        scene.speed = static_cast<float>(static_cast<double>(scene.speed) + gain);
        if (static_cast<double>(scene.speed) > scene.maxSpeed) scene.speed = static_cast<float>(scene.maxSpeed);
    }

    // The maximum rises by 5.4 every 50000 of distance.
    const float t = static_cast<float>(scene.distance / 50000u);
    scene.maxSpeed = 450 + static_cast<int>(5.4 * static_cast<double>(t));
    scene.cruiseSpeed = static_cast<int>(scene.maxSpeed * kCruiseShare);

    scene.distance += static_cast<std::uint32_t>(static_cast<int>(scene.speed));  // wraps at 2^32
}
