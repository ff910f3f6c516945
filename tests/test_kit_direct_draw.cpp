// The kit's own drawing straight into the software renderer's surface gives the very pixels SDL
// gives: random drawings are made once through SDL alone (STONESTOMP_SDL_DRAWING=1) and once
// with the kit's direct paths, in the scripted host and in the window host. And
// the kit's own reading of plain BMP files gives the pixels SDL_LoadBMP gives.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include "platform/kit/kit.h"
#include "platform/kit/internal.h"
#include "platform/hosts/scripted.h"
#include "tests/support/kit_test_files.h"

namespace {

constexpr std::uint32_t kKey = 0x8080FF;

// The back buffer as the renderer has drawn it so far, whichever host runs.
std::vector<std::uint32_t> Snapshot() { return kit::ScriptBackBuffer(); }

// Pictures with keyed pixels in them, of odd sizes, and a strip cut into tiles.
struct Pictures {
    std::vector<int> handles;
};

Pictures LoadPictures(const TempFolder& folder) {
    Pictures pictures;
    std::mt19937 random(7);
    const int sizes[][2] = {{1, 1}, {3, 5}, {16, 16}, {37, 23}, {115, 95}};
    int n = 0;
    // Two opaque throughout, for the ground's tiled grid.
    for (const auto& size : {std::array<int, 2>{16, 16}, std::array<int, 2>{5, 7}}) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size[0] * size[1]));
        for (auto& p : pixels) p = random() & 0xFFFFFE;  // never the key, 0x8080FF
        const std::string name = folder.File("opaque" + std::to_string(n++) + ".bmp");
        WriteBmp(name, size[0], size[1], pixels);
        pictures.handles.push_back(kit::LoadImage(name.c_str()));
    }
    for (const auto& size : sizes) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size[0] * size[1]));
        for (auto& p : pixels) p = random() % 4 == 0 ? kKey : random() & 0xFFFFFF;
        const std::string name = folder.File("p" + std::to_string(n++) + ".bmp");
        WriteBmp(name, size[0], size[1], pixels);
        pictures.handles.push_back(kit::LoadImage(name.c_str()));
    }
    std::vector<std::uint32_t> strip(8 * 3 * 10);
    for (auto& p : strip) p = random() % 3 == 0 ? kKey : random() & 0xFFFFFF;
    const std::string name = folder.File("strip.bmp");
    WriteBmp(name, 24, 10, strip);
    int tiles[3] = {};
    kit::LoadImageTiles(name.c_str(), 3, 3, 1, 8, 10, tiles);
    pictures.handles.insert(pictures.handles.end(), tiles, tiles + 3);
    return pictures;
}

