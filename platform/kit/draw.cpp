// Drawing into the back buffer, the same for every host: images, lines, boxes and discs with the
// current blend and brightness, and the record of draw calls.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>
#include "platform/kit/kit.h"
#include "platform/kit/internal.h"

namespace {

DrawSettings& Settings() { return Core().draw; }

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

Uint8 Opacity() { return static_cast<Uint8>(Settings().blendMode == 1 ? Settings().blendParam : 255); }

// The brightness and opacity the surface drawing gives a picture.
DrawTint Tint() {
    return {static_cast<Uint8>(Settings().red), static_cast<Uint8>(Settings().green), static_cast<Uint8>(Settings().blue), Opacity()};
}

// A call at (x, y), reaching (x2, y2) for the operations that have a second corner or an end.
kit::DrawCall NewCall(kit::DrawOp op, int x, int y, int x2, int y2) {
    kit::DrawCall call{};
    call.op = op;
    call.x = x;
    call.y = y;
    call.x2 = x2;
    call.y2 = y2;
    const DrawSettings& settings = Settings();
    call.blendMode = settings.blendMode;
    call.blendParam = settings.blendParam;
    call.red = settings.red;
    call.green = settings.green;
    call.blue = settings.blue;
    return call;
}

void Record(const kit::DrawCall& call) {
    if (Core().drawCalls != nullptr) Core().drawCalls->push_back(call);
}

// Sets the texture's colour and opacity for this copy; false when there is nothing to draw.
bool PrepareImage(int image, SDL_Texture** texture, SDL_Rect* source) {
    if (Core().renderer == nullptr || Opacity() == 0) return false;
    if (!FindImage(image, texture, source) || *texture == nullptr) return false;
    SDL_SetTextureColorMod(*texture, static_cast<Uint8>(Settings().red), static_cast<Uint8>(Settings().green),
                           static_cast<Uint8>(Settings().blue));
    SDL_SetTextureAlphaMod(*texture, Opacity());
    return true;
}

// A shape colour's channel under the brightness.
Uint8 Shade(unsigned int channel, int brightness) {
    return static_cast<Uint8>(static_cast<int>(channel & 0xFFU) * brightness / 255);
}

// Sets the renderer's colour and blending for a shape (no pixel changes yet, so the held-back fills
// still wait); false when it would change nothing.
bool PrepareShape(unsigned int colour) {
    SDL_Renderer* renderer = Core().renderer;
    if (renderer == nullptr || Opacity() == 0) return false;
    SDL_SetRenderDrawBlendMode(renderer, Settings().blendMode == 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, Shade(colour >> 16, Settings().red), Shade(colour >> 8, Settings().green),
                           Shade(colour, Settings().blue), Opacity());
    return true;
}

// Adds the part of the rectangle [x1, x2) x [y1, y2) that lies on the back buffer.
void AddClippedRect(std::vector<SDL_Rect>& rects, long long x1, long long y1, long long x2, long long y2) {
    x1 = std::max(x1, 0LL);
    y1 = std::max(y1, 0LL);
    x2 = std::min(x2, static_cast<long long>(kBackBufferWidth));
    y2 = std::min(y2, static_cast<long long>(kBackBufferHeight));
    if (x1 >= x2 || y1 >= y2) return;
    rects.push_back({static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1), static_cast<int>(y2 - y1)});
}


// The shape's clipped rectangles filled straight into the surface when blended, or through SDL.
void FillShape(unsigned int colour) {
    if (Settings().rects.empty()) return;
    if (Settings().blendMode == 1 && FillDirect(Settings().rects, Shade(colour >> 16, Settings().red), Shade(colour >> 8, Settings().green),
                                     Shade(colour, Settings().blue), Opacity())) {
        return;
    }
    SDL_RenderFillRects(BackBufferRenderer(), Settings().rects.data(), static_cast<int>(Settings().rects.size()));
}

// An image at its natural size, already recorded.
void PaintImage(int x, int y, int image) {
    if (Core().renderer == nullptr || Opacity() == 0) return;
    if (ImageDirect(image, x, y, 0, 0, Tint())) return;
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
    if (!PrepareImage(image, &texture, &source)) return;
    const SDL_Rect target{x, y, source.w, source.h};
    SDL_RenderCopy(BackBufferRenderer(), texture, &source, &target);
}

