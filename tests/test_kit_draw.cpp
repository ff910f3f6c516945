// The kit's drawing, read back as pixels from the scripted kit's headless back buffer.
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "tests/support/kit_test_files.h"

namespace {

constexpr std::uint32_t kKey = 0x8080FF;  // the game's transparent colour
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr double kHalfTurn = 3.14159265358979323846;

class KitDraw : public ::testing::Test {
protected:
    void SetUp() override {
        kit::UseScriptedKit({.drawPixels = true, .recordDrawCalls = true});
        ASSERT_EQ(kit::PlatformInit(), 0);
        kit::SetTransparentColor(128, 128, 255);
    }
    void TearDown() override { kit::PlatformEnd(); }

    int Image(const std::string& name, int width, int height, const std::vector<std::uint32_t>& pixels) {
        WriteBmp(folder.File(name), width, height, pixels);
        return kit::LoadImage(folder.File(name).c_str());
    }
    // The pixels of one colour within [x1, x2) x [y1, y2).
    static int Count(std::uint32_t colour, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y < y2; ++y) {
            for (int x = x1; x < x2; ++x) n += kit::ScriptPixel(x, y) == colour ? 1 : 0;
        }
        return n;
    }
    static int CountAll(std::uint32_t colour) { return Count(colour, 0, 0, 640, 480); }

    TempFolder folder;
};

TEST_F(KitDraw, ColourKeyedPixelsStayTransparentInBothBlendModes) {
    const int image = Image("keyed.bmp", 2, 1, {kKey, 0xFF0000});
    ASSERT_GT(image, 0);
    kit::DrawBox(0, 0, 640, 480, kit::MakeColor(0, 255, 0), kit::Fill::Filled);
    kit::DrawImage(10, 10, image);
    EXPECT_EQ(kit::ScriptPixel(10, 10), kGreen);
    EXPECT_EQ(kit::ScriptPixel(11, 10), kRed);

    kit::SetBlendMode(kit::BlendMode::Alpha, 128);
    kit::DrawImage(20, 10, image);
    kit::SetBlendMode(kit::BlendMode::Opaque, 0);
    EXPECT_EQ(kit::ScriptPixel(20, 10), kGreen);
    EXPECT_EQ(kit::ScriptPixel(21, 10), 0xFF807F00u);  // half red over green, floored by the blender
}

TEST_F(KitDraw, InvalidAndFreedHandlesDrawNothingButAreRecorded) {
    const int image = Image("red.bmp", 4, 4, std::vector<std::uint32_t>(16, 0xFF0000));
    ASSERT_GT(image, 0);
    kit::DrawImage(0, 0, image);
    ASSERT_EQ(Count(kRed, 0, 0, 4, 4), 16);
    kit::StartPass();

    kit::FreeAllImages();
    EXPECT_EQ(kit::ScriptLiveImages(), 0);
    const int reloaded = Image("red2.bmp", 1, 1, {0xFF0000});
    EXPECT_NE(reloaded, image);  // numbers are not handed out twice in a run
    for (int handle : {image, 0, -1, reloaded + 1000}) {
        kit::DrawImage(5, 5, handle);
        kit::DrawImageStretched(0, 0, 100, 100, handle);
        kit::DrawImageRotated(50, 50, 2.0, 1.0, handle, kit::Mirror::Off);
    }
    EXPECT_EQ(CountAll(kBlack), 640 * 480);
    ASSERT_EQ(kit::ScriptDrawCalls().size(), 12u);
    EXPECT_EQ(kit::ScriptDrawCalls()[0].image, image);
    EXPECT_EQ(kit::ScriptDrawCalls()[3].image, 0);
    kit::StartPass();
    EXPECT_TRUE(kit::ScriptDrawCalls().empty());
}

