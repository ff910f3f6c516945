// SDL's blending arithmetic for the kit's direct drawing: a picture's pixels laid plain or tinted,
// and a blended fill, each over a row at a time, with their SSE2 and AVX2 forms.
#pragma once
#include <SDL.h>

// The brightness (per channel) and blend opacity a picture is drawn with; 255s copy it as it is.
struct DrawTint {
    Uint8 red, green, blue, opacity;
};

// x / 255, truncated, for 0 <= x <= 255 * 255 (every product of two channels), as SDL computes it.
constexpr Uint32 DivideBy255(Uint32 x) { return (x + 1 + (x >> 8)) >> 8; }

// Count pixels of a picture's row laid over out with no tint: opaque pixels replace the target,
// top byte and all; keyed ones (alpha 0) leave it as it is.
void CopyPlainRow(Uint32* out, const Uint32* in, int count);

// Count pixels of a picture's row laid over out as SDL's modulating blend lays them. Each channel
// c of an opaque pixel becomes (c m / 255) a / 255 + d (255 - a) / 255 (m the tint's brightness,
// a its opacity, d the pixel under it, every division truncating), alpha becomes
// a + d (255 - a) / 255; keyed pixels leave out as it is.
void TintRow(Uint32* out, const Uint32* in, int count, DrawTint tint);

// The same sum by tables, one pixel at a time, for turned copies placed pixel by pixel.
struct TintTables {
    bool plain;  // no colour or opacity change: an opaque pixel is copied
    Uint32 opacity;
    Uint8 red[256], green[256], blue[256];  // source channel, modulated and premultiplied
    Uint8 under[256];                       // d (255 - a) / 255
};
void MakeTintTables(DrawTint tint, TintTables& tables);
inline Uint32 TintPixel(const TintTables& t, Uint32 s, Uint32 d) {
    if ((s >> 24) == 0) return d;
    if (t.plain) return s;
    const Uint32 r = t.red[s >> 16 & 0xFF] + t.under[d >> 16 & 0xFF];
    const Uint32 g = t.green[s >> 8 & 0xFF] + t.under[d >> 8 & 0xFF];
    const Uint32 b = t.blue[s & 0xFF] + t.under[d & 0xFF];
    const Uint32 a = t.opacity + t.under[d >> 24];
    return a << 24 | r << 16 | g << 8 | b;
}

// A box or disc as SDL_BlendFillRect blends it: every channel d becomes d (255 - a) / 255 + c,
// with c the colour already multiplied by a / 255; alpha becomes d (255 - a) / 255 + a.
struct BlendFill {
    Uint32 inverse;     // 255 - a
    Uint32 r, g, b, a;  // r, g, b premultiplied
};
BlendFill MakeBlendFill(Uint8 red, Uint8 green, Uint8 blue, Uint32 opacity);
// The fill over count pixels of a row.
void BlendFillRow(Uint32* row, int count, const BlendFill& fill);
