// Battle drawing: ground, units, golem and arms, HUD, cursor, effects, sequences and covers.
#include "battle/battle_draw.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include "battle/battle_scene.h"
#include "platform/kit.h"

namespace {

// The single-precision 0.1 of the shake.
constexpr double kTenthFloat = 0.10000000149011612;

// The standard drawing of a sprite, placed at (x, y) instead of its own position.
void DrawSpriteAt(const Sprite& sprite, int x, int y, int baseWidth, int baseHeight) {
    if (!sprite.visible) return;
    SetBlendMode(1, sprite.alpha);
    SetDrawBrightness(sprite.red, sprite.green, sprite.blue);
    const int w = static_cast<int>(baseWidth * static_cast<double>(sprite.scale));
    const int h = static_cast<int>(baseHeight * static_cast<double>(sprite.scale));
    DrawImageStretched(x, y, x + w, y + h, sprite.image, 1);
    SetDrawBrightness(255, 255, 255);
    SetBlendMode(0, 0);
}

void DrawGround(BattleScene& scene) {
    scene.groundOffset = static_cast<int>((scene.distance % 1600u) / 100u);
    const int offset = scene.groundOffset;
    for (int x = 0; x <= 640; x += 16) {
        for (int y = 0; y <= 480; y += 16) {
            DrawImage(x - offset, y + offset - 16, scene.groundImage, 1);
        }
    }
}

void UnitBaseSize(int type, int& w, int& h) {
    switch (type) {
        case UnitType::Mountain: w = 115; h = 95; break;
        case UnitType::Fortress: w = 36; h = 35; break;
        case UnitType::Castle: w = 75; h = 60; break;
        case UnitType::RepairItem: w = 28; h = 28; break;
        case UnitType::Soldier: w = 8; h = 10; break;
        case UnitType::BombSoldier: w = 20; h = 26; break;
        default: w = 0; h = 0; break;  // an unknown type has no picture
    }
}

void DrawUnits(UnitList& units) {
    for (auto& unit : units) {
        unit->sprite.x = unit->hit.posX / 100;
        unit->sprite.y = unit->hit.posY / 100;
        int w = 0;
        int h = 0;
        UnitBaseSize(unit->type, w, h);
        if (w > 0) DrawSprite(unit->sprite, w, h);
    }
}

void PlaceArm(GolemArm& arm, const BattleScene& scene, Shake shake) {
    const double s = scene.golem.sprite.scale;
    const std::int32_t px[3] = {arm.pose.x0, arm.pose.x1, arm.pose.x2};
    const std::int32_t py[3] = {arm.pose.y0, arm.pose.y1, arm.pose.y2};
    for (int i = 0; i < 3; ++i) {
        arm.parts[i].x = static_cast<int>((px[i] / 100) * s) + scene.golem.hit.posX / 100 +
                         shake.x + arm.shoulderX;
        arm.parts[i].y = static_cast<int>((py[i] / 100) * s) + scene.golem.hit.posY / 100 +
                         shake.y + arm.shoulderY;
    }
}

// Fist first, so the upper arm lies over it.
void DrawArm(const GolemArm& arm) {
    DrawSprite(arm.parts[2], 60, 60);
    DrawSprite(arm.parts[1], 41, 41);
    DrawSprite(arm.parts[0], 30, 30);
}

void DrawHpCover(BattleScene& scene) {
    Sprite& cover = scene.hpCover;
    if (!cover.visible) return;
    const float r = scene.hpMax != 0 ? static_cast<float>(static_cast<double>(scene.hp) / scene.hpMax)
                                     : 1.0f;
    cover.scale = static_cast<float>((1.0 - static_cast<double>(r)) *
                                     (static_cast<double>(scene.hpGaugeBack.scale) * 141));
    SetBlendMode(1, cover.alpha);
    DrawBox(cover.x, cover.y, cover.x + static_cast<int>(cover.scale), cover.y + 35,
            MakeColor(0, 0, 0), 1);
    SetBlendMode(0, 0);
}

void DrawSpeedNeedle(const BattleScene& scene) {
    const Sprite& needle = scene.speedNeedle;
    const double fraction =
        scene.maxSpeed != 0 ? static_cast<double>(scene.speed) / scene.maxSpeed : 0.0;
    const double degrees = fraction * 180 - 180;
    const double theta = degrees / 180 * kPiSingle;
    const double length = -13 * static_cast<double>(needle.scale);
    const int tx = needle.x - static_cast<int>(std::cos(theta) * length);
    const int ty = needle.y - static_cast<int>(std::sin(theta) * length);
    if (!needle.visible) return;
    const unsigned int colour = MakeColor(needle.red, needle.green, needle.blue);
    SetBlendMode(1, needle.alpha);
    DrawLine(needle.x, needle.y, tx, ty, colour, 1);
    DrawLine(needle.x, needle.y + 1, tx, ty + 1, colour, 1);
    SetBlendMode(0, 0);
}

// Ten digits of value / 100, leading zeros included, `spacing` pixels apart.
void DrawDistance(Sprite& digitSprite, const int (&numberTiles)[11], std::uint32_t value,
                  int spacing) {
    const std::uint32_t n = value / 100u;
    std::uint64_t place = 1000000000ull;  // 10^9: the most significant digit first
    for (int k = 0; k < 10; ++k) {
        const auto digit = static_cast<int>((n % (place * 10)) / place);
        digitSprite.image = numberTiles[digit];
        DrawSpriteAt(digitSprite, digitSprite.x + spacing * k, digitSprite.y, 8, 13);
        place /= 10;
    }
}

void DrawCursor(const BattleScene& scene) {
    if (!scene.cursorVisible) return;
    SetBlendMode(1, scene.cursors[0].alpha);
    for (int i = 0; i < 2; ++i) {
        const Sprite& cursor = scene.cursors[i];
        SetDrawBrightness(cursor.red, cursor.green, cursor.blue);
        DrawImageRotated(scene.aimX, scene.aimY, cursor.scale,
                         scene.cursorAngles[i] * std::numbers::pi / 180, cursor.image, 1, 0);
        SetDrawBrightness(255, 255, 255);
    }
    SetBlendMode(0, 0);
}

void DrawEffects(const EffectList& effects) {
    const unsigned int white = MakeColor(255, 255, 255);
    for (const auto& effect : effects) {
        if (!effect->visible) continue;
        SetBlendMode(1, effect->alpha);
        DrawCircle(effect->x, effect->y, effect->radius, white, 1);
        SetBlendMode(0, 0);
    }
}

void DrawStartBand(const Sprite& band) {
    if (!band.visible) return;
    const int h = static_cast<int>(band.scale);  // the scale holds the half height
    SetBlendMode(1, band.alpha);
    DrawBox(0, band.y + h, 640, band.y - h, MakeColor(0, 0, 0), 1);
    SetBlendMode(0, 0);
}

void DrawFullScreen(int alpha, unsigned int colour) {
    SetBlendMode(1, alpha);
    DrawBox(0, 0, 640, 480, colour, 1);
    SetBlendMode(0, 0);
}

}  // namespace

