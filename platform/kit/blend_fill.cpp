// Blended boxes and discs held back while they come one after another, then drawn together row by row.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define STONESTOMP_AVX2 1
#endif
#include "platform/kit/internal.h"

// The explosions are dozens of translucent discs drawn one after another, many larger than the
// screen. Blending each over every pixel it covers reads and writes the back buffer once per disc;
// held back until something else draws or reads the pixels, they are drawn together: each row is
// cut where a waiting span starts or ends, and each piece of it is loaded once, blended with the
// fills covering it in the order they were drawn, and stored once. The arithmetic per fill is
// SDL_BlendFillRect's, so every pixel comes out as if each fill were drawn on its own.

namespace {

// x / 255 for 0 <= x <= 255 * 255, as SDL computes it, and the same by one high multiply.
constexpr std::uint32_t SdlDivideBy255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }
constexpr std::uint32_t MulhiDivideBy255(std::uint32_t x) { return ((x * 0x8081U) >> 16) >> 7; }
constexpr bool SameQuotients() {
    for (std::uint32_t x = 0; x <= 255 * 255; ++x) {
        if (SdlDivideBy255(x) != x / 255 || MulhiDivideBy255(x) != x / 255) return false;
    }
    return true;
}
static_assert(SameQuotients(), "both ways of dividing by 255 are exact over every product of two channels");

// A fill as SDL_BlendFillRect blends it: every channel d becomes d(255 - a)/255 + c, with c the
// colour already multiplied by a/255; alpha becomes da(255 - a)/255 + a.
struct BlendFill {
    Uint32 inverse;     // 255 - a
    Uint32 r, g, b, a;  // r, g, b premultiplied
};

// At most this many fills (a bit each in a row's cover) and row spans wait at once; more draw
// what waits first. The busiest battle frame holds about 100 fills and 19,000 spans.
constexpr std::size_t kMostWaitingFills = 256;
constexpr std::size_t kMostWaitingSpans = std::size_t{1} << 15;
constexpr std::size_t kCoverWords = kMostWaitingFills / 64;

struct WaitingSpan {
    Uint16 begin, end, fill;
};
using Cover = std::array<std::uint64_t, kCoverWords>;  // the fills covering a piece of a row

std::vector<BlendFill> waitingFills;
Cover opaqueFills{};  // fills at full opacity: what lies under them does not show
std::array<std::vector<WaitingSpan>, kBackBufferHeight> waitingRows;
std::size_t waitingSpans = 0;
int firstWaitingRow = kBackBufferHeight, lastWaitingRow = -1;

std::vector<std::uint32_t> edgeScratch;  // a row's span edges: column << 16 | fill
std::vector<Uint16> orderScratch;        // the fills of one piece, in drawing order

// One fill over a span with SDL's own arithmetic; SSE2 four pixels at a time.
void BlendSpan(Uint32* row, int count, const BlendFill& fill) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i inverse = _mm_set1_epi16(static_cast<short>(fill.inverse));
    const __m128i add = _mm_setr_epi16(static_cast<short>(fill.b), static_cast<short>(fill.g), static_cast<short>(fill.r),
                                       static_cast<short>(fill.a), static_cast<short>(fill.b), static_cast<short>(fill.g),
                                       static_cast<short>(fill.r), static_cast<short>(fill.a));
    const auto blend = [&](__m128i channels) {
        const __m128i product = _mm_mullo_epi16(channels, inverse);
        const __m128i quotient = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(product, one), _mm_srli_epi16(product, 8)), 8);
        return _mm_add_epi16(quotient, add);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i low = blend(_mm_unpacklo_epi8(pixels, zero));
        const __m128i high = blend(_mm_unpackhi_epi8(pixels, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) {
        const Uint32 d = row[i];
        const Uint32 r = SdlDivideBy255(fill.inverse * (d >> 16 & 0xFF)) + fill.r;
        const Uint32 g = SdlDivideBy255(fill.inverse * (d >> 8 & 0xFF)) + fill.g;
        const Uint32 b = SdlDivideBy255(fill.inverse * (d & 0xFF)) + fill.b;
        const Uint32 a = SdlDivideBy255(fill.inverse * (d >> 24)) + fill.a;
        row[i] = a << 24 | r << 16 | g << 8 | b;
    }
}

