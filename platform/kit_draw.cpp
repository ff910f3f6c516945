// Drawing into the back buffer through the kit's renderer, the same for both kits: images,
// lines, boxes and discs with the current blend and brightness, and the record of draw calls.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define STONESTOMP_AVX2 1
#endif
#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

int blendMode = 0;
int blendParam = 0;
int brightRed = 255, brightGreen = 255, brightBlue = 255;
Uint8 keyRed = 128, keyGreen = 128, keyBlue = 255;

// A turned copy larger than this on a side is skipped: the software renderer would build a
// surface of that size before clipping.
constexpr double kLargestTurnedSide = 8192.0;

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

Uint8 Opacity() { return static_cast<Uint8>(blendMode == 1 ? blendParam : 255); }

DrawCall NewCall(DrawOp op, int a, int b, int c, int d) {
    DrawCall call{};
    call.op = op;
    call.a = a;
    call.b = b;
    call.c = c;
    call.d = d;
    call.blendMode = blendMode;
    call.blendParam = blendParam;
    call.red = brightRed;
    call.green = brightGreen;
    call.blue = brightBlue;
    return call;
}

void Record(const DrawCall& call) {
    if (RecordingDrawCalls()) RecordDrawCall(call);
}

// Sets the texture's colour and opacity for this copy; false when there is nothing to draw.
bool PrepareImage(int image, SDL_Texture** texture, SDL_Rect* source) {
    if (Core().renderer == nullptr || Opacity() == 0) return false;
    if (!FindImage(image, texture, source) || *texture == nullptr) return false;
    SDL_SetTextureColorMod(*texture, static_cast<Uint8>(brightRed), static_cast<Uint8>(brightGreen),
                           static_cast<Uint8>(brightBlue));
    SDL_SetTextureAlphaMod(*texture, Opacity());
    return true;
}

// A shape colour's channel under the brightness.
Uint8 Shade(unsigned int channel, int brightness) {
    return static_cast<Uint8>(static_cast<int>(channel & 0xFFU) * brightness / 255);
}

// Sets the renderer's colour and blending for a shape; false when it would change nothing.
bool PrepareShape(unsigned int colour) {
    SDL_Renderer* renderer = Core().renderer;
    if (renderer == nullptr || Opacity() == 0) return false;
    SDL_SetRenderDrawBlendMode(renderer, blendMode == 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, Shade(colour >> 16, brightRed), Shade(colour >> 8, brightGreen),
                           Shade(colour, brightBlue), Opacity());
    return true;
}

// Adds the part of the rectangle [x1, x2) x [y1, y2) that lies on the back buffer.
void AddClippedRect(std::vector<SDL_Rect>& rects, long long x1, long long y1, long long x2, long long y2) {
    x1 = std::max(x1, 0LL);
    y1 = std::max(y1, 0LL);
    x2 = std::min(x2, static_cast<long long>(Core().width));
    y2 = std::min(y2, static_cast<long long>(Core().height));
    if (x1 >= x2 || y1 >= y2) return;
    rects.push_back({static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1), static_cast<int>(y2 - y1)});
}

std::vector<SDL_Rect> rectScratch;
std::vector<SDL_Point> pointScratch;

// --- Drawing straight into the software renderer's surface ---
//
// Both kits draw with SDL's software renderer into a plain 32-bit surface. The commonest
// drawings (blended boxes and discs, copies of the kit's own pictures) are done here straight
// into that surface with the very arithmetic of SDL's blitters and fills, so every pixel comes
// out the same while SDL's per-call and per-pixel overheads are skipped. Turned pictures are
// drawn here too, but exactly where the turn sends each pixel, which SDL's turn is not. Anything
// else (lines, a scaled window, another surface format) goes through SDL as before.
// STONESTOMP_SDL_DRAWING=1 sends everything through SDL, for comparing pictures and speed.

bool directDrawing = true;
SDL_Renderer* checkedRenderer = nullptr;  // the renderer last found to be (or not be) SDL's software one
bool checkedIsSoftware = false;

struct Canvas {
    Uint32* pixels = nullptr;
    int pitch = 0;       // in pixels
    int width = 0;
    int height = 0;
    bool alpha = false;  // ARGB8888; RGB888 has its top byte written as 0, as SDL does
};

