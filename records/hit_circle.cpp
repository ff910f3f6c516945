// Circle overlap and direction between two hit circles.
#include "records/hit_circle.h"
#include <cmath>

// Tests and aims between circles whose owners' corners are stored in hundredths of a pixel: both
// functions divide the corner down to whole pixels, then add the offset to the centre, which only
// the angle keeps with its fraction.
bool CirclesOverlap(const HitCircle& a, const HitCircle& b) {
    if (!a.solid || !b.solid) return false;
    const int ax = a.posX / 100 + static_cast<int>(a.centerX);
    const int ay = a.posY / 100 + static_cast<int>(a.centerY);
    const int bx = b.posX / 100 + static_cast<int>(b.centerX);
    const int by = b.posY / 100 + static_cast<int>(b.centerY);
    // Circles that just touch do not overlap: radii 10 and 10 with centres 20 apart give 20 < 20,
    // false, while 19.8 apart truncates to 19 and gives true.
    const int d = static_cast<int>(std::hypot(static_cast<double>(ax - bx), static_cast<double>(ay - by)));
    return d < a.radius + b.radius;
}

double AngleBetween(const HitCircle& a, const HitCircle& b) {
    const double ax = a.posX / 100 + static_cast<double>(a.centerX);
    const double ay = a.posY / 100 + static_cast<double>(a.centerY);
    const double bx = b.posX / 100 + static_cast<double>(b.centerX);
    const double by = b.posY / 100 + static_cast<double>(b.centerY);
    return std::atan2(ay - by, ax - bx);
}
