// Battle drawing: ground, units, golem and arms, HUD, cursor, effects, sequences and covers.
#include "battle/battle_draw.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include "battle/battle_scene.h"
#include "platform/kit/kit.h"
#include "records/digit_counter.h"
#include "records/pictures.h"

namespace {

// The single-precision 0.1 of the shake.
constexpr double kTenthFloat = 0.10000000149011612;

// The chips shift a pixel diagonally per pixel of distance, repeating after one chip.
void DrawGround(BattleScene& scene) {
    constexpr int chipW = Pictures::kGroundChip.width;
    constexpr int chipH = Pictures::kGroundChip.height;
    // The distance is in hundredths of a pixel, so the remainder over chipW * 100, divided by 100,
    // is a whole shift from 0 to chipW - 1. With a chip 100 pixels wide, a distance of 12345
    // leaves 2345 and gives 23.
    scene.advance.groundOffset = static_cast<int>((scene.advance.distance % (chipW * 100u)) / 100u);
    // The columns start this far left of the screen, and the rows start one chip above it and move
    // down by the same amount.
    const int offset = scene.advance.groundOffset;
    // Columns x = 0, chipW, ... the screen's width and rows y = 0, chipH, ... its height, shifted.
    kit::DrawImageTiled(-offset, offset - chipH, chipW, chipH, kit::kScreenWidth / chipW + 1,
                        kit::kScreenHeight / chipH + 1, scene.pictures.groundImage);
}

// The picture a unit type is drawn from (one tile of a strip), or null for an unknown type.
const Picture* UnitPicture(UnitType type) {
    // DrawUnits takes just the tile size from this picture; the image is the one in the unit's
    // sprite. A new unit type needs a case here to be drawn.
    switch (type) {
        case UnitType::Mountain: return &Pictures::kMountain;
        case UnitType::Fortress: return &Pictures::kFortress;
        case UnitType::Castle: return &Pictures::kCastle;
        case UnitType::RepairItem: return &Pictures::kRepairItem;
        case UnitType::Soldier: return &Pictures::kSoldiers;
        case UnitType::BombSoldier: return &Pictures::kBombSoldiers;
        default: return nullptr;
    }
}

void DrawUnits(UnitList& units) {
    for (auto& unit : units) {
        // Hit positions are in hundredths of a pixel, and the division cuts towards zero, so -150
        // becomes -1. The sprite follows even when the type has no picture.
        unit->sprite.x = unit->hit.posX / 100;
        unit->sprite.y = unit->hit.posY / 100;
        const Picture* picture = UnitPicture(unit->type);
        if (picture != nullptr) DrawSprite(unit->sprite, TileWidth(*picture), TileHeight(*picture));
    }
}

// Sets the screen position of the arm's three parts. DrawArm reads the result, so this has to run
// first in each frame.
void PlaceArm(GolemArm& arm, const BattleScene& scene, Shake shake) {
    const double s = scene.golem.sprite.scale;
    const std::int32_t px[3] = {arm.pose.x0, arm.pose.x1, arm.pose.x2};
    const std::int32_t py[3] = {arm.pose.y0, arm.pose.y1, arm.pose.y2};
    for (int i = 0; i < 3; ++i) {
        // The pose is cut to whole pixels, then scaled with the golem, while the shoulder offset
        // is added unscaled. For a pose value of 3000, scale 1.5, golem at -25400 and shoulder 220
        // without shake: 45 - 254 + 220 = 11.
        arm.parts[i].x = static_cast<int>((px[i] / 100) * s) + scene.golem.hit.posX / 100 +
                         shake.x + arm.shoulderX;
        arm.parts[i].y = static_cast<int>((py[i] / 100) * s) + scene.golem.hit.posY / 100 +
                         shake.y + arm.shoulderY;
    }
}

// Fist first, so the upper arm lies over it.
void DrawArm(const GolemArm& arm) {
    DrawSprite(arm.parts[2], Pictures::kFist.width, Pictures::kFist.height);
    DrawSprite(arm.parts[1], Pictures::kLowerArm.width, Pictures::kLowerArm.height);
    DrawSprite(arm.parts[0], Pictures::kUpperArm.width, Pictures::kUpperArm.height);
}

void DrawHpCover(BattleScene& scene) {
    Sprite& cover = scene.hud.hpCover;
    if (!cover.visible) return;
    const Golem& golem = scene.golem;
    const float r = golem.hpMax != 0 ? static_cast<float>(static_cast<double>(golem.hp) / golem.hpMax)
                                     : 1.0f;
    // The cover's scale field holds its width in pixels, not a magnification. With the gauge back
    // at scale 2 the full width is 282, so 3750 of 5000 HP gives 0.25 * 282 = 70.5, drawn as 70.
    cover.scale = static_cast<float>((1.0 - static_cast<double>(r)) *
                                     (static_cast<double>(scene.hud.hpGaugeBack.scale) * 141));
    kit::SetBlendMode(kit::BlendMode::Alpha, cover.alpha);
    kit::DrawBox(cover.x, cover.y, cover.x + static_cast<int>(cover.scale), cover.y + 35,
            kit::MakeColor(0, 0, 0), kit::Fill::Filled);
    kit::SetBlendMode(kit::BlendMode::Opaque, 0);
}

void DrawSpeedNeedle(const BattleScene& scene) {
    const Sprite& needle = scene.hud.speedNeedle;
    const double fraction =
        scene.advance.maxSpeed != 0 ? static_cast<double>(scene.advance.speed) / scene.advance.maxSpeed
                                   : 0.0;
    // The needle sweeps half a circle: -180 degrees at rest points left, -90 at half speed points
    // up and 0 at full speed points right.
    const double degrees = fraction * 180 - 180;
    const double theta = degrees / 180 * kPiSingle;
    // The length is negative and the offsets are subtracted, so the two signs cancel. At scale 2
    // and full speed, tx is needle.x + 26.
    const double length = -13 * static_cast<double>(needle.scale);
    const int tx = needle.x - static_cast<int>(std::cos(theta) * length);
    const int ty = needle.y - static_cast<int>(std::sin(theta) * length);
    if (!needle.visible) return;
    const unsigned int colour = kit::MakeColor(needle.red, needle.green, needle.blue);
    kit::SetBlendMode(kit::BlendMode::Alpha, needle.alpha);
    kit::DrawLine(needle.x, needle.y, tx, ty, colour);
    // The same line one pixel lower makes the needle two pixels thick.
    kit::DrawLine(needle.x, needle.y + 1, tx, ty + 1, colour);
    kit::SetBlendMode(kit::BlendMode::Opaque, 0);
}

void DrawCursor(const BattleScene& scene) {
    if (!scene.hud.cursorVisible) return;
    // The outer cursor's alpha serves both images.
    kit::SetBlendMode(kit::BlendMode::Alpha, scene.hud.cursors[0].alpha);
    for (int i = 0; i < 2; ++i) {
        const Sprite& cursor = scene.hud.cursors[i];
        kit::SetDrawBrightness(cursor.red, cursor.green, cursor.blue);
        kit::DrawImageRotated(scene.golem.aimX, scene.golem.aimY, cursor.scale,
                         scene.hud.cursorAngles[i] * std::numbers::pi / 180, cursor.image, kit::Mirror::Off);
        kit::SetDrawBrightness(255, 255, 255);
    }
    kit::SetBlendMode(kit::BlendMode::Opaque, 0);
}

void DrawEffects(const EffectList& effects) {
    const unsigned int white = kit::MakeColor(255, 255, 255);
    for (const auto& effect : effects) {
        if (!effect->visible) continue;
        kit::SetBlendMode(kit::BlendMode::Alpha, effect->alpha);
        kit::DrawCircle(effect->x, effect->y, effect->radius, white);
        kit::SetBlendMode(kit::BlendMode::Opaque, 0);
    }
}

void DrawStartBand(const Sprite& band) {
    if (!band.visible) return;
    const int h = static_cast<int>(band.scale);  // the scale holds the half height
    kit::SetBlendMode(kit::BlendMode::Alpha, band.alpha);
    // The band grows evenly up and down from band.y: at 230 with a half height of 58 it covers 172
    // to 288.
    kit::DrawBox(0, band.y + h, kit::kScreenWidth, band.y - h, kit::MakeColor(0, 0, 0), kit::Fill::Filled);
    kit::SetBlendMode(kit::BlendMode::Opaque, 0);
}

void DrawFullScreen(int alpha, unsigned int colour) {
    kit::SetBlendMode(kit::BlendMode::Alpha, alpha);
    kit::DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, colour, kit::Fill::Filled);
    kit::SetBlendMode(kit::BlendMode::Opaque, 0);
}

}  // namespace