bool IsSoftwareRenderer(SDL_Renderer* renderer) {
    if (renderer != checkedRenderer) {
        SDL_RendererInfo info{};
        checkedIsSoftware = SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr &&
                            std::strcmp(info.name, "software") == 0;
        checkedRenderer = renderer;
    }
    return checkedIsSoftware;
}

// The surface the renderer draws into, ready for direct drawing once SDL has drawn what it
// still holds queued; false when the drawing must go through SDL.
bool OpenCanvas(Canvas& canvas) {
    SDL_Renderer* renderer = Core().renderer;
    if (!directDrawing || renderer == nullptr || !IsSoftwareRenderer(renderer)) return false;
    SDL_Surface* surface = Core().headless;
    if (surface == nullptr) {
        SDL_Window* window = SDL_RenderGetWindow(renderer);
        surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    }
    if (surface == nullptr || SDL_MUSTLOCK(surface) || surface->pixels == nullptr) return false;
    const Uint32 format = surface->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
    if (surface->w != Core().width || surface->h != Core().height || surface->pitch % 4 != 0) return false;
    float scaleX = 0.0f, scaleY = 0.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    if (scaleX != 1.0f || scaleY != 1.0f || viewport.x != 0 || viewport.y != 0 || viewport.w != surface->w ||
        viewport.h != surface->h || SDL_RenderIsClipEnabled(renderer)) {
        return false;
    }
    SDL_RenderFlush(renderer);
    canvas.pixels = static_cast<Uint32*>(surface->pixels);
    canvas.pitch = surface->pitch / 4;
    canvas.width = surface->w;
    canvas.height = surface->h;
    canvas.alpha = format == SDL_PIXELFORMAT_ARGB8888;
    return true;
}

Uint32 DivideBy255(Uint32 value) { return value / 255; }

// A span blended as SDL_BlendFillRect blends: every channel d becomes d(255 - a)/255 + c,
// with c the colour already multiplied by a/255; alpha becomes da(255 - a)/255 + a.
struct BlendFill {
    Uint32 inverse;    // 255 - a
    Uint32 r, g, b, a; // r, g, b premultiplied
    bool keepAlpha;
};

#if defined(STONESTOMP_AVX2)
// x (255 - a) / 255 + c on sixteen 16-bit channels.
__attribute__((target("avx2"), always_inline)) inline __m256i BlendChannels(__m256i channels, __m256i inverse, __m256i add) {
    const __m256i product = _mm256_mullo_epi16(channels, inverse);
    const __m256i rounded = _mm256_add_epi16(_mm256_add_epi16(product, _mm256_set1_epi16(1)), _mm256_srli_epi16(product, 8));
    return _mm256_add_epi16(_mm256_srli_epi16(rounded, 8), add);
}

// The same blend eight pixels at a time, on processors that have AVX2.
__attribute__((target("avx2"))) int BlendSpanAvx2(Uint32* row, int count, const BlendFill& fill) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i inverse = _mm256_set1_epi16(static_cast<short>(fill.inverse));
    const auto b = static_cast<short>(fill.b), g = static_cast<short>(fill.g), r = static_cast<short>(fill.r),
               a = static_cast<short>(fill.a);
    const __m256i add = _mm256_setr_epi16(b, g, r, a, b, g, r, a, b, g, r, a, b, g, r, a);
    const __m256i keep = _mm256_set1_epi32(fill.keepAlpha ? -1 : 0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        // Unpacking works within each 128-bit half, and packing puts the halves back in place.
        const __m256i low = BlendChannels(_mm256_unpacklo_epi8(pixels, zero), inverse, add);
        const __m256i high = BlendChannels(_mm256_unpackhi_epi8(pixels, zero), inverse, add);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), _mm256_and_si256(_mm256_packus_epi16(low, high), keep));
    }
    return i;
}

