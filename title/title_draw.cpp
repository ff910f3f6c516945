// Title drawing: ground, layers, menu, best score, manual, cursor and the fade, back to front.
#include "title/title_draw.h"
#include <cstdint>
#include <numbers>
#include "platform/kit/kit.h"
#include "records/confine_cursor.h"
#include "records/digit_counter.h"
#include "records/pictures.h"
#include "title/title_scene.h"
#include "title/title_update.h"

namespace {
// The menu entries stretch from 100 x 30, a pixel narrower than their tiles.
constexpr int kMenuWidth = 100;
constexpr int kMenuHeight = TileHeight(Pictures::kChoices);

// Blends with the sprite's alpha and stretches its picture from its top-left corner.
// Unlike the standard drawing, the brightness is left alone: only the score sets it.
void DrawFromCorner(const Sprite& s, const Picture& picture) {
    if (!s.visible) return;
    const double scale = static_cast<double>(s.scale);
    kit::SetBlendMode(kit::BlendMode::Alpha, s.alpha);
    kit::DrawImageStretched(s.x, s.y, s.x + static_cast<int>(picture.width * scale),
                       s.y + static_cast<int>(picture.height * scale), s.image);
}

// The same, with (x, y) as the picture's centre.
void DrawAboutCentre(const Sprite& s, int w, int h) {
    if (!s.visible) return;
    const double halfW = (w / 2) * static_cast<double>(s.scale);
    const double halfH = (h / 2) * static_cast<double>(s.scale);
    kit::SetBlendMode(kit::BlendMode::Alpha, s.alpha);
    kit::DrawImageStretched(static_cast<int>(s.x - halfW), static_cast<int>(s.y - halfH),
                       s.x + static_cast<int>(halfW), s.y + static_cast<int>(halfH), s.image);
}

void DrawScreenBox(const TitleLayer& layer) {
    if (!layer.visible) return;
    kit::SetBlendMode(kit::BlendMode::Alpha, layer.alpha);
    kit::DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, kit::MakeColor(0, 0, 0), kit::Fill::Filled);
}

void DrawManual(const TitleScene& scene) {
    if (!scene.manualPanel.visible) return;
    kit::SetBlendMode(kit::BlendMode::Alpha, scene.manualPanel.alpha);
    kit::DrawBox(40, 40, 599, 439, kit::MakeColor(0, 0, 0), kit::Fill::Filled);
    if (scene.manualPage < 0 || scene.manualPage >= kManualPageCount) return;
    kit::SetBlendMode(kit::BlendMode::Alpha, scene.manualPanel.alpha);
    kit::DrawImageStretched(40, 40, 599, 439, scene.manualPages[scene.manualPage]);
}

// Both pictures sit on the pointer, mirrored and turning; the pointer is held in the window.
void DrawCursors(TitleScene& scene) {
    for (int i = 0; i < 2; ++i) {
        const Sprite& cursor = scene.cursors[i];
        if (!cursor.visible) continue;
        int x = 0;
        int y = 0;
        ConfineCursor(x, y);
        kit::SetBlendMode(kit::BlendMode::Alpha, cursor.alpha);
        kit::DrawImageRotated(x, y, static_cast<double>(cursor.scale), scene.cursorAngles[i] * std::numbers::pi / 180.0,
                         cursor.image, kit::Mirror::LeftRight);
    }
    scene.cursorAngles[0] += 2;
    scene.cursorAngles[1] += 1;
}
}  // namespace

void DrawTitleScene(TitleScene& scene) {
    // The ground chip tiled over the whole screen, column by column.
    if (scene.ground.visible) {
        kit::SetBlendMode(kit::BlendMode::Alpha, scene.ground.alpha);
        constexpr Picture chip = Pictures::kGroundChip;
        kit::DrawImageTiled(0, 0, chip.width, chip.height, (kit::kScreenWidth + chip.width - 1) / chip.width,
                            (kit::kScreenHeight + chip.height - 1) / chip.height, scene.ground.image);
    }
    DrawFromCorner(scene.rut, Pictures::kRut);
    // Darkens only ground and rut.
    DrawScreenBox(scene.fadeIn);
    DrawFromCorner(scene.golem, Pictures::kTitleGolem);
    if (scene.golemDot.visible) {
        kit::SetBlendMode(kit::BlendMode::Alpha, scene.golemDot.alpha);
        kit::DrawCircle(scene.golemDot.x, scene.golemDot.y, 2, kit::MakeColor(255, 255, 255));
    }
    DrawFromCorner(scene.frameTop, Pictures::kFrame);
    DrawFromCorner(scene.frameBottom, Pictures::kFrame);
    DrawFromCorner(scene.logo, Pictures::kTitleLogo);
    DrawAboutCentre(scene.menuStart, kMenuWidth, kMenuHeight);
    DrawAboutCentre(scene.menuManual, kMenuWidth, kMenuHeight);
    DrawAboutCentre(scene.menuQuit, kMenuWidth, kMenuHeight);
    // The best score in hundreds.
    DrawDigitCounter(scene.scoreDigit, scene.scoreSign, scene.numberTiles,
                     static_cast<std::uint32_t>(scene.bestScore), 16);
    DrawManual(scene);
    DrawCursors(scene);
    // Over everything, the cursor included.
    DrawScreenBox(scene.fadeOut);
    kit::SetBlendMode(kit::BlendMode::Opaque, 255);
}