#if defined(STONESTOMP_AVX2)
const bool haveAvx2 = [] {
    __builtin_cpu_init();  // this may run before the library's own start-up code
    return __builtin_cpu_supports("avx2") != 0;
}();

// Each waiting fill's multiplier and addend on sixteen 16-bit channels (b, g, r, a four times).
struct alignas(32) FillLanes {
    Uint16 inverse[16];
    Uint16 add[16];
};
std::vector<FillLanes> fillLanes;

// x (255 - a) / 255 + c on sixteen 16-bit channels.
__attribute__((target("avx2"), always_inline)) inline __m256i BlendChannelsAvx2(__m256i channels, __m256i inverse,
                                                                                __m256i divide, __m256i add) {
    const __m256i product = _mm256_mullo_epi16(channels, inverse);
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(product, divide), 7), add);
}

// 8 x chunks pixels blended with the fills in order while they stay in registers; mask picks the
// pixels of a last short chunk (all ones otherwise).
template <int chunks>
__attribute__((target("avx2"), always_inline)) inline void BlendChunksAvx2(Uint32* row, const Uint16* order, int count,
                                                                            __m256i mask) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i divide = _mm256_set1_epi16(static_cast<short>(0x8081));
    __m256i low[chunks], high[chunks];
#pragma GCC unroll 4
    for (int c = 0; c < chunks; ++c) {
        const __m256i pixels = chunks == 1 ? _mm256_maskload_epi32(reinterpret_cast<const int*>(row), mask)
                                           : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 8 * c));
        // Unpacking works within each 128-bit half, and packing puts the halves back in place.
        low[c] = _mm256_unpacklo_epi8(pixels, zero);
        high[c] = _mm256_unpackhi_epi8(pixels, zero);
    }
    for (int k = 0; k < count; ++k) {
        const FillLanes& lanes = fillLanes[order[k]];
        const __m256i inverse = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.inverse));
        const __m256i add = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.add));
#pragma GCC unroll 4
        for (int c = 0; c < chunks; ++c) {
            low[c] = BlendChannelsAvx2(low[c], inverse, divide, add);
            high[c] = BlendChannelsAvx2(high[c], inverse, divide, add);
        }
    }
#pragma GCC unroll 4
    for (int c = 0; c < chunks; ++c) {
        const __m256i pixels = _mm256_packus_epi16(low[c], high[c]);
        if (chunks == 1) {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(row), mask, pixels);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 8 * c), pixels);
        }
    }
}

__attribute__((target("avx2"))) void BlendPieceAvx2(Uint32* row, int width, const Uint16* order, int count) {
    const __m256i all = _mm256_set1_epi32(-1);
    int i = 0;
    for (; i + 32 <= width; i += 32) BlendChunksAvx2<4>(row + i, order, count, all);
    for (; i + 8 <= width; i += 8) BlendChunksAvx2<1>(row + i, order, count, all);
    if (i < width) {
        const __m256i place = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(width - i), place);
        BlendChunksAvx2<1>(row + i, order, count, mask);
    }
}

void PrepareLanes() {
    fillLanes.resize(waitingFills.size());
    for (std::size_t f = 0; f < waitingFills.size(); ++f) {
        const BlendFill& fill = waitingFills[f];
        for (int lane = 0; lane < 16; lane += 4) {
            fillLanes[f].add[lane] = static_cast<Uint16>(fill.b);
            fillLanes[f].add[lane + 1] = static_cast<Uint16>(fill.g);
            fillLanes[f].add[lane + 2] = static_cast<Uint16>(fill.r);
            fillLanes[f].add[lane + 3] = static_cast<Uint16>(fill.a);
        }
        std::fill(std::begin(fillLanes[f].inverse), std::end(fillLanes[f].inverse), static_cast<Uint16>(fill.inverse));
    }
}
#endif

