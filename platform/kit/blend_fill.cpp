// Blended boxes and discs held back while they come one after another, then drawn together row by row.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include "platform/kit/cpu_features.h"
#include "platform/kit/internal.h"

// The explosions are dozens of translucent discs drawn one after another, many larger than the
// screen. Blending each over every pixel it covers passes over the whole back buffer once per
// disc; held back until something else draws or reads the pixels, they are drawn together a row
// at a time, each row blended with its spans in the order they were drawn while it stays in the
// cache, from the last one at full opacity across the row on (nothing under that one shows).
// The arithmetic per fill is SDL_BlendFillRect's, so every pixel comes out as if each fill were
// drawn on its own.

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

// At most this many fills wait, and this many spans on any one row; more draw what waits first.
// The busiest battle frame holds about 100 fills, at most 48 spans on a row.
constexpr std::size_t kMostWaitingFills = 1024;
constexpr int kRowDepth = 128;
static_assert(kMostWaitingFills <= 65536, "a span names its fill in 16 bits");

// Part [begin, end) of a row, to blend with a waiting fill.
struct WaitingSpan {
    Uint16 begin, end, fill;
};

// Room for every span that may wait, made once at the first start (and only written as deep as
// rows are drawn, so little of it is ever in memory): a row's spans in drawing order, span k of
// row y at k * kBackBufferHeight + y.
std::unique_ptr<WaitingSpan[]> waitingSpans;
std::array<int, kBackBufferHeight> rowDepth{};  // how many spans wait on each row
std::vector<BlendFill> waitingFills;

const WaitingSpan& SpanAt(int y, int k) {
    return waitingSpans[static_cast<std::size_t>(k) * kBackBufferHeight + static_cast<std::size_t>(y)];
}


#if defined(STONESTOMP_AVX2)
// x (255 - a) / 255 + c on sixteen 16-bit channels.
__attribute__((target("avx2"), always_inline)) inline __m256i BlendChannelsAvx2(__m256i channels, __m256i inverse,
                                                                                __m256i add) {
    const __m256i product = _mm256_mullo_epi16(channels, inverse);
    const __m256i divide = _mm256_set1_epi16(static_cast<short>(0x8081));
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(product, divide), 7), add);
}

// The blend eight pixels at a time, on processors that have AVX2; gives the pixels done.
__attribute__((target("avx2"))) int BlendSpanAvx2(Uint32* row, int count, const BlendFill& fill) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i inverse = _mm256_set1_epi16(static_cast<short>(fill.inverse));
    const auto b = static_cast<short>(fill.b), g = static_cast<short>(fill.g), r = static_cast<short>(fill.r),
               a = static_cast<short>(fill.a);
    const __m256i add = _mm256_setr_epi16(b, g, r, a, b, g, r, a, b, g, r, a, b, g, r, a);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        // Unpacking works within each 128-bit half, and packing puts the halves back in place.
        const __m256i low = BlendChannelsAvx2(_mm256_unpacklo_epi8(pixels, zero), inverse, add);
        const __m256i high = BlendChannelsAvx2(_mm256_unpackhi_epi8(pixels, zero), inverse, add);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), _mm256_packus_epi16(low, high));
    }
    return i;
}
#endif

// One fill over a span with SDL's own arithmetic.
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

// A row's waiting spans blended in order while the row stays in the cache, from the last one at
// full opacity across the whole row on (nothing under it shows).
void DrawWaitingRow(Uint32* row, int y) {
    int first = 0;
    for (int k = rowDepth[static_cast<std::size_t>(y)]; k-- > 0;) {
        const WaitingSpan& span = SpanAt(y, k);
        if (span.begin == 0 && span.end == kBackBufferWidth && waitingFills[span.fill].inverse == 0) {
            first = k;
            break;
        }
    }
    for (int k = first; k < rowDepth[static_cast<std::size_t>(y)]; ++k) {
        const WaitingSpan& span = SpanAt(y, k);
        BlendSpan(row + span.begin, span.end - span.begin, waitingFills[span.fill]);
    }
}

void ForgetWaitingFills() {
    rowDepth.fill(0);
    waitingFills.clear();
}

}  // namespace

// Holds the rectangles (already clipped to the back buffer) back, to be blended with the shape
// colour as SDL_BlendFillRect blends them, after the fills waiting before them.
bool FillDirect(const std::vector<SDL_Rect>& rects, Uint8 red, Uint8 green, Uint8 blue, Uint32 opacity) {
    Uint32* pixels = nullptr;
    int pitch = 0;
    if (waitingSpans == nullptr || !DirectCanvas(&pixels, &pitch)) return false;
    const BlendFill fill{255 - opacity, SdlDivideBy255(red * opacity), SdlDivideBy255(green * opacity),
                         SdlDivideBy255(blue * opacity), opacity};
    if (waitingFills.size() == kMostWaitingFills) FlushBlendedFills();
    auto index = static_cast<Uint16>(waitingFills.size());
    waitingFills.push_back(fill);
    for (const SDL_Rect& rect : rects) {
        if (rect.w <= 0 || rect.h <= 0) continue;
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            int& depth = rowDepth[static_cast<std::size_t>(y)];
            if (depth == kRowDepth) {
                // A full row: what waits is drawn, this fill's spans so far with it, and the
                // rest of them wait as a new fill.
                FlushBlendedFills();
                index = static_cast<Uint16>(waitingFills.size());
                waitingFills.push_back(fill);
            }
            waitingSpans[static_cast<std::size_t>(depth++) * kBackBufferHeight + static_cast<std::size_t>(y)] = {
                static_cast<Uint16>(rect.x), static_cast<Uint16>(rect.x + rect.w), index};
        }
    }
    return true;
}

void FlushBlendedFills() {
    if (waitingFills.empty()) return;
    Uint32* pixels = nullptr;
    int pitch = 0;
    if (DirectCanvas(&pixels, &pitch)) {
        for (int y = 0; y < kBackBufferHeight; ++y) {
            if (rowDepth[static_cast<std::size_t>(y)] > 0) DrawWaitingRow(pixels + static_cast<std::ptrdiff_t>(y) * pitch, y);
        }
    }
    ForgetWaitingFills();
}

void DropBlendedFills() {
    ForgetWaitingFills();
    if (waitingSpans != nullptr) return;
    // Not value-initialised, so that its pages stay untouched until spans are written there.
    waitingSpans.reset(new WaitingSpan[static_cast<std::size_t>(kRowDepth) * kBackBufferHeight]);
    waitingFills.reserve(kMostWaitingFills);
}