TEST_F(KitDraw, StretchedCoversExactlyTheHalfOpenRectangle) {
    const int image = Image("quad.bmp", 2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
    kit::DrawImageStretched(10, 20, 16, 24, image);
    EXPECT_EQ(Count(kRed, 10, 20, 13, 22), 6);
    EXPECT_EQ(Count(kGreen, 13, 20, 16, 22), 6);
    EXPECT_EQ(Count(kBlue, 10, 22, 13, 24), 6);
    EXPECT_EQ(Count(kWhite, 13, 22, 16, 24), 6);
    EXPECT_EQ(CountAll(kBlack), 640 * 480 - 24);

    kit::StartPass();
    kit::DrawImageStretched(10, 20, 10, 24, image);  // no width
    kit::DrawImageStretched(10, 20, 16, 20, image);  // no height
    kit::DrawImageStretched(16, 24, 10, 20, image);  // corners swapped
    EXPECT_EQ(CountAll(kBlack), 640 * 480);

    kit::DrawImageStretched(-1, 470, 3, 490, image);  // clipped at the edges: only the top row shows
    EXPECT_EQ(Count(kRed, 0, 470, 1, 480), 10);
    EXPECT_EQ(Count(kGreen, 1, 470, 3, 480), 20);
    EXPECT_EQ(CountAll(kBlack), 640 * 480 - 30);
}

// A 4x2 picture, red on the left, blue on the right, centred on (20, 20).
TEST_F(KitDraw, RotatedLandsWhereTheTurnSendsEachPoint) {
    const int image = Image("pair.bmp", 4, 2, {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF,
                                               0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF});
    struct Case {
        double scale, angle;
        int mirror;
        int redX1, redY1, redX2, redY2;    // where red must cover
        int blueX1, blueY1, blueX2, blueY2;
    };
    const Case cases[] = {
        {1.0, 0.0, 0, 18, 19, 20, 21, 20, 19, 22, 21},
        {1.0, 0.0, 1, 20, 19, 22, 21, 18, 19, 20, 21},               // mirrored
        {1.0, kHalfTurn / 2, 0, 19, 18, 21, 20, 19, 20, 21, 22},     // clockwise: right side goes down
        {1.0, kHalfTurn / 2, 1, 19, 20, 21, 22, 19, 18, 21, 20},     // flipped first, then turned
        {1.0, -kHalfTurn / 2, 0, 19, 20, 21, 22, 19, 18, 21, 20},
        {1.0, kHalfTurn, 0, 20, 19, 22, 21, 18, 19, 20, 21},
        {2.0, 0.0, 0, 16, 18, 20, 22, 20, 18, 24, 22},
        {-1.0, 0.0, 0, 20, 19, 22, 21, 18, 19, 20, 21},              // a negative scale is a half turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " angle " << c.angle << " mirror " << c.mirror);
        kit::StartPass();
        kit::DrawImageRotated(20, 20, c.scale, c.angle, image, static_cast<kit::Mirror>(c.mirror));
        const int redArea = (c.redX2 - c.redX1) * (c.redY2 - c.redY1);
        const int blueArea = (c.blueX2 - c.blueX1) * (c.blueY2 - c.blueY1);
        EXPECT_EQ(Count(kRed, c.redX1, c.redY1, c.redX2, c.redY2), redArea);
        EXPECT_EQ(Count(kBlue, c.blueX1, c.blueY1, c.blueX2, c.blueY2), blueArea);
        EXPECT_EQ(CountAll(kBlack), 640 * 480 - redArea - blueArea);
    }
    kit::StartPass();
    kit::DrawImageRotated(20, 20, 0.0, 1.0, image, kit::Mirror::Off);
    EXPECT_EQ(CountAll(kBlack), 640 * 480);
}

// Quarter turns of odd-sized pictures put a pixel centre on the picture's edge: it counts when the
// picture lies to its right (or below), as for unturned pictures. Each picture is blue with a green
// top-left pixel; it is centred on (20, 20).
TEST_F(KitDraw, QuarterTurnsOfOddSizesKeepTheirPlace) {
    const auto marked = [&](const std::string& name, int width, int height) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), 0x0000FF);
        pixels[0] = 0x00FF00;
        return Image(name, width, height, pixels);
    };
    const int wide = marked("wide.bmp", 5, 3), tall = marked("tall.bmp", 2, 5);
    struct Case {
        int image, degrees, mirror;
        double scale;
        int x1, y1, x2, y2;      // the pixels covered, half-open
        int markX, markY, mark;  // where the green corner lands, mark x mark pixels
    };
    const Case cases[] = {
        {wide, 0, 0, 1.0, 17, 18, 22, 21, 17, 18, 1},
        {wide, 0, 1, 1.0, 17, 18, 22, 21, 21, 18, 1},   // flipped in place
        {wide, 90, 0, 1.0, 18, 17, 21, 22, 20, 17, 1},  // the top-left corner turns to the top right
        {wide, 90, 1, 1.0, 18, 17, 21, 22, 20, 21, 1},
        {wide, 180, 0, 1.0, 17, 18, 22, 21, 21, 20, 1},
        {wide, 270, 0, 1.0, 18, 17, 21, 22, 18, 21, 1},
        {wide, 0, 0, -1.0, 17, 18, 22, 21, 21, 20, 1},  // a half turn
        {wide, 0, 0, 2.0, 15, 17, 25, 23, 15, 17, 2},
        {wide, 90, 0, 2.0, 17, 15, 23, 25, 21, 15, 2},
        {tall, 0, 0, 1.0, 19, 17, 21, 22, 19, 17, 1},
        {tall, 90, 0, 1.0, 17, 19, 22, 21, 21, 19, 1},  // five wide, where an unturned five-wide one sits
        {tall, 270, 0, 1.0, 17, 19, 22, 21, 17, 20, 1},
        {tall, -90, 1, 1.0, 17, 19, 22, 21, 17, 19, 1},  // flipped, then turned back a quarter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "image " << c.image << " at " << c.degrees << " degrees, mirror " << c.mirror
                                        << ", scale " << c.scale);
        kit::StartPass();
        kit::DrawImageRotated(20, 20, c.scale, c.degrees * kHalfTurn / 180.0, c.image, static_cast<kit::Mirror>(c.mirror));
        const int area = (c.x2 - c.x1) * (c.y2 - c.y1), markArea = c.mark * c.mark;
        EXPECT_EQ(Count(kGreen, c.markX, c.markY, c.markX + c.mark, c.markY + c.mark), markArea);
        EXPECT_EQ(Count(kBlue, c.x1, c.y1, c.x2, c.y2), area - markArea);
        EXPECT_EQ(CountAll(kBlack), 640 * 480 - area);
    }
}