// One random drawing operation, with a description for a failure message. Turned copies only
// when asked: SDL's turn places pixels up to one off, the kit's does not.
std::string RandomOperation(std::mt19937& random, const Pictures& pictures, bool turned) {
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto colourValue = [&] { return pick(0, 3) == 0 ? 255 : pick(-20, 300); };
    std::ostringstream what;
    const int image = pictures.handles[static_cast<std::size_t>(pick(0, static_cast<int>(pictures.handles.size()) - 1))];
    switch (pick(0, 12)) {
        case 12: {
            // Mostly an opaque picture stepped by its size (16 x 16 or 5 x 7), sometimes not.
            const int opaque = pick(0, 1);
            const int tile = pick(0, 3) == 0 ? image : pictures.handles[static_cast<std::size_t>(opaque)];
            const int x = pick(-40, 660), y = pick(-40, 490);
            const int stepX = pick(0, 3) == 0 ? pick(-3, 20) : (opaque == 0 ? 16 : 5);
            const int stepY = pick(0, 3) == 0 ? pick(-3, 20) : (opaque == 0 ? 16 : 7);
            const int columns = pick(-1, 45), rows = pick(-1, 35);
            kit::DrawImageTiled(x, y, stepX, stepY, columns, rows, tile);
            what << "DrawImageTiled(" << x << ", " << y << ", " << stepX << ", " << stepY << ", " << columns << ", "
                 << rows << ", " << tile << ")";
            break;
        }
        case 0: {
            const int mode = pick(0, 1), param = pick(0, 2) == 0 ? 255 : pick(-30, 300);
            kit::SetBlendMode(static_cast<kit::BlendMode>(mode), param);
            what << "SetBlendMode(" << mode << ", " << param << ")";
            break;
        }
        case 1: {
            const int r = colourValue(), g = colourValue(), b = colourValue();
            kit::SetDrawBrightness(r, g, b);
            what << "SetDrawBrightness(" << r << ", " << g << ", " << b << ")";
            break;
        }
        case 2:
        case 3: {
            const int x = pick(-130, 660), y = pick(-100, 490);
            kit::DrawImage(x, y, image);
            what << "DrawImage(" << x << ", " << y << ", " << image << ")";
            break;
        }
        case 4:
        case 5:
        case 6: {
            const int x1 = pick(-400, 700), y1 = pick(-300, 500);
            const int x2 = x1 + pick(-5, pick(0, 1) ? 60 : 900), y2 = y1 + pick(-5, pick(0, 1) ? 60 : 700);
            kit::DrawImageStretched(x1, y1, x2, y2, image);
            what << "DrawImageStretched(" << x1 << ", " << y1 << ", " << x2 << ", " << y2 << ", " << image << ")";
            break;
        }
        case 7:
        case 8: {
            const int x1 = pick(-50, 690), y1 = pick(-50, 530), x2 = pick(-50, 690), y2 = pick(-50, 530);
            const int fill = pick(0, 4) == 0 ? 0 : 1;
            const unsigned int colour = kit::MakeColor(pick(0, 255), pick(0, 255), pick(0, 255));
            kit::DrawBox(x1, y1, x2, y2, colour, static_cast<kit::Fill>(fill));
            what << "DrawBox(" << x1 << ", " << y1 << ", " << x2 << ", " << y2 << ", " << std::hex << colour << std::dec << ", " << fill << ")";
            break;
        }
        case 9:
        case 10: {
            const int x = pick(-100, 740), y = pick(-100, 580), radius = pick(0, 1) ? pick(-2, 40) : pick(0, 900);
            const unsigned int colour = kit::MakeColor(pick(0, 255), pick(0, 255), pick(0, 255));
            kit::DrawCircle(x, y, radius, colour);
            what << "DrawCircle(" << x << ", " << y << ", " << radius << ", " << std::hex << colour << ")";
            break;
        }
        default: {
            if (pick(0, 1) == 0 || !turned) {
                kit::DrawLine(pick(-20, 660), pick(-20, 500), pick(-20, 660), pick(-20, 500), kit::MakeColor(pick(0, 255), 9, 99));
                what << "DrawLine";
            } else {
                kit::DrawImageRotated(pick(0, 640), pick(0, 480), pick(-30, 30) / 10.0, pick(0, 628) / 100.0, image, static_cast<kit::Mirror>(pick(0, 1)));
                what << "DrawImageRotated";
            }
            break;
        }
    }
    return what.str();
}

// A picture drawn a little or a lot larger or smaller than it is, often partly off an edge, with
// a new brightness and opacity each time (a quarter of them as they are): scaled copies whose
// size changes every pass.
std::string ScaledOperation(std::mt19937& random, const Pictures& pictures) {
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int image = pictures.handles[static_cast<std::size_t>(pick(0, static_cast<int>(pictures.handles.size()) - 1))];
    const Uint32* pixels = nullptr;
    int pitch = 0;
    SDL_Rect source{};
    if (!FindImagePixels(image, &pixels, &pitch, &source)) return "no picture";
    constexpr int kFactors[] = {60, 85, 95, 100, 105, 130, 200, 250, 300};  // hundredths
    const auto size = [&](int natural) {
        const int hundredths = kFactors[pick(0, std::size(kFactors) - 1)] + pick(-4, 4);
        return std::max(1, natural * hundredths / 100 + pick(-1, 1));
    };
    const int w = size(source.w), h = size(source.h);
    const int x = pick(0, 2) == 0 ? pick(-w, 0) : pick(0, 2) == 0 ? pick(640 - w, 640) : pick(0, 640 - std::min(w, 640));
    const int y = pick(-h / 2, 480 - h / 2);
    const bool tinted = pick(0, 3) != 0;
    const int r = tinted ? pick(0, 255) : 255, g = tinted ? pick(0, 255) : 255, b = tinted ? pick(0, 255) : 255;
    const int opacity = tinted ? pick(0, 255) : 255;
    kit::SetDrawBrightness(r, g, b);
    kit::SetBlendMode(opacity == 255 ? kit::BlendMode::Opaque : kit::BlendMode::Alpha, opacity);
    kit::DrawImageStretched(x, y, x + w, y + h, image);
    std::ostringstream what;
    what << "brightness " << r << " " << g << " " << b << ", opacity " << opacity << ", DrawImageStretched(" << x << ", "
         << y << ", " << x + w << ", " << y + h << ", " << image << ")";
    return what.str();
}

