// The title's drawing: the layers back to front, the best score, the turning cursors.
#include <gtest/gtest.h>
#include <numbers>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "records/pictures.h"
#include "records/input_state.h"
#include "tests/support/kit_test_files.h"
#include "tests/support/temp_dir.h"
#include "title/title_draw.h"
#include "title/title_scene.h"
#include "title/title_update.h"

namespace {
// Checks the title's drawing by the list of draw calls it makes, not by pixels. The fixture writes
// plain pictures, loads a title from them and draws single frames; Label then turns a recorded
// call back into the name of a layer by comparing its picture handle or shape with the scene. The
// tests compare the order, rectangles, brightness and angles of those calls. Drawing also changes
// state, since it clamps the pointer and turns the cursors, so the number of Draw calls in a test
// matters.
constexpr double kDegree = std::numbers::pi / 180.0;

// A plain grey picture of the given size.
void WriteGreyBmp(const std::string& name, int w, int h) {
    WriteBmp(name, w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), 0x808080));
}

// A loaded title whose every picture exists, so that every draw has a valid handle.
class TitleDraw : public ::testing::Test {
protected:
    // The pictures have to be on disk before LoadTitleScene runs. Label depends on it: failed
    // loads would share one failure handle and the layers could not be told apart.
    void SetUp() override {
        std::filesystem::create_directory("image");
        for (const Picture* p : {&Pictures::kChoices, &Pictures::kTitleGolem, &Pictures::kTitleLogo,
                                 &Pictures::kFrame, &Pictures::kRut, &Pictures::kGroundChip,
                                 &Pictures::kCursorOuter, &Pictures::kCursorInner, &Pictures::kNumbers}) {
            WriteGreyBmp(p->file, p->width, p->height);
        }
        // Small pages: the panel stretches them to its size anyway.
        for (const Picture* p : {&Pictures::kManual1, &Pictures::kManual2, &Pictures::kManual3,
                                 &Pictures::kManual4, &Pictures::kManual5}) {
            WriteGreyBmp(p->file, 64, 48);
        }
        // Calls are recorded but nothing is painted, so the grey contents of the pictures never
        // matter.
        kit::UseScriptedKit({.drawPixels = false, .recordDrawCalls = true});
        kit::PlatformInit();
        LoadTitleScene(scene);
        // A fatal failure in SetUp skips the test body, so no test runs on missing digit tiles.
        ASSERT_GT(scene.numberTiles[9], 0);
    }
    void TearDown() override { kit::PlatformEnd(); }

    // Returns the calls of one frame only, and advances the cursor angles by one step as a side
    // effect.
    std::vector<kit::DrawCall> Draw() {
        kit::StartPass();
        DrawTitleScene(scene);
        return kit::ScriptDrawCalls();
    }

    // What a recorded call drew, by its picture or its shape.
    std::string Label(const kit::DrawCall& c) const {
        // Stretched calls leave the switch to be told apart by their picture below; the other
        // kinds are settled inside it. The fade-in and the fade-out are both full-screen boxes and
        // share the label "cover", so only their place in the order tells which is which.
        switch (c.op) {
        case kit::DrawOp::Image: return c.image == scene.ground.image ? "ground" : "?";
        case kit::DrawOp::Box:
            if (c.x == 0 && c.y == 0 && c.x2 == kit::kScreenWidth && c.y2 == kit::kScreenHeight) return "cover";
            if (c.x == 40 && c.y == 40 && c.x2 == 599 && c.y2 == 439) return "panel";
            return "?";
        case kit::DrawOp::Circle: return "dot";
        case kit::DrawOp::Rotated:
            if (c.image == scene.cursors[0].image) return "cursor1";
            return c.image == scene.cursors[1].image ? "cursor2" : "?";
        case kit::DrawOp::Line: return "?";
        case kit::DrawOp::Stretched: break;
        }
        if (c.image == scene.rut.image) return "rut";
        if (c.image == scene.golem.image) return "golem";
        // Both bands use one picture, so only the height at which it is drawn separates them.
        if (c.image == scene.frameTop.image) return c.y == scene.frameTop.y ? "frameTop" : "frameBottom";
        if (c.image == scene.logo.image) return "logo";
        if (c.image == scene.menuStart.image) return "start";
        if (c.image == scene.menuManual.image) return "manual";
        if (c.image == scene.menuQuit.image) return "quit";
        if (c.image == scene.numberTiles[10]) return "sign";
        for (int d = 0; d < 10; ++d) {
            if (c.image == scene.numberTiles[d]) return "digit";
        }
        // Only the page now open counts; another page's picture would come out as "?".
        if (c.image == scene.manualPages[scene.manualPage]) return "page";
        return "?";
    }

