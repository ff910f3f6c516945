// HitCircle: the collision record of the golem, its fists and every field unit.
#pragma once
#include <cstdint>

struct HitCircle {
    float centerX = 0.0f;     // offset from the owner's top-left corner to the centre, pixels
    float centerY = 0.0f;
    std::int32_t posX = 0;    // the owner's top-left corner, hundredths of a pixel
    std::int32_t posY = 0;
    int radius = 0;           // pixels
    bool solid = false;       // takes part in hit tests only while set
};

// False unless both are solid; otherwise whole-pixel centres, d = trunc(hypot), d < ra + rb.
bool CirclesOverlap(const HitCircle& a, const HitCircle& b);
// Radians: the direction from b's centre to a's centre, on real centres.
double AngleBetween(const HitCircle& a, const HitCircle& b);

// Pi as the single-precision value the game's degree conversions use.
inline constexpr double kPiSingle = 3.1415927410125732;

// The direction turned by a whole number of degrees, by way of degrees and back.
inline double TurnByDegrees(double radians, int degrees) {
    return (radians * 180 / kPiSingle + degrees) / 180 * kPiSingle;
}