// What the drawings are made of: random operations, random ones with turned copies, scaled copies.
enum class Mix { Plain, Turned, Scaled };

// A blended disc or box of a random colour, opacity and size, from a dot to beyond the screen
// (a few pixels across when small); now and then overlapping rectangles blended in one call, as
// SDL_RenderFillRects blends them.
std::string RandomBlendedShape(std::mt19937& random, bool small) {
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int opacities[] = {0, 1, 128, 254, 255, pick(2, 253), pick(2, 253)};
    const int opacity = opacities[pick(0, 6)];
    kit::SetBlendMode(kit::BlendMode::Alpha, opacity);
    const unsigned int colour = kit::MakeColor(pick(0, 255), pick(0, 255), pick(0, 255));
    std::ostringstream what;
    what << "blend " << opacity << ", colour " << std::hex << colour << std::dec << ": ";
    if (small) {
        const int x = pick(-5, 645), y = pick(-5, 485);
        if (pick(0, 1) == 0) {
            kit::DrawCircle(x, y, pick(0, 6), colour);
        } else {
            kit::DrawBox(x, y, x + pick(-9, 9), y + pick(-9, 9), colour, static_cast<kit::Fill>(pick(0, 1)));
        }
        what << "a small shape at " << x << ", " << y;
        return what.str();
    }
    switch (pick(0, 9)) {
        case 0:
            kit::DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, colour, kit::Fill::Filled);
            what << "the whole screen";
            break;
        case 1:
        case 2: {
            const int x1 = pick(-50, 690), y1 = pick(-50, 530), x2 = pick(-50, 690), y2 = pick(-50, 530), fill = pick(0, 3) == 0 ? 0 : 1;
            kit::DrawBox(x1, y1, x2, y2, colour, static_cast<kit::Fill>(fill));
            what << "DrawBox(" << x1 << ", " << y1 << ", " << x2 << ", " << y2 << ", " << fill << ")";
            break;
        }
        case 3: {
            std::vector<SDL_Rect> rects;
            for (int i = pick(0, 5) == 0 ? pick(120, 200) : pick(2, 12); i > 0; --i) {
                rects.push_back({pick(0, 600), pick(0, 440), pick(1, 40), pick(1, 40)});
            }
            const auto shade = [](unsigned int channel) { return static_cast<Uint8>(channel & 0xFF); };
            if (!FillDirect(rects, shade(colour >> 16), shade(colour >> 8), shade(colour), static_cast<Uint32>(opacity))) {
                SDL_SetRenderDrawBlendMode(Core().renderer, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(Core().renderer, shade(colour >> 16), shade(colour >> 8), shade(colour), static_cast<Uint8>(opacity));
                SDL_RenderFillRects(Core().renderer, rects.data(), static_cast<int>(rects.size()));
            }
            what << rects.size() << " rectangles in one fill";
            break;
        }
        default: {
            const int x = pick(-100, 740), y = pick(-100, 580), radius = pick(0, 1) ? pick(0, 60) : pick(0, 900);
            kit::DrawCircle(x, y, radius, colour);
            what << "DrawCircle(" << x << ", " << y << ", " << radius << ")";
            break;
        }
    }
    return what.str();
}

// A run of random drawings, made with or without the direct paths. The back buffer is read (a
// hash kept) after every snapshotEvery operations, or only at the end when it is 0, and cleared
// every clearEvery operations (0: never). With samePasses every pass between clearings draws the
// same, as the game's passes mostly do; mix says what the other drawings are; blendedEighths of every eight operations are blended
// shapes, so that runs of them wait together.
struct DrawingPlan {
    bool window = false;
    bool direct = false;
    unsigned seed = 1;
    int operations = 300;
    Mix mix = Mix::Plain;
    int snapshotEvery = 1;
    bool samePasses = false;
    int clearEvery = 97;
    unsigned blendedEighths = 0;
    bool smallShapes = false;
};

struct Drawing {
    std::vector<std::size_t> hashes;
    std::vector<std::string> operations;
    std::vector<std::uint32_t> last;
};

std::size_t Hash(const std::vector<std::uint32_t>& pixels) {
    std::size_t h = 1469598103934665603ULL;
    for (std::uint32_t p : pixels) h = (h ^ p) * 1099511628211ULL;
    return h;
}

