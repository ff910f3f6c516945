// Whole-pixel enlarging of the game's picture into a window's pixels, centred on black.
#pragma once
#include <cstdint>
#include "platform/hosts/window_fit.h"
#include "platform/kit/host_table.h"  // RowSpan

// Copies the width x height picture into the output at the fit's scale and place, each picture
// pixel becoming fit.scale x fit.scale output pixels; what lies beyond the output is cut off.
// With `border`, the output's pixels outside the picture are made black (0); without, they are
// left as they are. Pitches count pixels.
void ScalePicture(const std::uint32_t* picture, int width, int height, int pitch, std::uint32_t* out,
                  int outWidth, int outHeight, int outPitch, const PictureFit& fit, bool border);

// Where an enlarging changed the output, in output pixels.
struct ChangedBand {
    int x, y, w, h;
};

// As ScalePicture without the border, for an output that already holds this picture's last
// enlarging with the same fit: only the pixels that differ are written. With `toCheck` (one span
// per picture row), only the picture's pixels within those are looked at (the others are known to
// be unchanged). The places
// written go to `bands`, top to bottom, neighbouring rows joined; it needs room for one band per
// picture row. Returns how many bands there are (0: the output already showed the picture).
int ScaleChangedPicture(const std::uint32_t* picture, int width, int height, int pitch, std::uint32_t* out,
                        int outWidth, int outHeight, int outPitch, const PictureFit& fit, const RowSpan* toCheck,
                        ChangedBand* bands);