const bool haveAvx2 = [] {
    __builtin_cpu_init();  // this may run before the library's own start-up code
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

void BlendSpan(Uint32* row, int count, const BlendFill& fill) {
    int i = 0;
#if defined(STONESTOMP_AVX2)
    if (haveAvx2) i = BlendSpanAvx2(row, count, fill);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i inverse = _mm_set1_epi16(static_cast<short>(fill.inverse));
    const __m128i add = _mm_setr_epi16(static_cast<short>(fill.b), static_cast<short>(fill.g), static_cast<short>(fill.r),
                                       static_cast<short>(fill.a), static_cast<short>(fill.b), static_cast<short>(fill.g),
                                       static_cast<short>(fill.r), static_cast<short>(fill.a));
    const __m128i keep = _mm_set1_epi32(fill.keepAlpha ? -1 : 0x00FFFFFF);
    // x / 255 for x <= 255 * 255 is exactly (x + 1 + (x >> 8)) >> 8.
    const auto blend = [&](__m128i channels) {
        const __m128i product = _mm_mullo_epi16(channels, inverse);
        const __m128i quotient = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(product, one), _mm_srli_epi16(product, 8)), 8);
        return _mm_add_epi16(quotient, add);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i low = blend(_mm_unpacklo_epi8(pixels, zero));
        const __m128i high = blend(_mm_unpackhi_epi8(pixels, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_and_si128(_mm_packus_epi16(low, high), keep));
    }
#endif
    for (; i < count; ++i) {
        const Uint32 d = row[i];
        const Uint32 r = DivideBy255(fill.inverse * (d >> 16 & 0xFF)) + fill.r;
        const Uint32 g = DivideBy255(fill.inverse * (d >> 8 & 0xFF)) + fill.g;
        const Uint32 b = DivideBy255(fill.inverse * (d & 0xFF)) + fill.b;
        const Uint32 a = fill.keepAlpha ? DivideBy255(fill.inverse * (d >> 24)) + fill.a : 0;
        row[i] = a << 24 | r << 16 | g << 8 | b;
    }
}

// Blends the rectangles (already clipped to the back buffer) with the shape colour as
// SDL_BlendFillRect does. Opaque fills stay with SDL, whose own fill is as quick as any.
bool FillDirect(const std::vector<SDL_Rect>& rects, Uint8 red, Uint8 green, Uint8 blue) {
    Canvas canvas;
    if (blendMode != 1 || !OpenCanvas(canvas)) return false;
    const Uint32 opacity = Opacity();
    const BlendFill fill{255 - opacity, DivideBy255(red * opacity), DivideBy255(green * opacity),
                         DivideBy255(blue * opacity), opacity, canvas.alpha};
    for (const SDL_Rect& rect : rects) {
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            BlendSpan(canvas.pixels + static_cast<long>(y) * canvas.pitch + rect.x, rect.w, fill);
        }
    }
    return true;
}

// One copy of a picture (source rectangle of its pixels) onto the destination rectangle, which
// may be larger, smaller or partly off the back buffer.
struct Copy {
    const Uint32* pixels;
    int pitch;
    SDL_Rect source;
    long long x, y, w, h;  // the destination, w and h > 0
};

std::vector<int> columnScratch;
std::vector<Uint32> rowScratch;  // a scaled source row, gathered once for every row it covers

// The pixel arithmetic of SDL's blitters for the kit's pictures (every pixel fully opaque or
// fully keyed). With no colour or opacity change an opaque pixel is copied and a keyed one
// left; otherwise SDL's modulating blend: colour c * m / 255, then times the opacity a / 255,
// plus d(255 - a)/255. The blitters differ only in the top byte of an RGB888 target: SDL's
// per-pixel alpha blitter (unscaled plain copies, and scaled ones that reach past an edge,
// which SDL stretches into a scratch picture first) copies the source's alpha there and
// leaves keyed pixels alone; its other blitters write 0.
struct CopyArithmetic {
    bool plain;            // no colour or opacity change
    bool keepAlpha;        // ARGB8888 target, or the per-pixel alpha blitter's whole copy
    Uint32 opacity;
    Uint8 red[256], green[256], blue[256];  // source channel, modulated and premultiplied
    Uint8 inverse[256];    // d(255 - a)/255

    CopyArithmetic(Uint32 r, Uint32 g, Uint32 b, Uint32 a, bool alpha) : keepAlpha(alpha), opacity(a) {
        plain = r == 255 && g == 255 && b == 255 && a == 255;
        if (plain) return;
        for (Uint32 v = 0; v < 256; ++v) {
            red[v] = static_cast<Uint8>(DivideBy255(DivideBy255(v * r) * a));
            green[v] = static_cast<Uint8>(DivideBy255(DivideBy255(v * g) * a));
            blue[v] = static_cast<Uint8>(DivideBy255(DivideBy255(v * b) * a));
            inverse[v] = static_cast<Uint8>(DivideBy255(v * (255 - a)));
        }
    }