// A piece of a row blended with the fills in order.
void BlendPiece(Uint32* row, int width, const Uint16* order, int count) {
#if defined(STONESTOMP_AVX2)
    if (haveAvx2) {
        BlendPieceAvx2(row, width, order, count);
        return;
    }
#endif
    // A few dozen pixels at a time, so the fills after the first find them in the cache.
    constexpr int kPart = 64;
    for (int i = 0; i < width; i += kPart) {
        const int part = std::min(kPart, width - i);
        for (int k = 0; k < count; ++k) BlendSpan(row + i, part, waitingFills[order[k]]);
    }
}

// The fills of the cover that show: from the last one at full opacity on.
Cover Showing(const Cover& cover) {
    Cover shown = cover;
    for (std::size_t w = kCoverWords; w-- > 0;) {
        const std::uint64_t hiding = cover[w] & opaqueFills[w];
        if (hiding == 0) continue;
        shown[w] &= ~std::uint64_t{0} << (63 - std::countl_zero(hiding));
        for (std::size_t below = 0; below < w; ++below) shown[below] = 0;
        break;
    }
    return shown;
}

// The fills of a cover in drawing order.
void CoverOrder(const Cover& cover, std::vector<Uint16>& order) {
    order.clear();
    for (std::size_t w = 0; w < kCoverWords; ++w) {
        for (std::uint64_t bits = cover[w]; bits != 0; bits &= bits - 1) {
            order.push_back(static_cast<Uint16>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
        }
    }
}

// Cuts the row where spans start or end and blends each covered piece once. Pieces next to each
// other with the same fills showing are blended as one.
void DrawWaitingRow(Uint32* row, const std::vector<WaitingSpan>& spans) {
    // A fill at full opacity across the whole row hides every fill before it.
    Uint16 firstShown = 0;
    for (const WaitingSpan& span : spans) {
        if (span.begin == 0 && span.end == kBackBufferWidth && waitingFills[span.fill].inverse == 0) {
            firstShown = std::max(firstShown, span.fill);
        }
    }
    edgeScratch.clear();
    for (const WaitingSpan& span : spans) {
        if (span.fill < firstShown) continue;
        edgeScratch.push_back(std::uint32_t{span.begin} << 16 | span.fill);
        edgeScratch.push_back(std::uint32_t{span.end} << 16 | span.fill);
    }
    std::sort(edgeScratch.begin(), edgeScratch.end());
    // A fill's spans on a row never overlap, so each edge turns its fill on or off.
    Cover cover{}, pieceShown{};
    int pieceBegin = 0, pieceEnd = 0;
    const auto drawPiece = [&] {
        if (pieceEnd <= pieceBegin) return;
        CoverOrder(pieceShown, orderScratch);
        if (!orderScratch.empty()) {
            BlendPiece(row + pieceBegin, pieceEnd - pieceBegin, orderScratch.data(), static_cast<int>(orderScratch.size()));
        }
    };
    std::size_t e = 0;
    while (e < edgeScratch.size()) {
        const int column = static_cast<int>(edgeScratch[e] >> 16);
        for (; e < edgeScratch.size() && static_cast<int>(edgeScratch[e] >> 16) == column; ++e) {
            const std::uint32_t fill = edgeScratch[e] & 0xFFFF;
            cover[fill / 64] ^= std::uint64_t{1} << (fill % 64);
        }
        if (e == edgeScratch.size()) break;
        const int next = static_cast<int>(edgeScratch[e] >> 16);
        const Cover shown = Showing(cover);
        if (shown == pieceShown) {
            pieceEnd = next;
            continue;
        }
        drawPiece();
        pieceShown = shown;
        pieceBegin = column;
        pieceEnd = next;
    }
    drawPiece();
}

// A new waiting fill; what waits is drawn first when there is no room for it and count spans.
std::size_t AddWaitingFill(const BlendFill& fill, std::size_t spans) {
    if (waitingFills.size() == kMostWaitingFills || waitingSpans + spans > kMostWaitingSpans) FlushBlendedFills();
    const std::size_t index = waitingFills.size();
    waitingFills.push_back(fill);
    if (fill.inverse == 0) opaqueFills[index / 64] |= std::uint64_t{1} << (index % 64);
    return index;
}

// Whether no two of the rectangles overlap: a box's outline or a disc's rows, one per row.
bool Disjoint(const std::vector<SDL_Rect>& rects) {
    const auto overlap = [](const SDL_Rect& p, const SDL_Rect& q) {
        return p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h;
    };
    if (rects.size() <= 8) {
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                if (overlap(rects[i], rects[j])) return false;
            }
        }
        return true;
    }
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].h != 1 || (i > 0 && rects[i].y <= rects[i - 1].y)) return false;
    }
    return true;
}

