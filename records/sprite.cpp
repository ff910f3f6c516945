// The standard drawing of a Sprite.
#include "records/sprite.h"
#include "platform/kit/kit.h"

void DrawSprite(const Sprite& sprite, int baseWidth, int baseHeight) {
    DrawSpriteAt(sprite, sprite.x, sprite.y, baseWidth, baseHeight);
}

void DrawSpriteAt(const Sprite& sprite, int x, int y, int baseWidth, int baseHeight) {
    if (!sprite.visible) return;
    kit::SetBlendMode(kit::BlendMode::Alpha, sprite.alpha);
    kit::SetDrawBrightness(sprite.red, sprite.green, sprite.blue);
    // Widen the float scale before multiplying, then truncate toward zero.
    const int w = static_cast<int>(baseWidth * static_cast<double>(sprite.scale));
    const int h = static_cast<int>(baseHeight * static_cast<double>(sprite.scale));
    kit::DrawImageStretched(x, y, x + w, y + h, sprite.image);
    kit::SetDrawBrightness(255, 255, 255);
    kit::SetBlendMode(kit::BlendMode::Opaque, 0);
}
