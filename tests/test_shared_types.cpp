// Circle overlap and direction between hit circles.
#include <gtest/gtest.h>
#include <cmath>
#include "records/hit_circle.h"

namespace {
// Builds hit circles from a position in hundredths of a pixel plus an offset in pixels, and checks
// how the overlap test and the angle turn those into centres.
HitCircle Circle(int posX, int posY, float cx, float cy, int radius, bool solid = true) {
    HitCircle c;
    c.posX = posX;
    c.posY = posY;
    c.centerX = cx;
    c.centerY = cy;
    c.radius = radius;
    c.solid = solid;
    return c;
}
}  // namespace

TEST(CirclesOverlap, NeedsBothSolidAndStrictlyCloser) {
    struct Case { HitCircle a, b; bool overlap; };
    // Division drops the fraction towards zero: -150 becomes -1, so d = 1 < 2 overlaps, where
    // rounding down would give d = 2 and no overlap. In the 0.9 case, keeping the offset would
    // give d = 9.1 and a wrong hit.
    const Case cases[] = {
        {Circle(0, 0, 0, 0, 5), Circle(1000, 0, 0, 0, 5), false},          // d 10 == 5 + 5
        {Circle(0, 0, 0, 0, 5), Circle(999, 0, 0, 0, 5), true},            // 999 / 100 = 9
        {Circle(0, 0, 0, 0, 5), Circle(900, 0, 0, 0, 5, false), false},    // not solid
        {Circle(0, 0, 0.9f, 0, 5), Circle(1000, 0, 0, 0, 5), false},       // offsets truncated
        {Circle(-150, 0, 0, 0, 1), Circle(0, 0, 0, 0, 1), true},           // -150 / 100 = -1
        {Circle(0, 0, 0, 0, 3), Circle(300, 400, 0, 0, 3), true},          // d = 5 < 3 + 3
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CirclesOverlap(cases[i].a, cases[i].b), cases[i].overlap);
    }
}

// Here the offset keeps its fraction, unlike in the overlap test: 1099 / 100 = 10, plus 0.5, is
// 10.5.
TEST(AngleBetween, PointsFromSecondToFirstOnRealCentres) {
    // a's centre (10.5, 0), b's centre (0, 0): straight right.
    EXPECT_DOUBLE_EQ(AngleBetween(Circle(1099, 0, 0.5f, 0, 1), Circle(0, 0, 0, 0, 1)),
                     std::atan2(0.0, 10.5));
    // Below: +pi/2 (y grows downwards).
    EXPECT_DOUBLE_EQ(AngleBetween(Circle(0, 500, 0, 0, 1), Circle(0, 0, 0, 0, 1)), std::atan2(5.0, 0.0));
}
