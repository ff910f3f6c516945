// Drawing straight into the software renderer's surface, pixel for pixel as SDL would draw it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "platform/kit/cpu_features.h"
#include "platform/kit/internal.h"

// Every host draws with SDL's software renderer into the one ARGB back buffer. The commonest
// drawings (copies of the kit's own pictures here, blended boxes and discs in kit/blend_fill.cpp)
// are done straight into that surface with the very arithmetic of SDL's blitters and fills
// (kit/blend_arithmetic.cpp), so every pixel comes out the same while SDL's per-call and
// per-pixel overheads are skipped. Turned pictures are drawn here too, but exactly where the turn
// sends each pixel, which SDL's turn is not. Anything else (lines, opaque shapes) goes through SDL.
// STONESTOMP_SDL_DRAWING=1 sends everything through SDL, for comparing pictures and speed.
// The brightness and opacity to draw with come from kit/draw.cpp with each call.

namespace {

// A turned copy larger than this on a side is skipped: the software renderer would build a
// surface of that size before clipping.
constexpr double kLargestTurnedSide = 8192.0;
// A grid of taller tiles is drawn tile by tile: a screen-wide row for each of their rows would
// cost more memory than it saves.
constexpr int kTallestTiledRow = 64;

bool IsSoftwareRenderer(SDL_Renderer* renderer) {
    DirectDrawingRoom& room = Core().direct;
    if (renderer != room.checkedRenderer) {
        SDL_RendererInfo info{};
        room.checkedIsSoftware = SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr &&
                            std::strcmp(info.name, "software") == 0;
        room.checkedRenderer = renderer;
    }
    return room.checkedIsSoftware;
}

// The back buffer's pixels for drawing straight into them, whatever waits drawn first; false when
// the drawing must go through SDL.
bool OpenCanvas(Canvas& canvas) { return DirectDrawing() && BackBufferCanvas(canvas); }

// One copy of a picture (source rectangle of its pixels) onto the destination rectangle, which
// may be larger, smaller or partly off the back buffer.
struct Copy {
    const Uint32* pixels;
    int pitch;
    SDL_Rect source;
    long long x, y, w, h;    // the destination, w and h > 0
    const OpaqueRuns* runs;  // the picture's opaque runs, or null
};


// out[i] = from[columns[i]] for i in [begin, end): a scaled row's pixels, by its column map.
// readable: how many pixels from `from` on lie in the picture's row.
#if defined(STONESTOMP_AVX2)
// Eight at a time where they show at most eight neighbouring pixels of the row (a picture drawn
// larger): one load and one shuffle.
__attribute__((target("avx2"))) void GatherColumnsAvx2(Uint32* out, const Uint32* from, const int* columns, int begin,
                                                       int end, int readable) {
    int i = begin;
    for (; i + 8 <= end; i += 8) {
        const int first = columns[i];
        if (columns[i + 7] - first < 8 && first + 8 <= readable) {
            const __m256i index = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i)),
                                                   _mm256_set1_epi32(first));
            const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + first));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permutevar8x32_epi32(pixels, index));
        } else {
            for (int k = i; k < i + 8; ++k) out[k] = from[columns[k]];
        }
    }
    for (; i < end; ++i) out[i] = from[columns[i]];
}
#endif

void GatherColumns(Uint32* out, const Uint32* from, const int* columns, int begin, int end, [[maybe_unused]] int readable) {
#if defined(STONESTOMP_AVX2)
    if (haveAvx2) return GatherColumnsAvx2(out, from, columns, begin, end, readable);
#endif
    for (int i = begin; i < end; ++i) out[i] = from[columns[i]];
}

