// The picture's whole-pixel fit in any window, and the pointer's way through it.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>
#include "platform/hosts/picture_scale.h"
#include "platform/hosts/window_fit.h"
#include "platform/kit/kit.h"

TEST(WindowFit, LargestWholeScaleCentredOnBlack) {
    struct Case {
        int width, height;
        PictureFit want;
    };
    const Case cases[] = {
        {640, 480, {1, 0, 0}},
        {1279, 959, {1, 319, 239}},     // one pixel short of 2x
        {1280, 960, {2, 0, 0}},
        {1920, 1080, {2, 320, 60}},     // full screen at 1080p: 2x with a border all round
        {1920, 1440, {3, 0, 0}},
        {3840, 2160, {4, 640, 120}},
        {320, 200, {1, 0, 0}},          // smaller than the picture: at least 1x, from the corner
        {0, 0, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const PictureFit fit = FitPicture(c.width, c.height, kit::kScreenWidth, kit::kScreenHeight);
        EXPECT_EQ(fit.scale, c.want.scale) << c.width << "x" << c.height;
        EXPECT_EQ(fit.left, c.want.left) << c.width << "x" << c.height;
        EXPECT_EQ(fit.top, c.want.top) << c.width << "x" << c.height;
    }
    EXPECT_EQ(LargestScale(1920, 1040, kit::kScreenWidth, kit::kScreenHeight), 2) << "a 1080p desktop less its panel";
}

TEST(WindowFit, PointerMapsThroughScaleAndBorderUnclamped) {
    const PictureFit fit{3, 0, 60};  // 1920x1560, say
    struct Case {
        int wx, wy, gx, gy;
    };
    const Case cases[] = {
        {0, 60, 0, 0},     {2, 62, 0, 0},       {3, 63, 1, 1},     // the three window pixels of one
        {1919, 1499, 639, 479},                                        // the last pixel
        {1920, 1500, 640, 480},                                        // just past it
        {0, 59, 0, -1},    {-1, 0, -1, -20},    {-3, 57, -1, -1},  {-4, 0, -2, -20},  // left and above
        {5000, 9000, 1666, 2980},                                      // far outside
    };
    for (const Case& c : cases) {
        int gx = 0, gy = 0;
        WindowToGame(fit, c.wx, c.wy, &gx, &gy);
        EXPECT_EQ(gx, c.gx) << c.wx << "," << c.wy;
        EXPECT_EQ(gy, c.gy) << c.wx << "," << c.wy;
    }
    // A warp to a game pixel lands on a window pixel that reads back as the same game pixel.
    for (const int scale : {1, 2, 3, 4}) {
        const PictureFit f{scale, 17, 5};
        for (const int g : {-5, 0, 1, 320, 639, 640, 700}) {
            int wx = 0, wy = 0, gx = 0, gy = 0;
            GameToWindow(f, g, g, &wx, &wy);
            WindowToGame(f, wx, wy, &gx, &gy);
            EXPECT_EQ(gx, g) << "scale " << scale;
            EXPECT_EQ(gy, g) << "scale " << scale;
        }
    }
}

// The enlarged picture in outputs of every shape, clipped ones too: each output pixel is the
// picture pixel it falls on, or black around the picture (or untouched without the border).
TEST(WindowFit, PictureIsEnlargedByWholePixelsAndClipped) {
    const int width = 5, height = 3, pitch = 7;
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(pitch) * height, 0xDEADDEADU);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) picture[static_cast<std::size_t>(y * pitch + x)] = 0x010000U * (y + 1) + 0x100U * x + 1;
    }
    struct Case {
        int outWidth, outHeight;
        PictureFit fit;
    };
    const Case cases[] = {
        {5, 3, {1, 0, 0}},   {15, 9, {3, 0, 0}},  {17, 12, {3, 1, 1}},  // exact, whole, odd border
        {4, 2, {1, 0, 0}},   {7, 5, {2, 0, 0}},   {11, 7, {2, 0, 0}},   // cut off on the right and below
        {12, 8, {2, 1, 1}},  {9, 9, {4, 0, 0}},   {30, 20, {5, 2, 2}},  // cut inside a pixel; larger scales
        {40, 9, {3, -1, -2}}, {13, 5, {2, -1, 0}},                        // cut on the left and above
    };
    for (const Case& c : cases) {
        for (const bool border : {true, false}) {
            const int outPitch = c.outWidth + 3;
            std::vector<std::uint32_t> out(static_cast<std::size_t>(outPitch) * c.outHeight, 0xABCDEFU);
            ScalePicture(picture.data(), width, height, pitch, out.data(), c.outWidth, c.outHeight, outPitch, c.fit, border);
            for (int y = 0; y < c.outHeight; ++y) {
                for (int x = 0; x < outPitch; ++x) {
                    const int px = x - c.fit.left, py = y - c.fit.top;
                    std::uint32_t want = border ? 0U : 0xABCDEFU;
                    if (x >= c.outWidth) {
                        want = 0xABCDEFU;  // beyond the output's width: never written
                    } else if (px >= 0 && py >= 0 && px < width * c.fit.scale && py < height * c.fit.scale) {
                        want = picture[static_cast<std::size_t>(py / c.fit.scale * pitch + px / c.fit.scale)];
                    }
                    ASSERT_EQ(out[static_cast<std::size_t>(y * outPitch + x)], want)
                        << c.outWidth << "x" << c.outHeight << " scale " << c.fit.scale << " at " << x << "," << y
                        << (border ? " with border" : "");
                }
            }
        }
    }
}