// What a turned picture puts on the back buffer pixel (px, py), by the turn's own rule: the
// pixel's centre, taken relative to (x, y), has the scale undone, then the turn, then the mirror,
// and lands on the picture pixel it falls in. A centre exactly on an edge between picture pixels
// goes with the point just right of it (just below it, where the edge runs along the row).
struct TurnedPicture {
    int width, height;
    const std::vector<std::uint32_t>& pixels;  // 0xRRGGBB, the key transparent
    int x, y;
    double scale;
    int degrees, mirror;
    int red, green, blue, opacity;  // brightness and blend
    double cosine = std::cos(degrees * kHalfTurn / 180.0), sine = std::sin(degrees * kHalfTurn / 180.0);

    // Quarter turns exact, as the callers mean them.
    void Square() {
        if (degrees % 90 != 0) return;
        const int quarter = (degrees / 90 % 4 + 4) % 4;
        cosine = quarter == 0 ? 1.0 : quarter == 2 ? -1.0 : 0.0;
        sine = quarter == 1 ? 1.0 : quarter == 3 ? -1.0 : 0.0;
    }

    // The picture point (u, v) under the back buffer point (X, Y).
    void MapBack(double X, double Y, double* u, double* v) const {
        const double ex = (X - x) / scale, ey = (Y - y) / scale;
        double dx = ex * cosine + ey * sine;
        const double dy = -ex * sine + ey * cosine;
        if (mirror != 0) dx = -dx;
        *u = dx + width / 2.0;
        *v = dy + height / 2.0;
    }