// The tints are tried in rising priority, so repair wins over damage and damage over dash.
void UpdateGolemTint(Golem& golem) {
    Sprite& body = golem.sprite;
    int r = 255, g = 255, b = 255;
    if (golem.dashing) { r = 255; g = 125; b = 125; }
    // The test comes before the countdown, so a timer set to 5 tints six frames, 5 down to 0.
    // Below zero means no tint.
    if (golem.damageTintTimer >= 0) { r = 255; g = 0; b = 0; }
    golem.damageTintTimer -= 1;
    if (golem.repairTintTimer >= 0) { r = 125; g = 255; b = 255; }
    golem.repairTintTimer -= 1;
    body.red = r;
    body.green = g;
    body.blue = b;
    for (GolemArm& arm : golem.arms) {
        for (Sprite& part : arm.parts) {
            part.red = r;
            part.green = g;
            part.blue = b;
        }
    }
}

Shake ComputeShake(const BattleScene& scene) {
    // A scene without limits set (never loaded) neither trembles nor divides by zero.
    const Golem& golem = scene.golem;
    const float r = golem.hpMax != 0 ? static_cast<float>(static_cast<double>(golem.hp) / golem.hpMax)
                                     : 1.0f;
    const auto damage = static_cast<float>(1.0 - static_cast<double>(r));
    const float v = scene.advance.maxSpeed != 0
                        ? static_cast<float>(static_cast<double>(scene.advance.speed) /
                                             scene.advance.maxSpeed)
                        : 0.0f;
    const double k = (static_cast<double>(v) + kTenthFloat) * 8;
    const auto a = static_cast<float>(static_cast<double>(damage) * 4);
    const auto b = static_cast<float>(static_cast<double>(a) + static_cast<double>(a));
    // k is (speed share + 0.1) * 8, and the sideways range also grows with damage. At full speed
    // and half HP, k is 8.8, b is 4, rangeX is 35 and rangeY is 8. At full HP rangeX is 0.
    const int rangeX = static_cast<int>(static_cast<float>(static_cast<double>(b) * k));
    const int rangeY = static_cast<int>(static_cast<float>(k));
    Shake shake;
    // Taking off half the range centres the shake around zero. The first random number goes to x
    // and the second to y.
    shake.x = kit::RandomUpTo(rangeX) - rangeX / 2;
    shake.y = kit::RandomUpTo(rangeY) - rangeY / 2;
    return shake;
}