// Draws the copy as SDL's software renderer would: nearest-pixel scaling with the source
// position of destination pixel i at (i * step + step / 2) >> 16, step = (source << 16) / size.
bool CopyDirect(const Copy& copy, DrawTint tint) {
    DirectDrawingRoom& room = Core().direct;
    Canvas canvas;
    if (!OpenCanvas(canvas)) return false;
    const long long left = std::max(copy.x, 0LL), right = std::min(copy.x + copy.w, static_cast<long long>(kBackBufferWidth));
    const long long top = std::max(copy.y, 0LL), bottom = std::min(copy.y + copy.h, static_cast<long long>(kBackBufferHeight));
    if (left >= right || top >= bottom) return true;
    const bool scaled = copy.w != copy.source.w || copy.h != copy.source.h;
    const auto sourceIndex = [](long long i, long long sourceSize, long long size) {
        const long long step = (sourceSize << 16) / size;
        return static_cast<int>((step / 2 + i * step) >> 16);
    };
    const bool plain = tint.red == 255 && tint.green == 255 && tint.blue == 255 && tint.opacity == 255;
    // Opaque pixels replace the target, top byte and all, and keyed ones leave it as it is; with
    // a tint the opaque ones are blended. Pixels of an opaque run move as one block.
    const auto lay = [&](Uint32* to, const Uint32* from, int count, bool opaque) {
        if (!plain) {
            TintRow(to, from, count, tint);
        } else if (opaque) {
            std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(Uint32));
        } else {
            CopyPlainRow(to, from, count);
        }
    };
    const int width = static_cast<int>(right - left);
    if (scaled) {
        // Sized once for the widest row there is, so drawing never grows them again.
        if (room.columns.size() < static_cast<std::size_t>(kBackBufferWidth)) {
            room.columns.resize(static_cast<std::size_t>(kBackBufferWidth));
            room.row.resize(static_cast<std::size_t>(kBackBufferWidth));
        }
        for (int i = 0; i < width; ++i) room.columns[static_cast<std::size_t>(i)] = sourceIndex(left - copy.x + i, copy.source.w, copy.w);
    }
    // When scaled, the first of the screen columns left to right (0 to width) showing the
    // picture's column c or one after it: the first j >= 0 with step / 2 + j step >= c << 16.
    const long long step = (static_cast<long long>(copy.source.w) << 16) / copy.w;
    const auto firstShowing = [&](int c) {
        const long long needed = (static_cast<long long>(c) << 16) - step / 2;
        long long j = 0;
        if (needed > 0) j = step == 0 ? copy.w : (needed + step - 1) / step;
        return static_cast<int>(std::clamp(j - (left - copy.x), 0LL, static_cast<long long>(width)));
    };
    // The columns of the picture the copy shows, when unscaled.
    const int firstColumn = copy.source.x + static_cast<int>(left - copy.x);
    const int endColumn = firstColumn + width;
    const bool byRuns = copy.runs != nullptr;
    long long gatheredRow = -1;
    for (long long y = top; y < bottom; ++y) {
        const long long row = scaled ? sourceIndex(y - copy.y, copy.source.h, copy.h) : y - copy.y;
        const auto pictureRow = static_cast<std::size_t>(copy.source.y + row);
        const Uint32* in = copy.pixels + static_cast<long long>(pictureRow) * copy.pitch;  // from the picture's column 0
        Uint32* out = canvas.pixels + y * canvas.pitch + left;
        const auto firstRun = static_cast<std::size_t>(byRuns ? copy.runs->rowFirst[pictureRow] : 0);
        const auto endRun = static_cast<std::size_t>(byRuns ? copy.runs->rowFirst[pictureRow + 1] : 0);
        if (!scaled) {
            if (!byRuns) {
                lay(out, in + firstColumn, width, false);
                continue;
            }
            for (std::size_t k = firstRun; k < endRun; ++k) {
                const OpaqueSpan span = copy.runs->spans[k];
                const int begin = std::max(span.begin, firstColumn), stop = std::min(span.end, endColumn);
                if (begin < stop) lay(out + (begin - firstColumn), in + begin, stop - begin, true);
            }
            continue;
        }
        if (row != gatheredRow) {
            // The scaled row, gathered once for every screen row it covers: only its opaque
            // spans when the runs are known (the column map never goes back, so the screen
            // columns showing one run are one span).
            gatheredRow = row;
            const Uint32* from = in + copy.source.x;
            const int* columns = room.columns.data();
            const int readable = copy.pitch - copy.source.x;
            if (!byRuns) {
                GatherColumns(room.row.data(), from, columns, 0, width, readable);
            } else {
                room.spans.clear();
                for (std::size_t k = firstRun; k < endRun; ++k) {
                    const OpaqueSpan span = copy.runs->spans[k];
                    const int begin = std::max(span.begin, copy.source.x) - copy.source.x;
                    const int end = std::min(span.end, copy.source.x + copy.source.w) - copy.source.x;
                    if (begin >= end) continue;
                    const int spanBegin = firstShowing(begin), spanEnd = firstShowing(end);
                    if (spanBegin == spanEnd) continue;
                    GatherColumns(room.row.data(), from, columns, spanBegin, spanEnd, readable);
                    // Runs a shrunk copy brings together are laid as one.
                    if (!room.spans.empty() && room.spans.back().end == spanBegin) {
                        room.spans.back().end = spanEnd;
                    } else {
                        room.spans.push_back({spanBegin, spanEnd});
                    }
                }
            }
        }
        if (!byRuns) {
            lay(out, room.row.data(), width, false);
            continue;
        }
        for (const OpaqueSpan span : room.spans) lay(out + span.begin, room.row.data() + span.begin, span.end - span.begin, true);
    }
    return true;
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


}  // namespace