void UpdateGolemTint(BattleScene& scene) {
    Sprite& golem = scene.golem.sprite;
    int r = 255, g = 255, b = 255;
    if (scene.dashing) { r = 255; g = 125; b = 125; }
    if (scene.damageTintTimer >= 0) { r = 255; g = 0; b = 0; }
    scene.damageTintTimer -= 1;
    if (scene.repairTintTimer >= 0) { r = 125; g = 255; b = 255; }
    scene.repairTintTimer -= 1;
    golem.red = r;
    golem.green = g;
    golem.blue = b;
    for (GolemArm& arm : scene.arms) {
        for (Sprite& part : arm.parts) {
            part.red = r;
            part.green = g;
            part.blue = b;
        }
    }
}

Shake ComputeShake(const BattleScene& scene) {
    // A scene without limits set (never loaded) neither trembles nor divides by zero.
    const float r = scene.hpMax != 0 ? static_cast<float>(static_cast<double>(scene.hp) / scene.hpMax)
                                     : 1.0f;
    const auto damage = static_cast<float>(1.0 - static_cast<double>(r));
    const float v = scene.maxSpeed != 0
                        ? static_cast<float>(static_cast<double>(scene.speed) / scene.maxSpeed)
                        : 0.0f;
    const double k = (static_cast<double>(v) + kTenthFloat) * 8;
    const auto a = static_cast<float>(static_cast<double>(damage) * 4);
    const auto b = static_cast<float>(static_cast<double>(a) + static_cast<double>(a));
    const int rangeX = static_cast<int>(static_cast<float>(static_cast<double>(b) * k));
    const int rangeY = static_cast<int>(static_cast<float>(k));
    Shake shake;
    shake.x = RandomUpTo(rangeX) - rangeX / 2;
    shake.y = RandomUpTo(rangeY) - rangeY / 2;
    return shake;
}

void DrawBattleScene(BattleScene& scene) {
    DrawGround(scene);
    DrawUnits(scene.objects);
    DrawUnits(scene.troops);

    const Shake shake = ComputeShake(scene);
    for (GolemArm& arm : scene.arms) PlaceArm(arm, scene, shake);
    DrawArm(scene.arms[1]);
    Sprite& golem = scene.golem.sprite;
    golem.x = scene.golem.hit.posX / 100;
    golem.y = scene.golem.hit.posY / 100;
    DrawSpriteAt(golem, golem.x + shake.x, golem.y + shake.y, 220, 220);
    DrawArm(scene.arms[0]);

    DrawSprite(scene.hpGaugeBack, 155, 62);
    DrawHpCover(scene);
    DrawSpeedNeedle(scene);
    DrawSprite(scene.hpGauge, 155, 62);
    DrawDistance(scene.distanceDigit, scene.numberTiles, scene.distance, 16);
    DrawSprite(scene.distanceSign, 8, 13);

    DrawCursor(scene);
    DrawEffects(scene.effects);

    DrawStartBand(scene.startBand);
    DrawSprite(scene.goAheadLogo, 204, 32);
    if (scene.flashAlpha > 0) DrawFullScreen(scene.flashAlpha, MakeColor(255, 255, 255));
    DrawSprite(scene.frameTop, 320, 72);
    DrawSprite(scene.frameBottom, 320, 72);
    DrawSprite(scene.gameOverLogo, 212, 32);
    DrawDistance(scene.resultDigit, scene.numberTiles, scene.distance, 32);
    DrawSprite(scene.resultSign, 8, 13);
    DrawSprite(scene.newRecordMark, 192, 32);
    DrawFullScreen(scene.fadeAlpha, MakeColor(0, 0, 0));
}