Drawing Draw(const DrawingPlan& plan) {
    if (plan.direct) {
        unsetenv("STONESTOMP_SDL_DRAWING");
    } else {
        setenv("STONESTOMP_SDL_DRAWING", "1", 1);
    }
    if (plan.window) {
        kit::UseWindowKit();
    } else {
        kit::UseScriptedKit({.drawPixels = true, .recordDrawCalls = false});
    }
    Drawing run;
    if (kit::PlatformInit() != 0) return run;
    kit::SetTransparentColor(128, 128, 255);
    TempFolder folder;
    const Pictures pictures = LoadPictures(folder);
    std::mt19937 random(plan.seed);
    // Some runs start on the fresh (transparent black) surface, others on a cleared one.
    if (plan.seed % 2 == 0) kit::StartPass();
    for (int i = 0; i < plan.operations; ++i) {
        if (plan.clearEvery > 0 && i % plan.clearEvery == plan.clearEvery - 1) {
            kit::StartPass();
            run.operations.push_back("StartPass");
            if (plan.samePasses) random.seed(plan.seed);
        } else if (plan.blendedEighths > 0 && random() % 8 < plan.blendedEighths) {
            run.operations.push_back(RandomBlendedShape(random, plan.smallShapes));
        } else {
            // Among blended shapes, half the other drawings are opaque.
            if (plan.blendedEighths > 0 && random() % 2 == 0) kit::SetBlendMode(kit::BlendMode::Opaque, 0);
            run.operations.push_back(plan.mix == Mix::Scaled ? ScaledOperation(random, pictures)
                                                             : RandomOperation(random, pictures, plan.mix == Mix::Turned));
        }
        if (plan.snapshotEvery > 0 && (i + 1) % plan.snapshotEvery == 0) run.hashes.push_back(Hash(Snapshot()));
    }
    run.last = Snapshot();
    kit::PlatformEnd();
    unsetenv("STONESTOMP_SDL_DRAWING");
    return run;
}

class KitDirectDraw : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { kit::UseScriptedKit(); }
};

// The same plan through SDL alone and through the kit: the same pixels at every snapshot.
void ExpectSameAsSdl(DrawingPlan plan) {
    plan.direct = false;
    const Drawing sdl = Draw(plan);
    plan.direct = true;
    const Drawing direct = Draw(plan);
    ASSERT_EQ(sdl.last.size(), 640u * 480u) << "the kit did not start";
    ASSERT_EQ(sdl.hashes.size(), direct.hashes.size());
    const auto every = static_cast<std::size_t>(plan.snapshotEvery);
    for (std::size_t i = 0; i < sdl.hashes.size(); ++i) {
        ASSERT_EQ(sdl.hashes[i], direct.hashes[i]) << "seed " << plan.seed << ": pixels differ after operation "
                                                   << (i + 1) * every - 1 << ": " << sdl.operations[(i + 1) * every - 1];
    }
    EXPECT_TRUE(sdl.last == direct.last) << "seed " << plan.seed;
}

TEST_P(KitDirectDraw, SamePixelsAsSdlForRandomDrawings) {
    // The last seeds repeat their passes, so the front of a pass is copied back rather than drawn.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        ExpectSameAsSdl({.window = GetParam(), .seed = seed, .samePasses = seed > 6});
    }
}

// Runs of overlapping blended discs and boxes among pictures, lines and clearings, read only now
// and then; and runs of hundreds of them alone, large ones and small ones, more than the kit
// holds back at once.
TEST_P(KitDirectDraw, SamePixelsAsSdlForRunsOfBlendedShapes) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        ExpectSameAsSdl({.window = GetParam(), .seed = seed, .operations = 500, .snapshotEvery = 45, .blendedEighths = 7});
    }
    for (const bool small : {false, true}) {
        ExpectSameAsSdl({.window = GetParam(), .seed = 4, .operations = small ? 1400 : 700, .snapshotEvery = 0,
                         .clearEvery = 0, .blendedEighths = 8, .smallShapes = small});
    }
}

TEST_P(KitDirectDraw, SamePixelsAsSdlForScaledCopies) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        ExpectSameAsSdl({.window = GetParam(), .seed = seed, .mix = Mix::Scaled, .samePasses = seed == 3});
    }
}