    Uint32 Blend(Uint32 s, Uint32 d) const {
        if ((s >> 24) == 0) return keepAlpha ? d : d & 0x00FFFFFFU;
        if (plain) return keepAlpha ? s : s & 0x00FFFFFFU;
        const Uint32 r = red[s >> 16 & 0xFF] + inverse[d >> 16 & 0xFF];
        const Uint32 g = green[s >> 8 & 0xFF] + inverse[d >> 8 & 0xFF];
        const Uint32 b = blue[s & 0xFF] + inverse[d & 0xFF];
        const Uint32 a = keepAlpha ? opacity + inverse[d >> 24] : 0;
        return a << 24 | r << 16 | g << 8 | b;
    }
};

// A plain copy of a row: opaque pixels replace, keyed ones leave.
void CopyPlainRow(Uint32* out, const Uint32* in, int count, bool keepAlpha) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000U));
    const __m128i keep = _mm_set1_epi32(keepAlpha ? -1 : 0x00FFFFFF);
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), _mm_setzero_si128());
        const __m128i mixed = _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(mixed, keep));
    }
#endif
    for (; i < count; ++i) {
        const Uint32 s = in[i];
        const Uint32 v = (s >> 24) == 0 ? out[i] : s;
        out[i] = keepAlpha ? v : v & 0x00FFFFFFU;
    }
}

// Draws the copy as SDL's software renderer would: nearest-pixel scaling with the source
// position of destination pixel i at (i * step + step / 2) >> 16, step = (source << 16) / size.
bool CopyDirect(const Copy& copy, Uint8 red, Uint8 green, Uint8 blue) {
    Canvas canvas;
    if (!OpenCanvas(canvas)) return false;
    const long long left = std::max(copy.x, 0LL), right = std::min(copy.x + copy.w, static_cast<long long>(canvas.width));
    const long long top = std::max(copy.y, 0LL), bottom = std::min(copy.y + copy.h, static_cast<long long>(canvas.height));
    if (left >= right || top >= bottom) return true;
    const bool scaled = copy.w != copy.source.w || copy.h != copy.source.h;
    const auto sourceIndex = [](long long i, long long sourceSize, long long size) {
        const long long step = (sourceSize << 16) / size;
        return static_cast<int>((step / 2 + i * step) >> 16);
    };
    const bool pastAnEdge = copy.x < 0 || copy.y < 0 || copy.x + copy.w > canvas.width || copy.y + copy.h > canvas.height;
    const bool plain = red == 255 && green == 255 && blue == 255 && Opacity() == 255;
    const bool wholeCopy = canvas.alpha || (plain && (!scaled || pastAnEdge));
    const CopyArithmetic arithmetic(red, green, blue, Opacity(), wholeCopy);
    const int width = static_cast<int>(right - left);
    if (scaled) {
        // Sized once for the widest row there is, so drawing never grows them again.
        if (columnScratch.size() < static_cast<std::size_t>(canvas.width)) {
            columnScratch.resize(static_cast<std::size_t>(canvas.width));
            rowScratch.resize(static_cast<std::size_t>(canvas.width));
        }
        for (int i = 0; i < width; ++i) columnScratch[static_cast<std::size_t>(i)] = sourceIndex(left - copy.x + i, copy.source.w, copy.w);
    }
    long long gatheredRow = -1;
    for (long long y = top; y < bottom; ++y) {
        const long long row = scaled ? sourceIndex(y - copy.y, copy.source.h, copy.h) : y - copy.y;
        const Uint32* in = copy.pixels + (copy.source.y + row) * copy.pitch + copy.source.x;
        if (scaled) {
            if (row != gatheredRow) {
                for (int i = 0; i < width; ++i) rowScratch[static_cast<std::size_t>(i)] = in[columnScratch[static_cast<std::size_t>(i)]];
                gatheredRow = row;
            }
            in = rowScratch.data();
        } else {
            in += left - copy.x;
        }
        Uint32* out = canvas.pixels + y * canvas.pitch + left;
        if (arithmetic.plain) {
            CopyPlainRow(out, in, width, wholeCopy);
        } else {
            for (int i = 0; i < width; ++i) out[i] = arithmetic.Blend(in[i], out[i]);
        }
    }
    return true;
}