bool DirectDrawing() {
    DirectDrawingRoom& room = Core().direct;
    SDL_Renderer* renderer = Core().renderer;
    if (!room.on || renderer == nullptr || !IsSoftwareRenderer(renderer)) return false;
    SDL_Surface* surface = Core().backBuffer;
    if (surface == nullptr || SDL_MUSTLOCK(surface) || surface->pixels == nullptr) return false;
    const Uint32 format = surface->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (surface->w != kBackBufferWidth || surface->h != kBackBufferHeight || surface->pitch % 4 != 0) return false;
    float scaleX = 0.0f, scaleY = 0.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    return scaleX == 1.0f && scaleY == 1.0f && viewport.x == 0 && viewport.y == 0 && viewport.w == surface->w &&
           viewport.h == surface->h && !SDL_RenderIsClipEnabled(renderer);
}

// Called by ResetDrawSettings at every PlatformInit.
void ResetSurfaceDrawing() {
    DirectDrawingRoom& room = Core().direct;
    DropHeldFills(Core().pass.fills);
    const char* plainSdl = std::getenv("STONESTOMP_SDL_DRAWING");
    room.on = plainSdl == nullptr || std::strcmp(plainSdl, "1") != 0;
    room.checkedRenderer = nullptr;  // a new run may have a new renderer at the old one's address
}

// An image drawn straight into the surface at (x, y), w x h (its own size when w is 0); false
// when SDL must draw it.
bool ImageDirect(int image, long long x, long long y, long long w, long long h, DrawTint tint) {
    const Uint32* pixels = nullptr;
    int pitch = 0;
    SDL_Rect source{};
    if (!FindImagePixels(image, &pixels, &pitch, &source)) return false;
    if (w == 0) {
        w = source.w;
        h = source.h;
    }
    return CopyDirect({pixels, pitch, source, x, y, w, h, FindImageRuns(image)}, tint);
}