    std::uint32_t Expected(int px, int py, std::uint32_t background) const {
        const double X = px + 0.5, Y = py + 0.5;
        // Nothing of the picture lies farther from its centre than half its diagonal.
        const double reach = std::abs(scale) * std::hypot(width, height) / 2.0 + 1.0;
        if (std::abs(X - x) > reach || std::abs(Y - y) > reach) return background;
        double u = 0.0, v = 0.0;
        MapBack(X, Y, &u, &v);
        if (u == std::floor(u) || v == std::floor(v)) {  // on an edge: look just right and below
            double nearU = 0.0, nearV = 0.0;
            MapBack(X + 1e-4, Y + 1e-8, &nearU, &nearV);
            if (u == std::floor(u)) u = nearU;
            if (v == std::floor(v)) v = nearV;
        }
        if (u < 0.0 || v < 0.0 || u >= width || v >= height) return background;
        const std::uint32_t source = pixels[static_cast<std::size_t>(static_cast<int>(v) * width + static_cast<int>(u))];
        if (source == kKey) return background;
        const auto channel = [&](int shift, int brightness) {
            const std::uint32_t s = source >> shift & 0xFF, d = background >> shift & 0xFF;
            const std::uint32_t a = static_cast<std::uint32_t>(opacity);
            return (s * static_cast<std::uint32_t>(brightness) / 255 * a / 255 + d * (255 - a) / 255) << shift;
        };
        return 0xFF000000u | channel(16, red) | channel(8, green) | channel(0, blue);
    }
};

// Every pixel of the back buffer after turned copies of a 16x16 picture (red on the left, white on
// the right, one keyed pixel) and of a 5x3 one (blue, one green pixel) at all sorts of angles,
// mirrored or not, scaled, tinted and half transparent over a coloured background, some past the
// edges of the back buffer.
TEST_F(KitDraw, RotatedPutsEveryPixelWhereTheTurnSendsIt) {
    std::vector<std::uint32_t> halves(256);
    for (int i = 0; i < 256; ++i) halves[static_cast<std::size_t>(i)] = i % 16 < 8 ? 0xFF0000 : 0xFFFFFF;
    halves[3 * 16 + 12] = kKey;
    std::vector<std::uint32_t> marked(15, 0x0000FF);
    marked[1 * 5 + 3] = 0x00FF00;
    const struct { int width, height; std::vector<std::uint32_t> pixels; int image; } pictures[] = {
        {16, 16, halves, Image("halves.bmp", 16, 16, halves)},
        {5, 3, marked, Image("marked.bmp", 5, 3, marked)},
    };
    const struct { int red, green, blue, opacity; } looks[] = {{255, 255, 255, 255}, {200, 90, 255, 170}};
    const struct { int x, y; double scale; } placements[] = {
        {100, 100, 1.0}, {301, 200, 2.0}, {400, 300, -1.0}, {500, 120, 1.5}, {2, 478, 2.0}, {320, 240, 50.0}};
    const std::uint32_t background = 0x10508C;
    const unsigned int backgroundColour = kit::MakeColor(0x10, 0x50, 0x8C);
    int lit = 0;
    for (const auto& picture : pictures) {
        for (const auto& look : looks) {
            for (const auto& place : placements) {
                for (int degrees : {0, 2, 10, 45, 90, 180, 200, 270, -90}) {
                    for (int mirror : {0, 1}) {
                        TurnedPicture turned{picture.width, picture.height, picture.pixels, place.x, place.y,
                                             place.scale, degrees, mirror, look.red, look.green, look.blue,
                                             look.opacity};
                        turned.Square();
                        SCOPED_TRACE(testing::Message() << picture.width << "x" << picture.height << " at (" << place.x << ", "
                                                        << place.y << ") scale " << place.scale << ", " << degrees
                                                        << " degrees, mirror " << mirror << ", opacity " << look.opacity);
                        kit::DrawBox(0, 0, 640, 480, backgroundColour, kit::Fill::Filled);
                        kit::SetDrawBrightness(look.red, look.green, look.blue);
                        kit::SetBlendMode(kit::BlendMode::Alpha, look.opacity);
                        kit::DrawImageRotated(place.x, place.y, place.scale, degrees * kHalfTurn / 180.0, picture.image,
                                              static_cast<kit::Mirror>(mirror));
                        kit::SetBlendMode(kit::BlendMode::Opaque, 0);
                        kit::SetDrawBrightness(255, 255, 255);
                        const std::vector<std::uint32_t> drawn = kit::ScriptBackBuffer();
                        ASSERT_EQ(drawn.size(), 640u * 480u);
                        int wrong = 0;
                        for (int py = 0; py < 480; ++py) {
                            for (int px = 0; px < 640; ++px) {
                                const std::uint32_t expected = turned.Expected(px, py, 0xFF000000u | background);
                                const std::uint32_t actual = drawn[static_cast<std::size_t>(py * 640 + px)];
                                lit += expected != (0xFF000000u | background) ? 1 : 0;
                                if (actual != expected && ++wrong <= 3) {
                                    ADD_FAILURE() << "pixel (" << px << ", " << py << "): " << std::hex << actual
                                                  << " instead of " << expected;
                                }
                            }
                        }
                        EXPECT_EQ(wrong, 0);
                    }
                }
            }
        }
    }
    EXPECT_GT(lit, 0);

    // Scaled down to a speck, a picture covers no pixel centre.
    kit::StartPass();
    for (double scale : {1e-300, -1e-310, 5e-324}) kit::DrawImageRotated(100, 100, scale, 0.3, pictures[0].image, kit::Mirror::LeftRight);
    EXPECT_EQ(CountAll(kBlack), 640 * 480);
}