// An image drawn straight into the surface at (x, y), w x h (its own size when w is 0); false
// when SDL must draw it.
bool ImageDirect(int image, long long x, long long y, long long w, long long h) {
    const Uint32* pixels = nullptr;
    int pitch = 0;
    SDL_Rect source{};
    if (!FindImagePixels(image, &pixels, &pitch, &source)) return false;
    if (w == 0) {
        w = source.w;
        h = source.h;
    }
    return CopyDirect({pixels, pitch, source, x, y, w, h}, static_cast<Uint8>(brightRed),
                      static_cast<Uint8>(brightGreen), static_cast<Uint8>(brightBlue));
}

// Whether a turned copy passes kLargestTurnedSide, whichever way it would be drawn.
bool TurnedTooLarge(const SDL_Rect& source, double scale) {
    return source.w * std::abs(scale) > kLargestTurnedSide || source.h * std::abs(scale) > kLargestTurnedSide;
}

// The cosine and sine of the turn. A whole number of quarter turns, which callers can only give
// up to the rounding of pi, is made exact, so that no pixel centre lying on a pixel's edge is
// decided by rounding noise (which would tear a column out of the middle of the picture).
void TurnCosSin(double angle, double* cosine, double* sine) {
    constexpr double kNearlyZero = 1e-12;
    *cosine = std::cos(angle);
    *sine = std::sin(angle);
    if (std::abs(*cosine) < kNearlyZero) {
        *cosine = 0.0;
        *sine = *sine > 0.0 ? 1.0 : -1.0;
    } else if (std::abs(*sine) < kNearlyZero) {
        *sine = 0.0;
        *cosine = *cosine > 0.0 ? 1.0 : -1.0;
    }
}

// The picture column (or row) of size pixels holding the point at t; false when the point lies
// off the picture (t may be huge or not a number where the scale is tiny). A point exactly on an
// edge between two pixels goes with the one that the point just right of (or below) the screen
// pixel's centre falls in: the earlier one when t grows to the left.
bool PictureIndex(double t, int size, bool earlierOnEdge, int* index) {
    if (!(t >= 0.0 && t <= size)) return false;
    const auto whole = static_cast<int>(t);
    *index = whole - static_cast<int>(earlierOnEdge && static_cast<double>(whole) == t);
    return static_cast<unsigned>(*index) < static_cast<unsigned>(size);
}

std::vector<double> turnScratch;  // per column of the back buffer: its centre's offset times cos and sin