bool TiledDirect(int image, long long x, long long y, int stepX, int stepY, int columns, int rows, DrawTint tint) {
    DirectDrawingRoom& room = Core().direct;
    const Uint32* pixels = nullptr;
    int pitch = 0;
    SDL_Rect source{};
    const OpaqueRuns* runs = FindImageRuns(image);
    if (runs == nullptr || !FindImagePixels(image, &pixels, &pitch, &source)) return false;
    if (tint.red != 255 || tint.green != 255 || tint.blue != 255 || tint.opacity != 255) return false;
    if (stepX != source.w || stepY != source.h || source.w <= 0 || source.h > kTallestTiledRow) return false;
    if (!OpaqueThroughout(*runs, source)) return false;
    Canvas canvas;
    if (!OpenCanvas(canvas)) return false;
    const long long left = std::max(x, 0LL), right = std::min(x + static_cast<long long>(columns) * stepX, static_cast<long long>(kBackBufferWidth));
    const long long top = std::max(y, 0LL), bottom = std::min(y + static_cast<long long>(rows) * stepY, static_cast<long long>(kBackBufferHeight));
    if (left >= right || top >= bottom) return true;
    // Each of the tile's rows repeated across the grid's visible width, then one copy a screen row.
    const auto width = static_cast<std::size_t>(right - left);
    const std::size_t needed = width * static_cast<std::size_t>(source.h);
    if (room.tile.size() < needed) room.tile.resize(needed);
    for (int row = 0; row < source.h; ++row) {
        const Uint32* in = pixels + static_cast<std::size_t>(source.y + row) * static_cast<std::size_t>(pitch) + source.x;
        Uint32* pattern = room.tile.data() + static_cast<std::size_t>(row) * width;
        // One tile's width from the first column shown, then the pattern doubled until it
        // fills the width (whatever was laid is a whole number of tiles).
        auto column = static_cast<int>((left - x) % source.w);
        const std::size_t period = std::min(width, static_cast<std::size_t>(source.w));
        for (std::size_t i = 0; i < period; ++i) {
            pattern[i] = in[column];
            if (++column == source.w) column = 0;
        }
        for (std::size_t laid = period; laid < width; laid *= 2) {
            std::memcpy(pattern + laid, pattern, std::min(laid, width - laid) * sizeof(Uint32));
        }
    }
    for (long long py = top; py < bottom; ++py) {
        const auto row = static_cast<std::size_t>((py - y) % source.h);
        std::memcpy(canvas.pixels + py * canvas.pitch + left, room.tile.data() + row * width, width * sizeof(Uint32));
    }
    return true;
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

// The image turned by angle (cosine and sine from TurnCosSin) and scaled about its centre at
// (x, y), drawn straight into the surface exactly where the turn sends it: every back buffer
// pixel whose centre lies in the turned picture takes the picture's pixel at that centre, mapped
// back by undoing the scale, then the turn, then the mirror. Returns false when SDL must draw it.
bool RotatedDirect(int image, int x, int y, double scale, double cosine, double sine, bool mirror,
                   DrawTint tint) {
    DirectDrawingRoom& room = Core().direct;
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
    const long long right = std::min(whole(std::ceil(x + halfWidth)) + 1, static_cast<long long>(kBackBufferWidth));
    const long long top = std::max(whole(std::floor(y - halfHeight)) - 1, 0LL);
    const long long bottom = std::min(whole(std::ceil(y + halfHeight)) + 1, static_cast<long long>(kBackBufferHeight));
    if (left >= right || top >= bottom) return true;

    // A centre (X, Y) maps back to ex = (X - x) / scale, ey = (Y - y) / scale, then
    // u = flip (ex cos + ey sin) + w / 2 and v = -ex sin + ey cos + h / 2.
    const double flip = mirror ? -1.0 : 1.0;
    const bool columnEarlierOnEdge = flip * cosine / scale < 0.0 || (cosine == 0.0 && flip * sine / scale < 0.0);
    const bool rowEarlierOnEdge = -sine / scale < 0.0 || (sine == 0.0 && cosine / scale < 0.0);
    const auto width = static_cast<std::size_t>(right - left);
    room.turn.resize(std::max(room.turn.size(), 2 * width));
    for (std::size_t i = 0; i < width; ++i) {
        const double ex = (static_cast<double>(left) + static_cast<double>(i) + 0.5 - x) / scale;
        room.turn[2 * i] = ex * cosine;
        room.turn[2 * i + 1] = ex * sine;
    }
    const double centreU = source.w / 2.0, centreV = source.h / 2.0;
    TintTables arithmetic;
    MakeTintTables(tint, arithmetic);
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
            if (!PictureIndex(flip * (room.turn[2 * i] + eySin) + centreU, source.w, columnEarlierOnEdge, &column) ||
                !PictureIndex(eyCos - room.turn[2 * i + 1] + centreV, source.h, rowEarlierOnEdge, &row)) {
                return nullptr;
            }
            return pixels + static_cast<std::size_t>(source.y + row) * static_cast<std::size_t>(pitch) +
                   static_cast<std::size_t>(source.x + column);
        };
        Uint32* out = canvas.pixels + py * canvas.pitch + left;
        const auto put = [&](std::size_t i, Uint32 pixel) {
            if ((pixel >> 24) != 0) out[i] = TintPixel(arithmetic, pixel, out[i]);
        };
        double low = 0.0, high = static_cast<double>(width - 1);
        narrow(stepU, flip * (room.turn[0] + eySin) + centreU, source.w, &low, &high);
        narrow(stepV, eyCos - room.turn[1] + centreV, source.h, &low, &high);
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
