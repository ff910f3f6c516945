// Sprite: the draw record both scenes use, and its standard drawing.
#pragma once

struct Sprite {
    int x = 0;           // left edge, pixels
    int y = 0;           // top edge, pixels
    int image = 0;       // image handle
    int alpha = 255;     // 0..255
    float scale = 1.0f;
    bool visible = true;
    int red = 255;       // brightness per channel, 0..255
    int green = 255;
    int blue = 255;
};

// Only if visible: blend with its alpha, its brightness, the image stretched to
// trunc(w * scale) x trunc(h * scale) from (x, y); then brightness and blending reset.
void DrawSprite(const Sprite& sprite, int baseWidth, int baseHeight);
// The same from another top-left corner than the sprite's own (a shaken golem, a row of digits).
void DrawSpriteAt(const Sprite& sprite, int x, int y, int baseWidth, int baseHeight);
