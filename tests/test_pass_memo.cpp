// Passes whose front is copied back rather than drawn give the very pixels of drawing every call:
// the same passes are drawn with the pass memo off and on, and every picture compared; and the
// places it says changed since the last present are all that did.
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>
#include "platform/hosts/scripted.h"
#include "platform/kit/internal.h"
#include "platform/kit/kit.h"
#include "tests/support/kit_test_files.h"

namespace {

// One draw call with the settings it is drawn with, as a pass lists it.
struct Call {
    int kind;  // 0 picture, 1 tiled grid, 2 stretched, 3 turned, 4 line, 5 box, 6 disc, 7 freeing the pictures
    int v[6];
    double scale, angle;
    int blendMode, blendParam, red, green, blue;
};

struct Scene {
    std::vector<int> images;
};

Scene LoadScene(const TempFolder& folder) {
    Scene scene;
    std::mt19937 random(3);
    const int sizes[][2] = {{16, 16}, {37, 23}, {115, 95}, {5, 9}};
    for (int n = 0; const auto& size : sizes) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size[0] * size[1]));
        // The first picture is opaque throughout (a ground chip), the others keyed in places.
        for (auto& p : pixels) p = n > 0 && random() % 4 == 0 ? 0x8080FFU : random() & 0xFFFFFEU;
        const std::string name = folder.File("p" + std::to_string(n++) + ".bmp");
        WriteBmp(name, size[0], size[1], pixels);
        scene.images.push_back(kit::LoadImage(name.c_str()));
    }
    return scene;
}

// A call that mostly shows on screen, so that a change to any of its settings shows too.
Call RandomCall(std::mt19937& random) {
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Call call{};
    call.kind = pick(0, 6);
    call.v[0] = pick(-30, 600);
    call.v[1] = pick(-30, 440);
    call.v[2] = call.v[0] + pick(4, 300);
    call.v[3] = call.v[1] + pick(4, 200);
    call.v[4] = pick(0, 3);  // which picture
    call.v[5] = pick(0, 5);
    call.scale = pick(5, 25) / 10.0;
    call.angle = pick(0, 628) / 100.0;
    call.blendMode = pick(0, 3) != 0 ? 1 : 0;
    call.blendParam = pick(60, 255);
    call.red = pick(0, 1) ? 255 : pick(0, 255);
    call.green = pick(0, 255);
    call.blue = 255;
    if (call.kind == 1) {  // a ground: the opaque chip stepped by its size, over most of the screen
        call.v[0] = pick(-16, 0);
        call.v[1] = pick(-16, 0);
        call.v[4] = 0;
    }
    return call;
}

void Issue(const Call& call, const Scene& scene) {
    kit::SetBlendMode(static_cast<kit::BlendMode>(call.blendMode), call.blendParam);
    kit::SetDrawBrightness(call.red, call.green, call.blue);
    const int image = scene.images[static_cast<std::size_t>(call.v[4])];
    const int* v = call.v;
    switch (call.kind) {
        case 0: kit::DrawImage(v[0], v[1], image); break;
        case 1: kit::DrawImageTiled(v[0], v[1], 16, 16, 42, 32, image); break;
        case 2: kit::DrawImageStretched(v[0], v[1], v[2], v[3], image); break;
        case 3: kit::DrawImageRotated(v[0], v[1], call.scale, call.angle, image, static_cast<kit::Mirror>(v[5] % 2)); break;
        case 4: kit::DrawLine(v[0], v[1], v[2], v[3], kit::MakeColor(v[2], v[3], 40)); break;
        case 5: kit::DrawBox(v[0], v[1], v[2], v[3], kit::MakeColor(v[3], 90, v[0]), static_cast<kit::Fill>(v[5] % 2)); break;
        case 6: kit::DrawCircle(v[0], v[1], (v[2] - v[0]) / 2, kit::MakeColor(250, v[1], 10)); break;
        default: break;
    }
}