TEST_F(KitDraw, LinesLeaveOutTheEndPoint) {
    const unsigned int white = kit::MakeColor(255, 255, 255);
    kit::DrawLine(5, 5, 10, 5, white);
    EXPECT_EQ(Count(kWhite, 5, 5, 10, 6), 5);
    EXPECT_EQ(kit::ScriptPixel(10, 5), kBlack);

    kit::DrawLine(30, 10, 25, 10, white);  // leftwards: 30 .. 26
    EXPECT_EQ(Count(kWhite, 26, 10, 31, 11), 5);
    EXPECT_EQ(kit::ScriptPixel(25, 10), kBlack);

    kit::DrawLine(0, 20, 3, 23, white);  // diagonal
    for (int i = 0; i < 3; ++i) EXPECT_EQ(kit::ScriptPixel(i, 20 + i), kWhite);
    EXPECT_EQ(kit::ScriptPixel(3, 23), kBlack);

    kit::DrawLine(50, 50, 50, 50, white);  // to itself
    EXPECT_EQ(kit::ScriptPixel(50, 50), kBlack);
    EXPECT_EQ(CountAll(kWhite), 13);
}

TEST_F(KitDraw, BoxesAreHalfOpenWithCornersInEitherOrder) {
    const unsigned int white = kit::MakeColor(255, 255, 255);
    kit::DrawBox(30, 40, 20, 35, white, kit::Fill::Filled);
    EXPECT_EQ(Count(kWhite, 20, 35, 30, 40), 50);
    EXPECT_EQ(CountAll(kWhite), 50);

    kit::StartPass();
    kit::DrawBox(20, 40, 30, 35, white, kit::Fill::Filled);  // only y swapped
    kit::DrawBox(-10, -10, 2, 3, white, kit::Fill::Filled);  // clipped
    kit::DrawBox(100, 100, 100, 200, white, kit::Fill::Filled);
    EXPECT_EQ(CountAll(kWhite), 50 + 6);

    kit::StartPass();
    kit::DrawBox(10, 10, 15, 14, white, kit::Fill::Outline);  // outline
    EXPECT_EQ(CountAll(kWhite), 5 * 2 + 2 * 2);
    EXPECT_EQ(kit::ScriptPixel(12, 12), kBlack);
}