void DrawBattleScene(BattleScene& scene) {
    DrawGround(scene);
    DrawUnits(scene.field.objects);
    DrawUnits(scene.field.troops);

    // The body and both arms share this one shake, so they tremble together; a second call would
    // pull them apart.
    const Shake shake = ComputeShake(scene);
    for (GolemArm& arm : scene.golem.arms) PlaceArm(arm, scene, shake);
    // The rear arm goes under the body, and arms[0] goes over it.
    DrawArm(scene.golem.arms[1]);
    Sprite& golem = scene.golem.sprite;
    golem.x = scene.golem.hit.posX / 100;
    golem.y = scene.golem.hit.posY / 100;
    // The shake is added for this draw alone; golem.x and golem.y keep the steady position.
    DrawSpriteAt(golem, golem.x + shake.x, golem.y + shake.y, Pictures::kGolem.width,
                 Pictures::kGolem.height);
    DrawArm(scene.golem.arms[0]);

    DrawSprite(scene.hud.hpGaugeBack, Pictures::kHpGaugeBack.width, Pictures::kHpGaugeBack.height);
    // The cover and the needle lie between the gauge's back and its front picture.
    DrawHpCover(scene);
    DrawSpeedNeedle(scene);
    DrawSprite(scene.hud.hpGauge, Pictures::kHpGauge.width, Pictures::kHpGauge.height);
    DrawDigitCounter(scene.hud.distanceDigit, scene.hud.distanceSign, scene.pictures.numberTiles,
                     scene.advance.distance, 16);

    DrawCursor(scene);
    DrawEffects(scene.effects);

    DrawStartBand(scene.sequence.startBand);
    DrawSprite(scene.sequence.goAheadLogo, Pictures::kGoAheadLogo.width, Pictures::kGoAheadLogo.height);
    // The flash comes before the frames, the game over logo and the result, so they show on top of
    // the white.
    if (scene.sequence.flashAlpha > 0) {
        DrawFullScreen(scene.sequence.flashAlpha, kit::MakeColor(255, 255, 255));
    }
    DrawSprite(scene.sequence.frameTop, Pictures::kFrame.width, Pictures::kFrame.height);
    DrawSprite(scene.sequence.frameBottom, Pictures::kFrame.width, Pictures::kFrame.height);
    DrawSprite(scene.sequence.gameOverLogo, Pictures::kGameOverLogo.width, Pictures::kGameOverLogo.height);
    DrawDigitCounter(scene.sequence.resultDigit, scene.sequence.resultSign, scene.pictures.numberTiles,
                     scene.advance.distance, 32);
    DrawSprite(scene.sequence.newRecordMark, Pictures::kNewRecord.width, Pictures::kNewRecord.height);
    // The fade comes last so that it darkens everything, the cursor included. Without a fade its
    // alpha is 0.
    DrawFullScreen(scene.sequence.fadeAlpha, kit::MakeColor(0, 0, 0));
}