// A grid of the image's tiles, stepped from (x, y); a tile whose place would not fit an int
// is left out.
bool TilePlace(int start, int step, int index, int* at) {
    const long long value = start + static_cast<long long>(step) * index;
    *at = static_cast<int>(value);
    return value >= INT_MIN && value <= INT_MAX;
}

void PaintTiled(int x, int y, int stepX, int stepY, int columns, int rows, int image) {
    if (columns <= 0 || rows <= 0 || Core().renderer == nullptr || Opacity() == 0) return;
    if (TiledDirect(image, x, y, stepX, stepY, columns, rows, Tint())) return;
    int tx = 0, ty = 0;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            if (TilePlace(x, stepX, i, &tx) && TilePlace(y, stepY, j, &ty)) PaintImage(tx, ty, image);
        }
    }
}

void PaintStretched(int x1, int y1, int x2, int y2, int image) {
    if (x2 <= x1 || y2 <= y1) return;
    if (Core().renderer == nullptr || Opacity() == 0) return;
    const long long width = static_cast<long long>(x2) - x1;
    const long long height = static_cast<long long>(y2) - y1;
    if (width > SDL_MAX_SINT32 || height > SDL_MAX_SINT32) return;
    if (ImageDirect(image, x1, y1, width, height, Tint())) return;
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
    if (!PrepareImage(image, &texture, &source)) return;
    const SDL_Rect target{x1, y1, static_cast<int>(width), static_cast<int>(height)};
    SDL_RenderCopy(BackBufferRenderer(), texture, &source, &target);
}

