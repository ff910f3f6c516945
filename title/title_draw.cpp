// Title drawing: ground, layers, menu, best score, manual, cursor and the fade, back to front.
#include "title/title_draw.h"
#include <cstdint>
#include <numbers>
#include "platform/kit.h"
#include "title/title_scene.h"
#include "title/title_update.h"

namespace {

// Blends with the sprite's alpha and stretches its w x h picture from its top-left corner.
// The brightness is left alone: only the score sets it.
void DrawFromCorner(const Sprite& s, int w, int h) {
    if (!s.visible) return;
    const double scale = static_cast<double>(s.scale);
    SetBlendMode(1, s.alpha);
    DrawImageStretched(s.x, s.y, s.x + static_cast<int>(w * scale), s.y + static_cast<int>(h * scale),
                       s.image, 1);
}

// The same, with (x, y) as the picture's centre.
void DrawAboutCentre(const Sprite& s, int w, int h) {
    if (!s.visible) return;
    const double halfW = (w / 2) * static_cast<double>(s.scale);
    const double halfH = (h / 2) * static_cast<double>(s.scale);
    SetBlendMode(1, s.alpha);
    DrawImageStretched(static_cast<int>(s.x - halfW), static_cast<int>(s.y - halfH),
                       s.x + static_cast<int>(halfW), s.y + static_cast<int>(halfH), s.image, 1);
}

void DrawScreenBox(const TitleLayer& layer) {
    if (!layer.visible) return;
    SetBlendMode(1, layer.alpha);
    DrawBox(0, 0, 640, 480, MakeColor(0, 0, 0), 1);
}

// Ten digits of the best score in hundreds, leading zeros included, then the sign.
void DrawBestScore(TitleScene& scene) {
    const std::uint32_t shown = static_cast<std::uint32_t>(scene.bestScore) / 100u;
    std::uint32_t place = 1000000000u;
    for (int k = 0; k < 10; ++k, place /= 10u) {
        scene.scoreDigit.image = scene.numberTiles[shown / place % 10u];
        Sprite digit = scene.scoreDigit;
        digit.x += 16 * k;
        DrawSprite(digit, 8, 13);
    }
    DrawSprite(scene.scoreSign, 8, 13);
}

void DrawManual(const TitleScene& scene) {
    if (!scene.manualPanel.visible) return;
    SetBlendMode(1, scene.manualPanel.alpha);
    DrawBox(40, 40, 599, 439, MakeColor(0, 0, 0), 1);
    if (scene.manualPage < 0 || scene.manualPage >= kManualPageCount) return;
    SetBlendMode(1, scene.manualPanel.alpha);
    DrawImageStretched(40, 40, 599, 439, scene.manualPages[scene.manualPage], 1);
}

// Both pictures sit on the pointer, mirrored and turning; the pointer is held in the window.
void DrawCursors(TitleScene& scene) {
    for (int i = 0; i < 2; ++i) {
        const Sprite& cursor = scene.cursors[i];
        if (!cursor.visible) continue;
        int x = 0;
        int y = 0;
        ConfineTitleCursor(x, y);
        SetBlendMode(1, cursor.alpha);
        DrawImageRotated(x, y, static_cast<double>(cursor.scale), scene.cursorAngles[i] * std::numbers::pi / 180.0,
                         cursor.image, 1, 1);
    }
    scene.cursorAngles[0] += 2;
    scene.cursorAngles[1] += 1;
}
}  // namespace

void DrawTitleScene(TitleScene& scene) {
    // The ground chip tiled over the whole screen, column by column.
    if (scene.ground.visible) {
        SetBlendMode(1, scene.ground.alpha);
        for (int x = 0; x < 640; x += 16) {
            for (int y = 0; y < 480; y += 16) DrawImage(x, y, scene.ground.image, 1);
        }
    }
    DrawFromCorner(scene.rut, 172, 126);
    // Darkens only ground and rut.
    DrawScreenBox(scene.fadeIn);
    DrawFromCorner(scene.golem, 190, 141);
    if (scene.golemDot.visible) {
        SetBlendMode(1, scene.golemDot.alpha);
        DrawCircle(scene.golemDot.x, scene.golemDot.y, 2, MakeColor(255, 255, 255), 1);
    }
    DrawFromCorner(scene.frameTop, 320, 72);
    DrawFromCorner(scene.frameBottom, 320, 72);
    DrawFromCorner(scene.logo, 230, 50);
    DrawAboutCentre(scene.menuStart, 100, 30);
    DrawAboutCentre(scene.menuManual, 100, 30);
    DrawAboutCentre(scene.menuQuit, 100, 30);
    DrawBestScore(scene);
    DrawManual(scene);
    DrawCursors(scene);
    // Over everything, the cursor included.
    DrawScreenBox(scene.fadeOut);
    SetBlendMode(0, 255);
}