TEST_F(KitDraw, CirclesHaveOneCentredSpanPerRow) {
    const unsigned int white = kit::MakeColor(255, 255, 255);
    // Half widths by row distance from the centre, from the midpoint circle algorithm.
    struct Case { int radius; std::vector<int> halfWidths; };
    const Case cases[] = {
        {0, {0}},
        {1, {1, 0}},
        {10, {10, 10, 10, 10, 9, 9, 8, 7, 6, 5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        kit::StartPass();
        kit::DrawCircle(100, 100, c.radius, white);
        int total = 0;
        for (int dy = -c.radius; dy <= c.radius; ++dy) {
            const int d = c.halfWidths[static_cast<std::size_t>(std::abs(dy))];
            EXPECT_EQ(Count(kWhite, 100 - d, 100 + dy, 101 + d, 101 + dy), 2 * d + 1) << "row " << dy;
            total += 2 * d + 1;
        }
        EXPECT_EQ(CountAll(kWhite), total);
    }
    kit::StartPass();
    kit::DrawCircle(100, 100, -1, white);
    EXPECT_EQ(CountAll(kBlack), 640 * 480);
    kit::DrawCircle(0, 0, 3, white);  // three quarters off screen
    EXPECT_EQ(CountAll(kWhite), 4 + 4 + 3 + 2);
}

TEST_F(KitDraw, BlendAndBrightnessAreClampedForShapesAndImages) {
    const unsigned int white = kit::MakeColor(255, 255, 255);
    kit::SetBlendMode(kit::BlendMode::Alpha, 300);
    kit::DrawBox(0, 0, 1, 1, white, kit::Fill::Filled);
    kit::SetBlendMode(kit::BlendMode::Alpha, -20);
    kit::DrawBox(1, 0, 2, 1, white, kit::Fill::Filled);
    kit::DrawCircle(30, 30, 5, white);
    kit::SetBlendMode(kit::BlendMode::Alpha, 128);
    kit::DrawBox(2, 0, 3, 1, white, kit::Fill::Filled);
    kit::SetBlendMode(kit::BlendMode::Opaque, 77);
    kit::SetDrawBrightness(300, -20, 128);
    kit::DrawBox(3, 0, 4, 1, white, kit::Fill::Filled);
    EXPECT_EQ(kit::ScriptPixel(0, 0), kWhite);
    EXPECT_EQ(kit::ScriptPixel(1, 0), kBlack);
    EXPECT_EQ(Count(kBlack, 25, 25, 36, 36), 121);
    EXPECT_EQ(kit::ScriptPixel(2, 0), 0xFF808080u);
    EXPECT_EQ(kit::ScriptPixel(3, 0), 0xFFFF0080u);

    const int image = Image("white.bmp", 1, 1, {0xFFFFFF});
    kit::DrawImage(4, 0, image);
    EXPECT_EQ(kit::ScriptPixel(4, 0), 0xFFFF0080u);

    const std::vector<kit::DrawCall>& calls = kit::ScriptDrawCalls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].blendParam, 255);
    EXPECT_EQ(calls[1].blendParam, 0);
    EXPECT_EQ(calls[2].op, kit::DrawOp::Circle);
    EXPECT_EQ(calls[2].radius, 5);
    EXPECT_EQ(calls[4].blendMode, 0);
    EXPECT_EQ(calls[4].red, 255);
    EXPECT_EQ(calls[4].green, 0);
    EXPECT_EQ(calls[4].blue, 128);
    EXPECT_EQ(calls[5].image, image);
}

TEST_F(KitDraw, FileNamesMatchWithoutLetterCase) {
    WriteBmp(folder.File("18_tg_frame.bmp"), 3, 2, std::vector<std::uint32_t>(6, 0x00FF00));
    const int image = kit::LoadImage(folder.File("18_tg_Frame.BMP").c_str());
    ASSERT_GT(image, 0);
    int width = 0, height = 0;
    ASSERT_TRUE(kit::ScriptImageSize(image, &width, &height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(kit::LoadImage(folder.File("19_missing.bmp").c_str()), -1);
    WriteText(folder.File("not_a_picture.bmp"), "hello");
    EXPECT_EQ(kit::LoadImage(folder.File("not_a_picture.bmp").c_str()), -1);
    EXPECT_EQ(kit::ScriptLiveImages(), 1);
}

// A 4x2 strip of 2x1 tiles: red, green / blue, white.
TEST_F(KitDraw, TilesAreCutRowByRowFromTheTopLeft) {
    WriteBmp(folder.File("strip.bmp"), 4, 2, {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00,
                                              0x0000FF, 0x0000FF, 0xFFFFFF, 0xFFFFFF});
    int tiles[3] = {0, 0, 0};
    ASSERT_EQ(kit::LoadImageTiles(folder.File("strip.bmp").c_str(), 3, 2, 2, 2, 1, tiles), 0);
    const std::uint32_t expected[3] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        int width = 0, height = 0;
        ASSERT_TRUE(kit::ScriptImageSize(tiles[i], &width, &height));
        EXPECT_EQ(width, 2);
        EXPECT_EQ(height, 1);
        kit::DrawImage(50, 50 + i, tiles[i]);
        EXPECT_EQ(Count(expected[i], 50, 50 + i, 52, 51 + i), 2);
    }
    EXPECT_EQ(CountAll(kWhite), 0);

    // Failures: more tiles than fit across x down, tiles beyond the picture, a missing file.
    int failed[4] = {7, 7, 7, 7};
    EXPECT_EQ(kit::LoadImageTiles(folder.File("strip.bmp").c_str(), 4, 2, 1, 2, 1, failed), -1);
    EXPECT_EQ(kit::LoadImageTiles(folder.File("strip.bmp").c_str(), 4, 2, 2, 2, 2, failed), -1);
    EXPECT_EQ(kit::LoadImageTiles(folder.File("missing.bmp").c_str(), 4, 2, 2, 2, 1, failed), -1);
    for (int handle : failed) EXPECT_EQ(handle, -1);
    EXPECT_EQ(kit::ScriptLiveImages(), 3);
}

}  // namespace