void PaintRotated(int x, int y, double scale, double angle, int image, int mirror) {
    if (scale == 0.0 || !std::isfinite(scale) || !std::isfinite(angle)) return;
    if (Core().renderer == nullptr || Opacity() == 0) return;
    double cosine = 0.0, sine = 0.0;
    TurnCosSin(angle, &cosine, &sine);
    if (RotatedDirect(image, x, y, scale, cosine, sine, mirror != 0, Tint())) return;
    // Through SDL, whose turn may place a pixel one off.
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
    if (!PrepareImage(image, &texture, &source) || TurnedTooLarge(source, scale)) return;
    constexpr double kPi = 3.14159265358979323846;
    double degrees = angle * 180.0 / kPi;
    if (scale < 0.0) {
        scale = -scale;
        degrees += 180.0;
    }
    const double width = source.w * scale;
    const double height = source.h * scale;
    const SDL_FRect target{static_cast<float>(x - width / 2.0), static_cast<float>(y - height / 2.0),
                           static_cast<float>(width), static_cast<float>(height)};
    const SDL_FPoint centre{static_cast<float>(width / 2.0), static_cast<float>(height / 2.0)};
    SDL_RenderCopyExF(BackBufferRenderer(), texture, &source, &target, degrees, &centre,
                      mirror != 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

// Bresenham's steps from the start, stopping before the end point (SDL's own line would draw it).
void PaintLine(int x1, int y1, int x2, int y2, unsigned int colour) {
    if (!PrepareShape(colour)) return;
    const long long dx = std::llabs(static_cast<long long>(x2) - x1);
    const long long dy = -std::llabs(static_cast<long long>(y2) - y1);
    const int stepX = x1 < x2 ? 1 : -1;
    const int stepY = y1 < y2 ? 1 : -1;
    long long error = dx + dy;
    long long x = x1, y = y1;
    Settings().points.clear();
    while (x != x2 || y != y2) {
        if (x >= 0 && y >= 0 && x < kBackBufferWidth && y < kBackBufferHeight) {
            Settings().points.push_back({static_cast<int>(x), static_cast<int>(y)});
        }
        const long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
    if (!Settings().points.empty()) {
        SDL_RenderDrawPoints(BackBufferRenderer(), Settings().points.data(), static_cast<int>(Settings().points.size()));
    }
}

void PaintBox(int x1, int y1, int x2, int y2, unsigned int colour, int fill) {
    if (!PrepareShape(colour)) return;
    const long long left = std::min(x1, x2), right = std::max(x1, x2);
    const long long top = std::min(y1, y2), bottom = std::max(y1, y2);
    Settings().rects.clear();
    if (fill != 0 || right - left <= 2 || bottom - top <= 2) {
        AddClippedRect(Settings().rects, left, top, right, bottom);
    } else {
        AddClippedRect(Settings().rects, left, top, right, top + 1);
        AddClippedRect(Settings().rects, left, bottom - 1, right, bottom);
        AddClippedRect(Settings().rects, left, top + 1, left + 1, bottom - 1);
        AddClippedRect(Settings().rects, right - 1, top + 1, right, bottom - 1);
    }
    FillShape(colour);
}

// One span per row, its half width d from the midpoint circle algorithm.
void PaintCircle(int x, int y, int radius, unsigned int colour) {
    if (radius < 0 || !PrepareShape(colour)) return;
    // Half widths of the back buffer's rows only, so a huge radius costs no memory.
    std::vector<long long>& halfWidth = Settings().halfWidths;
    halfWidth.assign(static_cast<std::size_t>(kBackBufferHeight), -1);
    const auto widen = [&](long long dy, long long d) {
        for (long long row : {y - dy, y + dy}) {
            if (row >= 0 && row < kBackBufferHeight) {
                long long& slot = halfWidth[static_cast<std::size_t>(row)];
                slot = std::max(slot, d);
            }
        }
    };
    long long px = radius, py = 0, error = 1 - static_cast<long long>(radius);
    while (px >= py) {
        widen(py, px);
        widen(px, py);
        ++py;
        if (error < 0) {
            error += 2 * py + 1;
        } else {
            --px;
            error += 2 * (py - px) + 1;
        }
    }
    Settings().rects.clear();
    for (int row = 0; row < kBackBufferHeight; ++row) {
        const long long d = halfWidth[static_cast<std::size_t>(row)];
        if (d >= 0) AddClippedRect(Settings().rects, x - d, row, x + d + 1, row + 1);
    }
    FillShape(colour);
}

}  // namespace

// Called by PlatformInit: every run starts opaque, at full brightness, keyed on the game's colour.
void ResetDrawSettings() {
    ResetSurfaceDrawing();
    ForgetPass();
    Settings().blendMode = 0;
    Settings().blendParam = 0;
    Settings().red = Settings().green = Settings().blue = 255;
    Settings().keyRed = 128;
    Settings().keyGreen = 128;
    Settings().keyBlue = 255;
}

void ImageColorKey(Uint8* r, Uint8* g, Uint8* b) {
    *r = Settings().keyRed;
    *g = Settings().keyGreen;
    *b = Settings().keyBlue;
}

// Called by ApplyStartupSettings after PlatformInit and before any image is loaded.
void kit::SetTransparentColor(int r, int g, int b) {
    Settings().keyRed = static_cast<Uint8>(Clamp(r, 0, 255));
    Settings().keyGreen = static_cast<Uint8>(Clamp(g, 0, 255));
    Settings().keyBlue = static_cast<Uint8>(Clamp(b, 0, 255));
}

// Called by FrameStep before each pass draws; also starts a new record of draw calls and lets
// the pass memo compare the next pass.
void kit::StartPass() {
    if (Core().drawCalls != nullptr) Core().drawCalls->clear();
    if (Core().renderer != nullptr) BeginPass();
}

// Called by the drawing of both scenes around nearly every picture; the setting stays until
// the next call.
void kit::SetBlendMode(BlendMode mode, int param) {
    Settings().blendMode = static_cast<int>(mode);
    Settings().blendParam = Clamp(param, 0, 255);
}

// Called by the sprite drawing with a sprite's tint, and with 255s to end it.
void kit::SetDrawBrightness(int r, int g, int b) {
    Settings().red = Clamp(r, 0, 255);
    Settings().green = Clamp(g, 0, 255);
    Settings().blue = Clamp(b, 0, 255);
}

// Called by the scene drawings for the colours of boxes, lines and discs: 0x00RRGGBB.
unsigned int kit::MakeColor(int r, int g, int b) {
    return static_cast<unsigned int>(Clamp(r, 0, 255) << 16 | Clamp(g, 0, 255) << 8 | Clamp(b, 0, 255));
}

// Called by the tests for a picture at its natural size; the game draws its grounds
// with DrawImageTiled.
void kit::DrawImage(int x, int y, int image) {
    PassCall pass;
    pass.call = NewCall(kit::DrawOp::Image, x, y, 0, 0);
    pass.call.image = image;
    Record(pass.call);
    DrawInPass(pass);
}

// Called by the ground of both scenes. The same as the DrawImage calls, column by column, and
// recorded as them; but a grid of opaque tiles edge to edge is drawn a screen row at a time.
void kit::DrawImageTiled(int x, int y, int stepX, int stepY, int columns, int rows, int image) {
    int tx = 0, ty = 0;
    // Recorded tile by tile, as the DrawImage calls the grid stands for, when a record is kept.
    for (int i = 0; Core().drawCalls != nullptr && i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            if (!TilePlace(x, stepX, i, &tx) || !TilePlace(y, stepY, j, &ty)) continue;
            DrawCall call = NewCall(DrawOp::Image, tx, ty, 0, 0);
            call.image = image;
            Record(call);
        }
    }
    PassCall pass;
    pass.call = NewCall(kit::DrawOp::Image, x, y, 0, 0);
    pass.call.image = image;
    pass.tiled = true;
    pass.stepX = stepX;
    pass.stepY = stepY;
    pass.columns = columns;
    pass.rows = rows;
    DrawInPass(pass);
}

// Called by every sprite's standard drawing. Corners in the wrong order draw nothing.
void kit::DrawImageStretched(int x1, int y1, int x2, int y2, int image) {
    PassCall pass;
    pass.call = NewCall(kit::DrawOp::Stretched, x1, y1, x2, y2);
    pass.call.image = image;
    Record(pass.call);
    DrawInPass(pass);
}

// Called by the battle and the title for the turning cursors. A negative scale is a half turn.
void kit::DrawImageRotated(int x, int y, double scale, double angle, int image, Mirror mirror) {
    PassCall pass;
    pass.call = NewCall(kit::DrawOp::Rotated, x, y, 0, 0);
    pass.call.image = image;
    pass.call.scale = scale;
    pass.call.angle = angle;
    pass.call.mirror = static_cast<int>(mirror);
    Record(pass.call);
    DrawInPass(pass);
}

// Called by the HUD for the speed needle.
void kit::DrawLine(int x1, int y1, int x2, int y2, unsigned int colour) {
    PassCall pass;
    pass.call = NewCall(kit::DrawOp::Line, x1, y1, x2, y2);
    pass.call.colour = colour;
    Record(pass.call);
    DrawInPass(pass);
}

// Called by the fades (every frame, often at opacity 0), the flash, the HP cover, the start band
// and the manual panel, always Filled; the tests draw the Outline too.
void kit::DrawBox(int x1, int y1, int x2, int y2, unsigned int colour, Fill fill) {
    PassCall pass;
    pass.call = NewCall(kit::DrawOp::Box, x1, y1, x2, y2);
    pass.call.colour = colour;
    pass.fill = static_cast<int>(fill);
    Record(pass.call);
    DrawInPass(pass);
}

// Called by the explosion effects and the title's golem dot.
void kit::DrawCircle(int x, int y, int radius, unsigned int colour) {
    PassCall pass;
    pass.call = NewCall(kit::DrawOp::Circle, x, y, 0, 0);
    pass.call.radius = radius;
    pass.call.colour = colour;
    Record(pass.call);
    DrawInPass(pass);
}

bool CallCoversScreen(const PassCall& pass) {
    const kit::DrawCall& call = pass.call;
    if (!pass.tiled || (call.blendMode == 1 && call.blendParam != 255) || call.red != 255 || call.green != 255 ||
        call.blue != 255) {
        return false;
    }
    const Uint32* pixels = nullptr;
    int pitch = 0;
    SDL_Rect source{};
    const OpaqueRuns* runs = FindImageRuns(call.image);
    if (runs == nullptr || !FindImagePixels(call.image, &pixels, &pitch, &source)) return false;
    if (pass.stepX != source.w || pass.stepY != source.h || source.w <= 0 || source.h <= 0) return false;
    if (call.x > 0 || call.y > 0 || call.x + static_cast<long long>(pass.columns) * pass.stepX < kBackBufferWidth ||
        call.y + static_cast<long long>(pass.rows) * pass.stepY < kBackBufferHeight) {
        return false;
    }
    return OpaqueThroughout(*runs, source);
}

// The box [left, right) x [top, bottom) clipped to the back buffer; empty ones stay empty.
CallReach Clipped(long long left, long long top, long long right, long long bottom) {
    CallReach reach{};
    reach.left = static_cast<int>(std::clamp<long long>(left, 0, kBackBufferWidth));
    reach.right = static_cast<int>(std::clamp<long long>(right, reach.left, kBackBufferWidth));
    reach.top = static_cast<int>(std::clamp<long long>(top, 0, kBackBufferHeight));
    reach.bottom = static_cast<int>(std::clamp<long long>(bottom, reach.top, kBackBufferHeight));
    return reach;
}

CallReach WholeScreen() { return {0, 0, kBackBufferWidth, kBackBufferHeight}; }

CallReach CallReachOf(const PassCall& pass) {
    const kit::DrawCall& call = pass.call;
    // Fully see-through: nothing is drawn (the fades ask for this every pass).
    if (call.blendMode == 1 && call.blendParam == 0) return {0, 0, 0, 0};
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
    const bool image = call.op == kit::DrawOp::Image || call.op == kit::DrawOp::Rotated;
    // An unknown picture draws nothing, but nothing is assumed either.
    if (image && !FindImage(call.image, &texture, &source)) return WholeScreen();
    const long long x1 = call.x, y1 = call.y, x2 = call.x2, y2 = call.y2;
    switch (call.op) {
    case kit::DrawOp::Image: {
        if (!pass.tiled) return Clipped(x1, y1, x1 + source.w, y1 + source.h);
        const long long lastX = x1 + static_cast<long long>(pass.stepX) * std::max(pass.columns - 1, 0);
        const long long lastY = y1 + static_cast<long long>(pass.stepY) * std::max(pass.rows - 1, 0);
        return Clipped(std::min(x1, lastX), std::min(y1, lastY), std::max(x1, lastX) + source.w,
                       std::max(y1, lastY) + source.h);
    }
    case kit::DrawOp::Stretched: return Clipped(x1, y1, x2, y2);
    case kit::DrawOp::Rotated: {
        // Any turn stays within the half diagonal of the scaled picture about its centre; a pixel
        // or two more for the placing's rounding.
        const double half = std::abs(call.scale) * std::hypot(source.w, source.h) / 2.0 + 2.0;
        if (!std::isfinite(half) || half > 4.0 * kBackBufferWidth) return WholeScreen();
        const auto r = static_cast<long long>(std::ceil(half));
        return Clipped(x1 - r, y1 - r, x1 + r + 1, y1 + r + 1);
    }
    case kit::DrawOp::Line:
    case kit::DrawOp::Box:
        return Clipped(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1);
    case kit::DrawOp::Circle: {
        const long long r = std::abs(static_cast<long long>(call.radius));
        return Clipped(x1 - r, y1 - r, x1 + r + 1, y1 + r + 1);
    }
    }
    return WholeScreen();
}

// Draws with the call's own blend and brightness, then puts the current ones back: the pass
// memo draws earlier calls this way.
void PaintPassCall(const PassCall& pass) {
    const int mode = Settings().blendMode, param = Settings().blendParam, red = Settings().red, green = Settings().green, blue = Settings().blue;
    const kit::DrawCall& call = pass.call;
    Settings().blendMode = call.blendMode;
    Settings().blendParam = call.blendParam;
    Settings().red = call.red;
    Settings().green = call.green;
    Settings().blue = call.blue;
    switch (call.op) {
    case kit::DrawOp::Image:
        if (pass.tiled) {
            PaintTiled(call.x, call.y, pass.stepX, pass.stepY, pass.columns, pass.rows, call.image);
        } else {
            PaintImage(call.x, call.y, call.image);
        }
        break;
    case kit::DrawOp::Stretched: PaintStretched(call.x, call.y, call.x2, call.y2, call.image); break;
    case kit::DrawOp::Rotated: PaintRotated(call.x, call.y, call.scale, call.angle, call.image, call.mirror); break;
    case kit::DrawOp::Line: PaintLine(call.x, call.y, call.x2, call.y2, call.colour); break;
    case kit::DrawOp::Box: PaintBox(call.x, call.y, call.x2, call.y2, call.colour, pass.fill); break;
    case kit::DrawOp::Circle: PaintCircle(call.x, call.y, call.radius, call.colour); break;
    }
    Settings().blendMode = mode;
    Settings().blendParam = param;
    Settings().red = red;
    Settings().green = green;
    Settings().blue = blue;
}