// The image turned by angle (cosine and sine from TurnCosSin) and scaled about its centre at
// (x, y), drawn straight into the surface exactly where the turn sends it: every back buffer
// pixel whose centre lies in the turned picture takes the picture's pixel at that centre, mapped
// back by undoing the scale, then the turn, then the mirror. Returns false when SDL must draw it.
bool RotatedDirect(int image, int x, int y, double scale, double cosine, double sine, bool mirror) {
    const Uint32* pixels = nullptr;
    int pitch = 0;
    SDL_Rect source{};
    if (!FindImagePixels(image, &pixels, &pitch, &source)) return false;
    if (TurnedTooLarge(source, scale)) return true;
    Canvas canvas;
    if (!OpenCanvas(canvas)) return false;
    // The back buffer pixels that may lie in the turned picture, with one to spare on each side.
    const double halfWidth = std::abs(scale) * (source.w * std::abs(cosine) + source.h * std::abs(sine)) / 2.0;
    const double halfHeight = std::abs(scale) * (source.w * std::abs(sine) + source.h * std::abs(cosine)) / 2.0;
    const auto whole = [](double value) { return static_cast<long long>(value); };
    const long long left = std::max(whole(std::floor(x - halfWidth)) - 1, 0LL);
    const long long right = std::min(whole(std::ceil(x + halfWidth)) + 1, static_cast<long long>(canvas.width));
    const long long top = std::max(whole(std::floor(y - halfHeight)) - 1, 0LL);
    const long long bottom = std::min(whole(std::ceil(y + halfHeight)) + 1, static_cast<long long>(canvas.height));
    if (left >= right || top >= bottom) return true;

    // A centre (X, Y) maps back to ex = (X - x) / scale, ey = (Y - y) / scale, then
    // u = flip (ex cos + ey sin) + w / 2 and v = -ex sin + ey cos + h / 2.
    const double flip = mirror ? -1.0 : 1.0;
    const bool columnEarlierOnEdge = flip * cosine / scale < 0.0 || (cosine == 0.0 && flip * sine / scale < 0.0);
    const bool rowEarlierOnEdge = -sine / scale < 0.0 || (sine == 0.0 && cosine / scale < 0.0);
    const auto width = static_cast<std::size_t>(right - left);
    turnScratch.resize(std::max(turnScratch.size(), 2 * width));
    for (std::size_t i = 0; i < width; ++i) {
        const double ex = (static_cast<double>(left) + static_cast<double>(i) + 0.5 - x) / scale;
        turnScratch[2 * i] = ex * cosine;
        turnScratch[2 * i + 1] = ex * sine;
    }
    const double centreU = source.w / 2.0, centreV = source.h / 2.0;
    const bool plain = brightRed == 255 && brightGreen == 255 && brightBlue == 255 && Opacity() == 255;
    // SDL blits its turned picture unscaled: a plain copy keeps the source's top byte.
    const CopyArithmetic arithmetic(static_cast<Uint32>(brightRed), static_cast<Uint32>(brightGreen),
                                    static_cast<Uint32>(brightBlue), Opacity(), canvas.alpha || plain);
    // Along a row u and v move by these per pixel; each row's pixels in the picture form one run
    // (the turned picture is convex and u and v never turn back), so the run is drawn outwards
    // from a pixel near its middle, and only rows where none is found are tested whole.
    const double stepU = flip * cosine / scale, stepV = -sine / scale;
    const auto narrow = [](double step, double first, int size, double* low, double* high) {
        if (step == 0.0) {
            if (!(first >= 0.0 && first <= size)) *high = -1.0;
            return;
        }
        const double a = -first / step, b = (size - first) / step;
        *low = std::max(*low, std::min(a, b));
        *high = std::min(*high, std::max(a, b));
    };
    for (long long py = top; py < bottom; ++py) {
        const double ey = (static_cast<double>(py) + 0.5 - y) / scale;
        const double eyCos = ey * cosine, eySin = ey * sine;
        const auto pictureAt = [&](std::size_t i) -> const Uint32* {
            int column = 0, row = 0;
            if (!PictureIndex(flip * (turnScratch[2 * i] + eySin) + centreU, source.w, columnEarlierOnEdge, &column) ||
                !PictureIndex(eyCos - turnScratch[2 * i + 1] + centreV, source.h, rowEarlierOnEdge, &row)) {
                return nullptr;
            }
            return pixels + static_cast<std::size_t>(source.y + row) * static_cast<std::size_t>(pitch) +
                   static_cast<std::size_t>(source.x + column);
        };
        Uint32* out = canvas.pixels + py * canvas.pitch + left;
        const auto put = [&](std::size_t i, Uint32 pixel) {
            if ((pixel >> 24) != 0) out[i] = arithmetic.Blend(pixel, out[i]);
        };
        double low = 0.0, high = static_cast<double>(width - 1);
        narrow(stepU, flip * (turnScratch[0] + eySin) + centreU, source.w, &low, &high);
        narrow(stepV, eyCos - turnScratch[1] + centreV, source.h, &low, &high);
        const std::size_t middle = low <= high ? static_cast<std::size_t>((low + high) / 2.0 + 0.5) : width;
        if (middle >= width || pictureAt(middle) == nullptr) {
            for (std::size_t i = 0; i < width; ++i) {
                if (const Uint32* pixel = pictureAt(i)) put(i, *pixel);
            }
            continue;
        }
        for (std::size_t i = middle; i < width; ++i) {
            const Uint32* pixel = pictureAt(i);
            if (pixel == nullptr) break;
            put(i, *pixel);
        }
        for (std::size_t i = middle; i-- > 0;) {
            const Uint32* pixel = pictureAt(i);
            if (pixel == nullptr) break;
            put(i, *pixel);
        }
    }
    return true;
}