    // The shown digits as text, in drawing order.
    std::string Digits(const std::vector<kit::DrawCall>& calls) const {
        std::string text;
        for (const kit::DrawCall& c : calls) {
            for (int d = 0; d < 10; ++d) {
                if (c.op == kit::DrawOp::Stretched && c.image == scene.numberTiles[d]) text += char('0' + d);
            }
        }
        return text;
    }

    TempWorkDir dir;
    TitleScene scene;
};

void ExpectRect(const kit::DrawCall& c, int x1, int y1, int x2, int y2) {
    EXPECT_EQ(c.x, x1);
    EXPECT_EQ(c.y, y1);
    EXPECT_EQ(c.x2, x2);
    EXPECT_EQ(c.y2, y2);
}
}  // namespace

TEST_F(TitleDraw, BestScoreShowsTenDigitsOfHundredsThenTheSign) {
    // Wider than the score itself so that 0xFFFFFFFF can be written as a positive number.
    struct Case { std::int64_t stored; const char* shown; };
    // The last two digits are dropped, not rounded: 3000000 / 100 = 30000 and 99 / 100 = 0, both
    // filled up with zeros to ten places.
    const Case cases[] = {
        {3000000, "0000030000"},
        {0, "0000000000"},
        {99, "0000000000"},
        {0xFFFFFFFF, "0042949672"},  // read as unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Keeps the 32 bits as they are, so 0xFFFFFFFF is stored as -1. Drawing must read it back
        // as 4294967295, which gives 42949672; a signed division would show zeros.
        scene.bestScore = static_cast<int>(static_cast<std::uint32_t>(c.stored));
        const std::vector<kit::DrawCall> calls = Draw();
        EXPECT_EQ(Digits(calls), c.shown);

        std::vector<kit::DrawCall> score;
        for (const kit::DrawCall& call : calls) {
            const std::string label = Label(call);
            if (label == "digit" || label == "sign") score.push_back(call);
        }
        ASSERT_EQ(score.size(), 11u);
        // The tiles touch: the tenth runs from 587 to 603, exactly where the sign begins.
        for (int k = 0; k < 10; ++k) ExpectRect(score[k], 443 + 16 * k, 389, 459 + 16 * k, 415);
        EXPECT_EQ(score[10].image, scene.numberTiles[10]);
        ExpectRect(score[10], 603, 389, 619, 415);
    }
}