// Enlarging only what changed leaves the output as a whole enlarging would and lists every place
// it wrote, looking everywhere or only where it is told.
TEST(WindowFit, OnlyChangedPixelsAreEnlargedAndListed) {
    const int width = 9, height = 6, pitch = 11;
    std::vector<std::uint32_t> before(static_cast<std::size_t>(pitch) * height);
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint32_t>(i * 2654435761U);
    struct Change {
        int x, y;
    };
    struct Case {
        int outWidth, outHeight;
        PictureFit fit;
        std::vector<Change> changes;
    };
    const Case cases[] = {
        {9, 6, {1, 0, 0}, {}},                        // nothing changed
        {9, 6, {1, 0, 0}, {{0, 0}, {8, 5}}},          // the corners
        {27, 18, {3, 0, 0}, {{4, 2}, {4, 3}, {1, 3}}},  // two rows next to each other: one band
        {29, 21, {3, 1, 2}, {{8, 0}, {0, 5}}},        // with a border
        {20, 10, {3, -2, -1}, {{0, 0}, {6, 3}, {8, 4}}},  // cut on every side
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> after = before;
        RowSpan spans[height] = {};  // where each row changed, as the kit would say it
        for (const Change& change : c.changes) {
            after[static_cast<std::size_t>(change.y * pitch + change.x)] ^= 0x00FF00FFU;
            RowSpan& span = spans[change.y];
            const auto x = static_cast<std::int16_t>(change.x);
            span = span.end > span.begin ? RowSpan{std::min(span.begin, x), std::max(span.end, static_cast<std::int16_t>(x + 1))}
                                         : RowSpan{x, static_cast<std::int16_t>(x + 1)};
        }
        const int outPitch = c.outWidth + 2;
        std::vector<std::uint32_t> want(static_cast<std::size_t>(outPitch) * c.outHeight, 0x777U);
        ScalePicture(after.data(), width, height, pitch, want.data(), c.outWidth, c.outHeight, outPitch, c.fit, true);
        for (const bool told : {false, true}) {
            std::vector<std::uint32_t> out(static_cast<std::size_t>(outPitch) * c.outHeight, 0x777U);
            ScalePicture(before.data(), width, height, pitch, out.data(), c.outWidth, c.outHeight, outPitch, c.fit, true);
            const std::vector<std::uint32_t> shown = out;
            ChangedBand bands[height];
            const int count = ScaleChangedPicture(after.data(), width, height, pitch, out.data(), c.outWidth,
                                                  c.outHeight, outPitch, c.fit, told ? spans : nullptr, bands);
            const std::string where = std::to_string(c.outWidth) + "x" + std::to_string(c.outHeight) +
                                      (told ? " told where" : "");
            EXPECT_TRUE(out == want) << where;
            EXPECT_EQ(count == 0, c.changes.empty()) << where;
            // Every output pixel that changed lies in a band; bands lie within the output, apart.
            for (int i = 0; i < count; ++i) {
                const ChangedBand& b = bands[i];
                EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.w > 0 && b.h > 0 && b.x + b.w <= c.outWidth &&
                            b.y + b.h <= c.outHeight) << where;
                if (i > 0) {
                    EXPECT_GE(b.y, bands[i - 1].y + bands[i - 1].h) << where;
                }
            }
            for (int y = 0; y < c.outHeight; ++y) {
                for (int x = 0; x < c.outWidth; ++x) {
                    const auto at = static_cast<std::size_t>(y * outPitch + x);
                    if (shown[at] == out[at]) continue;
                    bool listed = false;
                    for (int i = 0; i < count; ++i) {
                        const ChangedBand& b = bands[i];
                        listed = listed || (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h);
                    }
                    EXPECT_TRUE(listed) << where << ": " << x << "," << y << " changed outside every band";
                }
            }
        }
    }
}