// The passes: each the one before with a change, mostly near its end as in the game's own
// (a turning cursor over a still title), sometimes early, sometimes none, shorter or longer.
std::vector<std::vector<Call>> MakePasses(unsigned seed, int count) {
    std::mt19937 random(seed);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<Call> pass;
    pass.push_back(RandomCall(random));
    pass[0].kind = 1;
    pass[0].blendMode = 0;
    for (int i = 0; i < 14; ++i) pass.push_back(RandomCall(random));
    std::vector<std::vector<Call>> passes;
    for (int n = 0; n < count; ++n) {
        const int change = pick(0, 9);
        const auto size = static_cast<int>(pass.size());
        if (change <= 3 && size > 0) {
            pass[static_cast<std::size_t>(pick(std::max(0, size - 3), size - 1))] = RandomCall(random);
        } else if (change == 4 && size > 0) {
            pass[static_cast<std::size_t>(pick(0, size - 1))] = RandomCall(random);
        } else if (change == 5 && size > 1) {
            pass.resize(static_cast<std::size_t>(pick(1, size - 1)));
        } else if (change == 6) {
            pass.push_back(RandomCall(random));
        } else if (change <= 8 && size > 0) {
            // One setting of one call, the rest as it was: every one of them counts.
            Call& call = pass[static_cast<std::size_t>(pick(0, size - 1))];
            switch (call.kind == 3 || call.kind == 5 ? 5 : pick(0, 6)) {
                case 0: call.blendParam = (call.blendParam + 97) % 256; break;
                case 1: call.blendMode = 1 - call.blendMode; break;
                case 2: call.red = (call.red + 50) % 256; break;
                case 3: call.angle += 0.5; break;
                case 4: call.scale = -call.scale; break;
                case 5: call.v[5] += 1; break;  // a turned picture's mirror, a box's fill
                default: call.v[pick(0, 3)] += 3; break;
            }
        }  // otherwise the same pass again
        passes.push_back(pass);
    }
    return passes;
}

// How the rows the memo says may have changed since the last present held up.
struct ChangedRowsSeen {
    int known = 0;        // presents it could tell
    long long pixelsFlagged = 0;  // pixels it said may have changed, over those
    int stale = 0;                // pixels it left out that had changed
};

// Every pass's picture, drawn with the memo on or off. A pass may read the pixels partway
// through, as a screenshot would. With the memo on, every row it says is unchanged since the
// last present is checked to be so.
std::vector<std::vector<std::uint32_t>> DrawPasses(const std::vector<std::vector<Call>>& passes, bool memo,
                                                   int* keptPasses, ChangedRowsSeen* seen = nullptr) {
    kit::UseScriptedKit({.drawPixels = true, .recordDrawCalls = false});
    std::vector<std::vector<std::uint32_t>> pictures;
    if (kit::PlatformInit() != 0) return pictures;
    UsePassMemo(memo);
    kit::SetTransparentColor(128, 128, 255);
    TempFolder folder;
    const Scene scene = LoadScene(folder);
    std::vector<std::uint32_t> lastShown;
    for (std::size_t n = 0; n < passes.size(); ++n) {
        kit::StartPass();
        for (std::size_t i = 0; i < passes[n].size(); ++i) {
            Issue(passes[n][i], scene);
            if (n % 13 == 5 && i == 2) pictures.push_back(kit::ScriptBackBuffer());
        }
        if (PassMemoKeptCalls() > 0) ++*keptPasses;
        std::vector<RowSpan> changed;
        if (const RowSpan* rows = RowsChangedSincePresent()) changed.assign(rows, rows + kit::kScreenHeight);
        kit::PresentFrame();
        std::vector<std::uint32_t> shown = kit::ScriptBackBuffer();
        if (!changed.empty() && seen != nullptr) {
            ++seen->known;
            for (int y = 0; y < kit::kScreenHeight; ++y) {
                const RowSpan span = changed[static_cast<std::size_t>(y)];
                seen->pixelsFlagged += std::max(span.end - span.begin, 0);
                for (int x = 0; x < kit::kScreenWidth; ++x) {
                    const auto at = static_cast<std::size_t>(y * kit::kScreenWidth + x);
                    if ((x < span.begin || x >= span.end) && shown[at] != lastShown[at]) ++seen->stale;
                }
            }
        }
        lastShown = shown;
        pictures.push_back(std::move(shown));
    }
    kit::PlatformEnd();
    UsePassMemo(true);
    return pictures;
}