// Turned copies among the other drawings come out the same in the window host as in the
// scripted one (whose pixels the kit's drawing tests check one by one).
TEST(KitDirectDrawTurned, SamePixelsInBothHosts) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const DrawingPlan plan{.direct = true, .seed = seed, .mix = Mix::Turned, .snapshotEvery = 0};
        const Drawing headless = Draw(plan);
        DrawingPlan inWindow = plan;
        inWindow.window = true;
        const Drawing window = Draw(inWindow);
        kit::UseScriptedKit();
        ASSERT_EQ(headless.last.size(), 640u * 480u) << "the kit did not start";
        ASSERT_EQ(window.last.size(), headless.last.size());
        int turnedCopies = 0;
        for (const std::string& operation : headless.operations) turnedCopies += operation == "DrawImageRotated" ? 1 : 0;
        EXPECT_GT(turnedCopies, 0);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < headless.last.size(); ++i) {
            differing += (headless.last[i] & 0xFFFFFFU) != (window.last[i] & 0xFFFFFFU) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, KitDirectDraw, ::testing::Values(false, true),
                         [](const auto& param) { return std::string(param.param ? "WindowHost" : "ScriptedHost"); });

// A tinted copy's pixel worked out channel by channel with plain integer division: SDL's
// modulating blend of an opaque picture pixel s over d.
std::uint32_t TintedReference(std::uint32_t s, std::uint32_t d, DrawTint tint) {
    const std::uint32_t a = tint.opacity;
    std::uint32_t pixel = (a + (d >> 24) * (255 - a) / 255) << 24;
    const std::uint32_t brightness[3] = {tint.blue, tint.green, tint.red};
    for (int c = 0; c < 3; ++c) {
        const std::uint32_t source = s >> (8 * c) & 0xFF, under = d >> (8 * c) & 0xFF;
        pixel |= ((source * brightness[c] / 255) * a / 255 + under * (255 - a) / 255) << (8 * c);
    }
    return pixel;
}

// TintRow of the row over under, whole (eight pixels at a time where the processor can) and in
// pieces of seven (four at a time, then one by one), against the reference; "" when all agree.
std::string TintRowMismatch(DrawTint tint, const std::vector<std::uint32_t>& in, const std::vector<std::uint32_t>& under) {
    std::vector<std::uint32_t> expected = under;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if ((in[i] >> 24) != 0) expected[i] = TintedReference(in[i], under[i], tint);
    }
    for (const std::size_t piece : {in.size(), std::size_t{7}}) {
        std::vector<std::uint32_t> out = under;
        for (std::size_t i = 0; i < in.size(); i += piece) {
            TintRow(out.data() + i, in.data() + i, static_cast<int>(std::min(piece, in.size() - i)), tint);
        }
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (out[i] != expected[i]) {
                std::ostringstream what;
                what << std::hex << "pieces of " << std::dec << piece << std::hex << ": " << in[i] << " over " << under[i]
                     << " gives " << out[i] << ", not " << expected[i];
                return what.str();
            }
        }
    }
    return "";
}

// Every division a tinted copy makes is of a product of two channel values, and it is exact for
// all of them: every (channel, brightness) at full opacity, then every (channel, opacity, pixel
// under it) at full brightness, on each of the three channels and alpha, with keyed pixels among
// them (which leave what is under them).
TEST(KitTintedRow, ExactForEveryChannelBrightnessAndOpacity) {
    // Channel values v, 255 - v and 7v (mod 256) each run through all 256 as v does.
    const auto opaque = [](std::uint32_t v) { return 0xFF000000U | v << 16 | (255 - v) << 8 | (v * 7 & 0xFF); };
    const auto keyed = [](std::uint32_t v) { return v * 0x9E3779B1U & 0x00FFFFFFU; };
    for (std::uint32_t m = 0; m < 256; ++m) {
        std::vector<std::uint32_t> in, under;
        for (std::uint32_t v = 0; v < 256; ++v) {
            in.push_back(opaque(v));
            under.push_back(v * 0x2545F491U);
            if (v % 5 == 0) {
                in.push_back(keyed(v));
                under.push_back(v * 0x61C88647U);
            }
        }
        const DrawTint tint{static_cast<Uint8>(m), static_cast<Uint8>(255 - m), static_cast<Uint8>(m ^ 0x5A), 255};
        ASSERT_EQ(TintRowMismatch(tint, in, under), "") << "brightness " << m;
    }
    std::vector<std::uint32_t> in, under;
    for (std::uint32_t s = 0; s < 256; ++s) {
        for (std::uint32_t d = 0; d < 256; ++d) {
            in.push_back(opaque(s));
            under.push_back(d << 24 | d << 16 | (d * 3 & 0xFF) << 8 | (255 - d));
        }
    }
    for (std::uint32_t a = 0; a < 256; ++a) {
        ASSERT_EQ(TintRowMismatch({255, 255, 255, static_cast<Uint8>(a)}, in, under), "") << "opacity " << a;
    }
}

