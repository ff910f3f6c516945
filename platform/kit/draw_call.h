// One drawing operation as the kit records it: what was drawn, where, and with which blend and brightness.
#pragma once

namespace kit {

enum class DrawOp { Image, Stretched, Rotated, Line, Box, Circle };

// Each operation fills the fields it has; the others stay 0.
struct DrawCall {
    DrawOp op;
    int x, y;             // Image: the top left; Rotated and Circle: the centre; Stretched and Box: a corner; Line: the start
    int x2, y2;           // Stretched and Box: the opposite corner; Line: the end (not drawn)
    int radius;           // Circle
    int image;            // image handle, 0 for shapes
    double scale, angle;  // Rotated
    int mirror;           // Rotated
    unsigned int colour;  // Line, Box and Circle
    int blendMode, blendParam;
    int red, green, blue;  // brightness
};

}  // namespace kit