TEST(PassMemo, SamePicturesAsDrawingEveryCall) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const auto passes = MakePasses(seed, 150);
        int keptOff = 0, keptOn = 0;
        ChangedRowsSeen seen;
        const auto drawn = DrawPasses(passes, false, &keptOff);
        const auto memo = DrawPasses(passes, true, &keptOn, &seen);
        ASSERT_FALSE(drawn.empty()) << "the kit did not start";
        ASSERT_EQ(drawn.size(), memo.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) ASSERT_TRUE(drawn[i] == memo[i]) << "seed " << seed << ", picture " << i;
        EXPECT_EQ(keptOff, 0);
        EXPECT_GT(keptOn, 20) << "seed " << seed << ": the memo was hardly ever used";
        EXPECT_EQ(seen.stale, 0) << "seed " << seed << ": pixels changed that were said not to";
        // Most presents can tell, and leave most pixels alone (the passes mostly change late).
        EXPECT_GT(seen.known, 100) << "seed " << seed;
        EXPECT_LT(seen.pixelsFlagged, seen.known * kit::kScreenWidth * kit::kScreenHeight / 2) << "seed " << seed;
    }
}

// A pass's clear is left out only under a ground that sets every pixel: not one seen through,
// tinted or short of an edge, each drawn over what a white pass before it left.
TEST(PassMemo, ClearLeftOutOnlyUnderAWholeOpaqueGround) {
    Call white{};
    white.kind = 5;
    white.v[2] = 640;
    white.v[3] = 480;
    white.v[5] = 1;
    white.red = white.green = white.blue = 255;
    Call ground{};
    ground.kind = 1;
    ground.red = ground.green = ground.blue = 255;
    std::vector<std::vector<Call>> passes;
    for (int variant = 0; variant < 5; ++variant) {
        Call drawn = ground;
        if (variant == 1) drawn.blendMode = 1, drawn.blendParam = 200;  // seen through
        if (variant == 2) drawn.green = 100;                            // tinted
        if (variant == 3) drawn.v[0] = 1;                               // short of the left edge
        if (variant == 4) drawn.v[1] = -(32 * 16 - 479);                // short of the bottom edge
        passes.push_back({Call{white}});
        passes.push_back({drawn});
    }
    int kept = 0;
    const auto plain = DrawPasses(passes, false, &kept);
    const auto memo = DrawPasses(passes, true, &kept);
    ASSERT_EQ(plain.size(), passes.size()) << "the kit did not start";
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(plain[i] == memo[i]) << "pass " << i;
}

// Pictures freed partway through a pass that was skipping: what was skipped is drawn before they
// go, and the next pass, whose calls name new handles, is drawn in full.
TEST(PassMemo, FreeingPicturesMidPass) {
    std::mt19937 random(11);
    std::vector<Call> pass;
    for (int i = 0; i < 8; ++i) pass.push_back(RandomCall(random));
    std::vector<std::vector<std::uint32_t>> pictures[2];
    for (const bool memo : {false, true}) {
        kit::UseScriptedKit({.drawPixels = true, .recordDrawCalls = false});
        ASSERT_EQ(kit::PlatformInit(), 0);
        UsePassMemo(memo);
        kit::SetTransparentColor(128, 128, 255);
        TempFolder folder;
        Scene scene = LoadScene(folder);
        for (int n = 0; n < 6; ++n) {
            kit::StartPass();
            for (std::size_t i = 0; i < pass.size(); ++i) {
                Issue(pass[i], scene);
                if (n == 4 && i == 3) {
                    kit::FreeAllImages();
                    scene = LoadScene(folder);
                }
            }
            pass.back().v[0] += 7;  // the last call moves, as a cursor would
            kit::PresentFrame();
            pictures[memo].push_back(kit::ScriptBackBuffer());
        }
        for (int n = 0; n < 6; ++n) pass.back().v[0] -= 7;
        kit::PlatformEnd();
        UsePassMemo(true);
    }
    ASSERT_EQ(pictures[0].size(), 6u);
    for (std::size_t i = 0; i < pictures[0].size(); ++i) EXPECT_TRUE(pictures[0][i] == pictures[1][i]) << "pass " << i;
}

}  // namespace