// The shape's clipped rectangles filled straight into the surface, or through SDL.
void FillShape(unsigned int colour) {
    if (rectScratch.empty()) return;
    if (FillDirect(rectScratch, Shade(colour >> 16, brightRed), Shade(colour >> 8, brightGreen), Shade(colour, brightBlue))) return;
    SDL_RenderFillRects(Core().renderer, rectScratch.data(), static_cast<int>(rectScratch.size()));
}

}  // namespace

// Called by PlatformInit: every run starts opaque, at full brightness, keyed on the game's colour.
void ResetDrawSettings() {
    const char* plainSdl = std::getenv("STONESTOMP_SDL_DRAWING");
    directDrawing = plainSdl == nullptr || std::strcmp(plainSdl, "1") != 0;
    checkedRenderer = nullptr;  // a new run may have a new renderer at the old one's address
    blendMode = 0;
    blendParam = 0;
    brightRed = brightGreen = brightBlue = 255;
    keyRed = 128;
    keyGreen = 128;
    keyBlue = 255;
}

void ImageColorKey(Uint8* r, Uint8* g, Uint8* b) {
    *r = keyRed;
    *g = keyGreen;
    *b = keyBlue;
}

// Called by ApplyStartupSettings after PlatformInit and before any image is loaded.
void SetTransparentColor(int r, int g, int b) {
    keyRed = static_cast<Uint8>(Clamp(r, 0, 255));
    keyGreen = static_cast<Uint8>(Clamp(g, 0, 255));
    keyBlue = static_cast<Uint8>(Clamp(b, 0, 255));
}

// Called by ApplyStartupSettings with -2; the back buffer is the only target there is.
void SetDrawTarget([[maybe_unused]] int target) {}