namespace {

// A grid of tiles is recorded and drawn as the DrawImage calls it stands for, column by column:
// one opaque tile stepped by its size (drawn a row at a time), one with a keyed pixel, overlapping
// and backward steps, empty grids, and a tile place beyond an int, left out.
TEST_F(KitDraw, TiledGridIsTheSameAsItsDrawImageCalls) {
    const int opaque = Image("opaque.bmp", 2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
    const int keyed = Image("keyed.bmp", 2, 2, {0xFF0000, kKey, 0x0000FF, 0xFFFFFF});
    struct Grid {
        int x, y, stepX, stepY, columns, rows, image;
    };
    const Grid grids[] = {
        {-1, -1, 2, 2, 322, 242, opaque}, {3, 5, 2, 2, 4, 3, keyed},  {630, 470, 1, 3, 12, 5, opaque},
        {9, 9, -2, 2, 5, 5, opaque},      {5, 5, 2, 2, 0, 5, opaque}, {5, 5, 2, 2, 5, -1, opaque},
    };
    for (const Grid& g : grids) {
        SCOPED_TRACE(testing::Message() << g.x << ", " << g.y << ", " << g.stepX << ", " << g.stepY);
        kit::SetBlendMode(kit::BlendMode::Opaque, 0);
        kit::StartPass();
        for (int i = 0; i < g.columns; ++i) {
            for (int j = 0; j < g.rows; ++j) kit::DrawImage(g.x + i * g.stepX, g.y + j * g.stepY, g.image);
        }
        const std::vector<kit::DrawCall> loopCalls = kit::ScriptDrawCalls();
        const std::vector<std::uint32_t> loopPixels = kit::ScriptBackBuffer();
        kit::StartPass();
        kit::DrawImageTiled(g.x, g.y, g.stepX, g.stepY, g.columns, g.rows, g.image);
        const std::vector<kit::DrawCall> tiledCalls = kit::ScriptDrawCalls();
        ASSERT_EQ(tiledCalls.size(), loopCalls.size());
        for (std::size_t k = 0; k < loopCalls.size(); ++k) {
            EXPECT_EQ(tiledCalls[k].op, kit::DrawOp::Image);
            EXPECT_EQ(tiledCalls[k].x, loopCalls[k].x);
            EXPECT_EQ(tiledCalls[k].y, loopCalls[k].y);
            EXPECT_EQ(tiledCalls[k].image, g.image);
        }
        EXPECT_TRUE(kit::ScriptBackBuffer() == loopPixels);
    }
    kit::StartPass();
    kit::DrawImageTiled(INT_MAX - 2, 0, 2, 2, 3, 1, opaque);
    ASSERT_EQ(kit::ScriptDrawCalls().size(), 2u);
    EXPECT_EQ(kit::ScriptDrawCalls()[1].x, INT_MAX);
}

}  // namespace