void ForgetWaitingFills() {
    for (int y = firstWaitingRow; y <= lastWaitingRow; ++y) waitingRows[static_cast<std::size_t>(y)].clear();
    waitingFills.clear();
    opaqueFills = {};
    waitingSpans = 0;
    firstWaitingRow = kBackBufferHeight;
    lastWaitingRow = -1;
}

}  // namespace

// Holds the rectangles (already clipped to the back buffer) back, to be blended with the shape
// colour as SDL_BlendFillRect blends them, after the fills waiting before them.
bool FillDirect(const std::vector<SDL_Rect>& rects, Uint8 red, Uint8 green, Uint8 blue, Uint32 opacity) {
    Uint32* pixels = nullptr;
    int pitch = 0;
    if (!DirectCanvas(&pixels, &pitch)) return false;
    const BlendFill fill{255 - opacity, SdlDivideBy255(red * opacity), SdlDivideBy255(green * opacity),
                         SdlDivideBy255(blue * opacity), opacity};
    // Overlapping rectangles blend twice where they overlap: each then waits as a fill of its own.
    std::size_t spans = 0;
    for (const SDL_Rect& rect : rects) spans += rect.w > 0 && rect.h > 0 ? static_cast<std::size_t>(rect.h) : 0;
    const bool shared = spans <= kMostWaitingSpans && Disjoint(rects);
    std::size_t index = 0;
    bool first = true;
    for (const SDL_Rect& rect : rects) {
        if (rect.w <= 0 || rect.h <= 0) continue;
        if (first || !shared) index = AddWaitingFill(fill, shared ? spans : static_cast<std::size_t>(rect.h));
        first = false;
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            waitingRows[static_cast<std::size_t>(y)].push_back(
                {static_cast<Uint16>(rect.x), static_cast<Uint16>(rect.x + rect.w), static_cast<Uint16>(index)});
        }
        waitingSpans += static_cast<std::size_t>(rect.h);
        firstWaitingRow = std::min(firstWaitingRow, rect.y);
        lastWaitingRow = std::max(lastWaitingRow, rect.y + rect.h - 1);
    }
    return true;
}

void FlushBlendedFills() {
    if (waitingFills.empty()) return;
    Uint32* pixels = nullptr;
    int pitch = 0;
    if (DirectCanvas(&pixels, &pitch)) {
#if defined(STONESTOMP_AVX2)
        if (haveAvx2) PrepareLanes();
#endif
        for (int y = firstWaitingRow; y <= lastWaitingRow; ++y) {
            const auto& spans = waitingRows[static_cast<std::size_t>(y)];
            if (!spans.empty()) DrawWaitingRow(pixels + static_cast<std::ptrdiff_t>(y) * pitch, spans);
        }
    }
    ForgetWaitingFills();
}

void DropBlendedFills() { ForgetWaitingFills(); }