// Called by FrameStep before each pass draws; also starts a new record of draw calls.
void ClearScreen() {
    if (Core().scripted) ScriptedClear();
    SDL_Renderer* renderer = Core().renderer;
    if (renderer == nullptr) return;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

// Called by the drawing of both scenes around nearly every picture; the setting stays until
// the next call.
void SetBlendMode(int mode, int param) {
    blendMode = mode;
    blendParam = Clamp(param, 0, 255);
}

// Called by the sprite drawing with a sprite's tint, and with 255s to end it.
void SetDrawBrightness(int r, int g, int b) {
    brightRed = Clamp(r, 0, 255);
    brightGreen = Clamp(g, 0, 255);
    brightBlue = Clamp(b, 0, 255);
}

// Called by the scene drawings for the colours of boxes, lines and discs: 0x00RRGGBB.
unsigned int MakeColor(int r, int g, int b) {
    return static_cast<unsigned int>(Clamp(r, 0, 255) << 16 | Clamp(g, 0, 255) << 8 | Clamp(b, 0, 255));
}

// Called by the battle's ground (over a thousand tiles a frame) and the HUD for pictures at
// their natural size. The transparency flag is
// always 1 in the game; every image keeps its colour key.
void DrawImage(int x, int y, int image, [[maybe_unused]] int transparent) {
    DrawCall call = NewCall(DrawOp::Image, x, y, 0, 0);
    call.image = image;
    Record(call);
    if (Core().renderer == nullptr || Opacity() == 0) return;
    if (ImageDirect(image, x, y, 0, 0)) return;
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
    if (!PrepareImage(image, &texture, &source)) return;
    const SDL_Rect target{x, y, source.w, source.h};
    SDL_RenderCopy(Core().renderer, texture, &source, &target);
}

// Called by every sprite's standard drawing. Corners in the wrong order draw nothing.
void DrawImageStretched(int x1, int y1, int x2, int y2, int image, [[maybe_unused]] int transparent) {
    DrawCall call = NewCall(DrawOp::Stretched, x1, y1, x2, y2);
    call.image = image;
    Record(call);
    if (x2 <= x1 || y2 <= y1) return;
    if (Core().renderer == nullptr || Opacity() == 0) return;
    const long long width = static_cast<long long>(x2) - x1;
    const long long height = static_cast<long long>(y2) - y1;
    if (width > SDL_MAX_SINT32 || height > SDL_MAX_SINT32) return;
    if (ImageDirect(image, x1, y1, width, height)) return;
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
    if (!PrepareImage(image, &texture, &source)) return;
    const SDL_Rect target{x1, y1, static_cast<int>(width), static_cast<int>(height)};
    SDL_RenderCopy(Core().renderer, texture, &source, &target);
}

// Called by the battle and the title for the turning cursors. A negative scale is a half turn.
void DrawImageRotated(int x, int y, double scale, double angle, int image, [[maybe_unused]] int transparent,
                      int mirror) {
    DrawCall call = NewCall(DrawOp::Rotated, x, y, 0, 0);
    call.image = image;
    call.scale = scale;
    call.angle = angle;
    call.mirror = mirror;
    Record(call);
    if (scale == 0.0 || !std::isfinite(scale) || !std::isfinite(angle)) return;
    if (Core().renderer == nullptr || Opacity() == 0) return;
    double cosine = 0.0, sine = 0.0;
    TurnCosSin(angle, &cosine, &sine);
    if (RotatedDirect(image, x, y, scale, cosine, sine, mirror != 0)) return;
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
    SDL_RenderCopyExF(Core().renderer, texture, &source, &target, degrees, &centre,
                      mirror != 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

// Called by the HUD for the speed needle. Bresenham's steps from the start, stopping before the
// end point (SDL's own line would draw it).
void DrawLine(int x1, int y1, int x2, int y2, unsigned int colour, [[maybe_unused]] int thickness) {
    DrawCall call = NewCall(DrawOp::Line, x1, y1, x2, y2);
    call.colour = colour;
    Record(call);
    if (!PrepareShape(colour)) return;
    const long long dx = std::llabs(static_cast<long long>(x2) - x1);
    const long long dy = -std::llabs(static_cast<long long>(y2) - y1);
    const int stepX = x1 < x2 ? 1 : -1;
    const int stepY = y1 < y2 ? 1 : -1;
    long long error = dx + dy;
    long long x = x1, y = y1;
    pointScratch.clear();
    while (x != x2 || y != y2) {
        if (x >= 0 && y >= 0 && x < Core().width && y < Core().height) {
            pointScratch.push_back({static_cast<int>(x), static_cast<int>(y)});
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
    if (!pointScratch.empty()) {
        SDL_RenderDrawPoints(Core().renderer, pointScratch.data(), static_cast<int>(pointScratch.size()));
    }
}

// Called by the fades (every frame, often at opacity 0), the flash, the HP cover, the start band
// and the manual panel. fill 0 draws the one-pixel outline, which the game never asks for.
void DrawBox(int x1, int y1, int x2, int y2, unsigned int colour, int fill) {
    DrawCall call = NewCall(DrawOp::Box, x1, y1, x2, y2);
    call.colour = colour;
    Record(call);
    if (!PrepareShape(colour)) return;
    const long long left = std::min(x1, x2), right = std::max(x1, x2);
    const long long top = std::min(y1, y2), bottom = std::max(y1, y2);
    rectScratch.clear();
    if (fill != 0 || right - left <= 2 || bottom - top <= 2) {
        AddClippedRect(rectScratch, left, top, right, bottom);
    } else {
        AddClippedRect(rectScratch, left, top, right, top + 1);
        AddClippedRect(rectScratch, left, bottom - 1, right, bottom);
        AddClippedRect(rectScratch, left, top + 1, left + 1, bottom - 1);
        AddClippedRect(rectScratch, right - 1, top + 1, right, bottom - 1);
    }
    FillShape(colour);
}

// Called by the explosion effects and the title's golem dot. Always filled: one span per row, its half
// width d from the midpoint circle algorithm.
void DrawCircle(int x, int y, int radius, unsigned int colour, [[maybe_unused]] int fill) {
    DrawCall call = NewCall(DrawOp::Circle, x, y, radius, 0);
    call.colour = colour;
    Record(call);
    if (radius < 0 || !PrepareShape(colour)) return;
    // Half widths of the back buffer's rows only, so a huge radius costs no memory.
    static std::vector<long long> halfWidth;
    halfWidth.assign(static_cast<std::size_t>(Core().height), -1);
    const auto widen = [&](long long dy, long long d) {
        for (long long row : {y - dy, y + dy}) {
            if (row >= 0 && row < Core().height) {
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
    rectScratch.clear();
    for (int row = 0; row < Core().height; ++row) {
        const long long d = halfWidth[static_cast<std::size_t>(row)];
        if (d >= 0) AddClippedRect(rectScratch, x - d, row, x + d + 1, row + 1);
    }
    FillShape(colour);
}