TEST_F(TitleDraw, LayersGoBackToFront) {
    // The final intro layout, with every layer shown at once.
    InputState click;
    click.mouseLeft = 1;
    // The press jumps to the final layout but stays in the intro; the second update, without a
    // button, moves on to the menu.
    UpdateTitleIntro(scene, click);
    UpdateTitleIntro(scene, InputState{});
    ASSERT_EQ(scene.state, TitleState::Menu);
    // Set by hand, because no menu update runs here to react to the pointer.
    scene.menuStart.scale = 2.0f;  // hovered
    scene.menuStart.alpha = 255;
    scene.golemDot.visible = true;
    scene.golemDot.alpha = 255;
    scene.manualPanel.visible = true;
    scene.manualPanel.alpha = 200;
    scene.manualPage = 3;
    scene.fadeOut.visible = true;
    scene.fadeOut.alpha = 100;
    scene.golem.red = 10;       // not used by the title
    scene.scoreDigit.red = 50;  // used: the score sets the brightness

    const std::vector<kit::DrawCall> calls = Draw();
    std::vector<std::string> order;
    int grounds = 0;
    for (const kit::DrawCall& c : calls) {
        const std::string label = Label(c);
        if (label == "ground") ++grounds;
        // A run of equal labels is kept once, so the 1200 ground tiles and the ten digits each
        // become one entry. A layer drawn in two separate places would still show up twice.
        if (order.empty() || order.back() != label) order.push_back(label);
    }
    const std::vector<std::string> expected = {
        "ground", "rut", "cover", "golem", "dot", "frameTop", "frameBottom", "logo", "start",
        "manual", "quit", "digit", "sign", "panel", "page", "cursor1", "cursor2", "cover"};
    EXPECT_EQ(order, expected);
    // 40 columns of 30 tiles, each 16 pixels square, cover 640 by 480. The fixed indices below
    // rest on this count, hence the ASSERT.
    ASSERT_EQ(grounds, 1200);

    // Column by column, 16 pixels apart, opaque.
    EXPECT_EQ(calls[0].x, 0);
    EXPECT_EQ(calls[1].y, 16);
    EXPECT_EQ(calls[1199].x, 624);
    EXPECT_EQ(calls[1199].y, 464);
    EXPECT_EQ(calls[0].blendParam, 255);

    // From here i steps through the calls in the order just checked, so each line below must take
    // exactly one call.
    std::size_t i = 1200;
    ExpectRect(calls[i++], 296, 136, 640, 388);  // rut
    EXPECT_EQ(calls[i++].blendParam, 0);         // the cleared fade-in
    const kit::DrawCall& golem = calls[i++];
    ExpectRect(golem, 208, 150, 588, 432);
    // The red of 10 set above must not get through: the golem is drawn at full brightness.
    EXPECT_EQ(golem.red, 255);
    const kit::DrawCall& dot = calls[i++];
    EXPECT_EQ(dot.x, 369);
    EXPECT_EQ(dot.y, 263);
    EXPECT_EQ(dot.radius, 2);
    ExpectRect(calls[i++], 0, -64, 640, 80);
    ExpectRect(calls[i++], 0, 380, 640, 524);
    ExpectRect(calls[i++], 180, 60, 640, 160);
    // At scale 2.0 the entry is 200 by 60 around x = 120. The other two stay at 1.5, which is 150
    // by 45 and gives their 45 to 195.
    ExpectRect(calls[i++], 20, 187, 220, 247);   // hovered Start, about its centre
    const kit::DrawCall& manual = calls[i++];
    ExpectRect(manual, 45, 260, 195, 305);
    EXPECT_EQ(manual.blendParam, 127);
    ExpectRect(calls[i++], 45, 334, 195, 379);
    // The score's brightness reaches its ten digits but not the sign after them, which stays at
    // 255.
    for (int k = 0; k < 10; ++k, ++i) {
        EXPECT_EQ(calls[i].red, 50);
        EXPECT_EQ(calls[i].blendMode, 1);
    }
    EXPECT_EQ(calls[i++].red, 255);  // sign
    EXPECT_EQ(calls[i++].blendParam, 200);
    const kit::DrawCall& page = calls[i++];
    EXPECT_EQ(page.image, scene.manualPages[3]);
    ExpectRect(page, 40, 40, 599, 439);
    // The page takes its opacity from the panel behind it; only the panel's alpha was set.
    EXPECT_EQ(page.blendParam, 200);
    EXPECT_EQ(page.red, 255);
    // Steps over the two cursors, whose angles have a test of their own.
    i += 2;
    EXPECT_EQ(calls[i].blendParam, 100);  // fade-out over everything
}

TEST_F(TitleDraw, CursorsSitOnTheClampedPointerMirroredAndTurning) {
    // Outside on both axes: -30 must become 0 and 700 the screen height, which is itself an
    // allowed position.
    kit::ScriptSetMouse(-30, 700);
    // This first frame moves the real pointer, as reading it back shows, and draws the cursors at
    // angle 0 before turning them.
    Draw();
    int x = -1;
    int y = -1;
    kit::GetMousePosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, kit::kScreenHeight);

    std::vector<kit::DrawCall> cursors;
    for (const kit::DrawCall& c : Draw()) {
        if (c.op == kit::DrawOp::Rotated) cursors.push_back(c);
    }
    ASSERT_EQ(cursors.size(), 2u);
    for (const kit::DrawCall& c : cursors) {
        EXPECT_EQ(c.x, 0);
        EXPECT_EQ(c.y, kit::kScreenHeight);
        EXPECT_EQ(c.mirror, 1);
        EXPECT_DOUBLE_EQ(c.scale, 1.0);
    }
    // Second frame: 2 and 1 degrees.
    EXPECT_EQ(cursors[0].image, scene.cursors[0].image);
    // The angle grows after drawing, so the second frame shows one step. The scene counts in
    // degrees while the draw call takes radians.
    EXPECT_NEAR(cursors[0].angle, 2 * kDegree, 1e-9);
    EXPECT_NEAR(cursors[1].angle, 1 * kDegree, 1e-9);

    // Hidden cursors are not drawn, but keep turning.
    scene.cursors[0].visible = false;
    scene.cursors[1].visible = false;
    for (const kit::DrawCall& c : Draw()) EXPECT_NE(c.op, kit::DrawOp::Rotated);
    // Three frames have been drawn by now, at 2 and 1 degrees each: 3 * 2 = 6 and 3 * 1 = 3.
    EXPECT_EQ(scene.cursorAngles[0], 6);
    EXPECT_EQ(scene.cursorAngles[1], 3);
}