// The pixels a picture file gives through SDL_LoadBMP, keyed as the kit keys them.
std::vector<std::uint32_t> SdlKeyedPixels(const std::string& path, int* width, int* height) {
    std::vector<std::uint32_t> pixels;
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (loaded == nullptr) return pixels;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    *width = argb->w;
    *height = argb->h;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            const std::uint32_t rgb = row[x] & 0xFFFFFFU;
            pixels.push_back(rgb == kKey ? rgb : rgb | 0xFF000000U);
        }
    }
    SDL_FreeSurface(argb);
    return pixels;
}

void Put(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
}

// A 24-bit BMP with the given header size (40, 108 or 124) and row order (negative height:
// top-down), rows padded to four bytes; pixels 0xRRGGBB from the top.
void WriteBmpVariant(const std::string& path, int width, int height, std::uint32_t infoSize,
                     const std::vector<std::uint32_t>& pixels) {
    const int rows = height < 0 ? -height : height;
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    std::ofstream out(path, std::ios::binary);
    out.write("BM", 2);
    Put(out, 14 + infoSize + stride * static_cast<std::uint32_t>(rows), 4);
    Put(out, 0, 4);
    Put(out, 14 + infoSize, 4);
    Put(out, infoSize, 4);
    Put(out, static_cast<std::uint32_t>(width), 4);
    Put(out, static_cast<std::uint32_t>(height), 4);
    Put(out, 1, 2);
    Put(out, 24, 2);
    for (std::uint32_t i = 16; i < infoSize; i += 4) Put(out, 0, 4);  // no compression, the rest 0
    for (int r = 0; r < rows; ++r) {
        const int y = height < 0 ? r : rows - 1 - r;
        for (int x = 0; x < width; ++x) Put(out, pixels[static_cast<std::size_t>(y * width + x)], 3);
        for (std::uint32_t pad = static_cast<std::uint32_t>(width) * 3; pad < stride; ++pad) out.put('\x5a');
    }
}

class KitPictureReading : public ::testing::Test {
protected:
    void SetUp() override {
        kit::UseScriptedKit({.drawPixels = true, .recordDrawCalls = false});
        ASSERT_EQ(kit::PlatformInit(), 0);
        kit::SetTransparentColor(128, 128, 255);
    }
    void TearDown() override { kit::PlatformEnd(); }

    // The kit's pixels of the file equal SDL's.
    static void ExpectSameAsSdl(const std::string& path) {
        int width = 0, height = 0;
        const std::vector<std::uint32_t> expected = SdlKeyedPixels(path, &width, &height);
        ASSERT_FALSE(expected.empty()) << path;
        const int image = kit::LoadImage(path.c_str());
        const Uint32* pixels = nullptr;
        int pitch = 0;
        SDL_Rect source{};
        ASSERT_TRUE(FindImagePixels(image, &pixels, &pitch, &source)) << path;
        ASSERT_EQ(source.w, width) << path;
        ASSERT_EQ(source.h, height) << path;
        std::vector<std::uint32_t> actual;
        for (int y = 0; y < height; ++y) actual.insert(actual.end(), pixels + y * pitch, pixels + y * pitch + width);
        EXPECT_TRUE(actual == expected) << path;
    }
};

TEST_F(KitPictureReading, EveryGamePictureAsSdlReadsIt) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(STONESTOMP_GAME_DIR) / "image")) {
        if (entry.path().extension() != ".bmp") continue;
        ExpectSameAsSdl(entry.path().string());
        ++count;
    }
    EXPECT_GT(count, 20);
}

TEST_F(KitPictureReading, OddWidthsRowOrdersAndHeaderSizes) {
    TempFolder folder;
    std::mt19937 random(3);
    int n = 0;
    for (int width : {1, 2, 3, 5, 16}) {
        for (int height : {1, 4, -1, -3}) {
            for (std::uint32_t infoSize : {40u, 108u, 124u}) {
                const int rows = height < 0 ? -height : height;
                std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * rows));
                for (auto& p : pixels) p = random() % 4 == 0 ? kKey : random() & 0xFFFFFF;
                const std::string path = folder.File("v" + std::to_string(n++) + ".bmp");
                WriteBmpVariant(path, width, height, infoSize, pixels);
                ExpectSameAsSdl(path);
            }
        }
    }
}

}  // namespace
