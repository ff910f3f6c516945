// SDL's blending arithmetic, pixel for pixel, in plain C++ and several pixels at a time.
#include "platform/kit/blend_arithmetic.h"
#include <cstdint>
#include "platform/kit/cpu_features.h"

// Each channel is worked in a 16-bit lane. Every product is at most 255 * 255, and for such x the
// quotient by 255 is exact both as SDL computes it and by one high multiply, the AVX2 form's.

namespace {

// Lays rows of 32-bit ARGB pixels over a target, either copied, tinted or blended with one colour,
// using truncating divisions by 255 throughout. The row functions run the vector loops they have,
// widest first; each loop returns the index where it stopped, the next one goes on from there, and
// a plain loop finishes the rest. Which loop handles a pixel depends on its place in the row and
// on the machine, so all forms must give identical bits, and a change to one has to be made in the
// others.
constexpr std::uint32_t MulhiDivideBy255(std::uint32_t x) { return ((x * 0x8081U) >> 16) >> 7; }
// Tries all 65026 values from 0 to 255 * 255 at compile time, so a changed constant or shift in
// either division stops the build instead of altering pixels.
constexpr bool SameQuotients() {
    for (std::uint32_t x = 0; x <= 255 * 255; ++x) {
        if (DivideBy255(x) != x / 255 || MulhiDivideBy255(x) != x / 255) return false;
    }
    return true;
}
static_assert(SameQuotients(), "both ways of dividing by 255 are exact over every product of two channels");

// One tinted pixel (the source pixel opaque).
Uint32 TintedPixel(Uint32 s, Uint32 d, const DrawTint& tint) {
    const Uint32 a = tint.opacity, inverse = 255 - a;
    // With s = 200, m = 128, a = 128 and d = 100: 200 * 128 / 255 = 100, then 100 * 128 / 255 =
    // 50, plus 100 * 127 / 255 = 49, gives 99. Truncating after each product matters; merging the
    // divisions could change the result by one.
    const auto channel = [&](int shift, Uint32 m) {
        return DivideBy255(DivideBy255((s >> shift & 0xFF) * m) * a) + DivideBy255((d >> shift & 0xFF) * inverse);
    };
    // The two parts of a channel are at most a and 255 - a, so a sum never passes 255 and cannot
    // carry into the channel above it.
    return (a + DivideBy255((d >> 24) * inverse)) << 24 | channel(16, tint.red) << 16 | channel(8, tint.green) << 8 |
           channel(0, tint.blue);
}

#if defined(__SSE2__)
// DivideBy255 on eight lanes. For x up to 65025 the sum peaks at 65025 + 1 + 254 = 65280, which
// still fits 16 bits; a larger x could wrap. The shifts must be the logical ones, as products
// above 32767 have the lane's top bit set.
__m128i Divide255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// The tint on eight 16-bit channels: (s m / 255) a / 255 + d (255 - a) / 255 (the alpha lane has
// m = 255, so its 255 stays 255).
__m128i TintLanes(__m128i s, __m128i d, __m128i m, __m128i a, __m128i inverse) {
    // The alpha lane uses the source's own alpha, where TintedPixel takes the opacity directly, so
    // the two agree only when source alpha is 255 or the pixel is keyed.
    const __m128i shaded = Divide255(_mm_mullo_epi16(s, m));
    return _mm_add_epi16(Divide255(_mm_mullo_epi16(shaded, a)), Divide255(_mm_mullo_epi16(d, inverse)));
}

// The fill on eight 16-bit channels: d (255 - a) / 255 + c.
__m128i FillLanes(__m128i d, __m128i inverse, __m128i add) {
    return _mm_add_epi16(Divide255(_mm_mullo_epi16(d, inverse)), add);
}

// Keyed pixels (alpha 0) of s keep d; the others take laid.
__m128i KeepKeyed(__m128i s, __m128i d, __m128i laid) {
    // The comparison works on whole 32-bit pixels, giving all ones for a keyed pixel and zero
    // otherwise, so the mask below picks all four channels together.
    const __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(s, _mm_set1_epi32(static_cast<int>(0xFF000000U))), _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, laid));
}

// Four pixels at a time from i; each returns where it stopped.
int CopyPlainRowSse2(Uint32* out, const Uint32* in, int i, int count) {
    // Stops with 0 to 3 pixels left over, so nothing is read or written past count: from i = 0
    // with count = 10 it does pixels 0 to 7 and returns 8.
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), KeepKeyed(s, d, s));
    }
    return i;
}

int TintRowSse2(Uint32* out, const Uint32* in, int i, int count, const DrawTint& tint) {
    const __m128i zero = _mm_setzero_si128();
    const auto r = static_cast<short>(tint.red), g = static_cast<short>(tint.green), b = static_cast<short>(tint.blue);
    // Lanes are listed lowest first, and an ARGB pixel lies in memory as blue, green, red, alpha,
    // hence this order.
    const __m128i m = _mm_setr_epi16(b, g, r, 255, b, g, r, 255);
    const __m128i a = _mm_set1_epi16(static_cast<short>(tint.opacity));
    const __m128i inverse = _mm_set1_epi16(static_cast<short>(255 - tint.opacity));
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i low = TintLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), m, a, inverse);
        const __m128i high = TintLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), m, a, inverse);
        // Packing saturates, but the sums are already within 255, so it only narrows the lanes
        // back to bytes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), KeepKeyed(s, d, _mm_packus_epi16(low, high)));
    }
    return i;
}

int BlendFillRowSse2(Uint32* row, int i, int count, const BlendFill& fill) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i inverse = _mm_set1_epi16(static_cast<short>(fill.inverse));
    const auto b = static_cast<short>(fill.b), g = static_cast<short>(fill.g), r = static_cast<short>(fill.r),
               a = static_cast<short>(fill.a);
    const __m128i add = _mm_setr_epi16(b, g, r, a, b, g, r, a);
    // A fill has no keyed pixels: every pixel in the span is blended, in place.
    for (; i + 4 <= count; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i low = FillLanes(_mm_unpacklo_epi8(pixels, zero), inverse, add);
        const __m128i high = FillLanes(_mm_unpackhi_epi8(pixels, zero), inverse, add);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(low, high));
    }
    return i;
}
#endif

#if defined(STONESTOMP_AVX2)
__attribute__((target("avx2"), always_inline)) inline __m256i Divide255Avx2(__m256i x) {
    // For x = 255 the high half of 255 * 0x8081 is 128, and 128 >> 7 = 1; for x = 254 it is 127,
    // which gives 0. The multiply must be the unsigned one, since 0x8081 is negative as a signed
    // short.
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

__attribute__((target("avx2"), always_inline)) inline __m256i TintLanesAvx2(__m256i s, __m256i d, __m256i m, __m256i a,
                                                                            __m256i inverse) {
    const __m256i shaded = Divide255Avx2(_mm256_mullo_epi16(s, m));
    return _mm256_add_epi16(Divide255Avx2(_mm256_mullo_epi16(shaded, a)), Divide255Avx2(_mm256_mullo_epi16(d, inverse)));
}

__attribute__((target("avx2"), always_inline)) inline __m256i FillLanesAvx2(__m256i d, __m256i inverse, __m256i add) {
    return _mm256_add_epi16(Divide255Avx2(_mm256_mullo_epi16(d, inverse)), add);
}

// Eight pixels at a time, on processors that have AVX2; each returns where it stopped. Unpacking
// works within each 128-bit half, and packing puts the halves back in place.
__attribute__((target("avx2"))) int TintRowAvx2(Uint32* out, const Uint32* in, int count, const DrawTint& tint) {
    const __m256i zero = _mm256_setzero_si256();
    const auto r = static_cast<short>(tint.red), g = static_cast<short>(tint.green), b = static_cast<short>(tint.blue);
    const __m256i m = _mm256_setr_epi16(b, g, r, 255, b, g, r, 255, b, g, r, 255, b, g, r, 255);
    const __m256i a = _mm256_set1_epi16(static_cast<short>(tint.opacity));
    const __m256i inverse = _mm256_set1_epi16(static_cast<short>(255 - tint.opacity));
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000U));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
        // Low takes pixels 0, 1, 4 and 5 and high takes 2, 3, 6 and 7; packing the two within each
        // half restores the order 0 to 7.
        const __m256i low = TintLanesAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), m, a, inverse);
        const __m256i high = TintLanesAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), m, a, inverse);
        const __m256i tinted = _mm256_packus_epi16(low, high);
        const __m256i keyed = _mm256_cmpeq_epi32(_mm256_and_si256(s, alphaMask), zero);
        // Takes d wherever the keyed mask is set, the job KeepKeyed does in the SSE2 form.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(tinted, d, keyed));
    }
    return i;
}

__attribute__((target("avx2"))) int BlendFillRowAvx2(Uint32* row, int count, const BlendFill& fill) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i inverse = _mm256_set1_epi16(static_cast<short>(fill.inverse));
    const auto b = static_cast<short>(fill.b), g = static_cast<short>(fill.g), r = static_cast<short>(fill.r),
               a = static_cast<short>(fill.a);
    const __m256i add = _mm256_setr_epi16(b, g, r, a, b, g, r, a, b, g, r, a, b, g, r, a);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        const __m256i low = FillLanesAvx2(_mm256_unpacklo_epi8(pixels, zero), inverse, add);
        const __m256i high = FillLanesAvx2(_mm256_unpackhi_epi8(pixels, zero), inverse, add);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), _mm256_packus_epi16(low, high));
    }
    return i;
}
#endif

}  // namespace

void CopyPlainRow(Uint32* out, const Uint32* in, int count) {
    int i = 0;
#if defined(__SSE2__)
    i = CopyPlainRowSse2(out, in, i, count);
#endif
    for (; i < count; ++i) {
        const Uint32 s = in[i];
        // Keyed pixels are skipped rather than written back, with the same outcome as the vector
        // loop.
        if ((s >> 24) != 0) out[i] = s;
    }
}

void TintRow(Uint32* out, const Uint32* in, int count, DrawTint tint) {
    int i = 0;
#if defined(STONESTOMP_AVX2)
    // Has to come first, as the AVX2 loop starts at pixel 0 and takes no index. With count = 15 it
    // does 0 to 7, SSE2 does 8 to 11 and the plain loop 12 to 14.
    if (haveAvx2) i = TintRowAvx2(out, in, count, tint);
#endif
#if defined(__SSE2__)
    i = TintRowSse2(out, in, i, count, tint);
#endif
    for (; i < count; ++i) {
        if ((in[i] >> 24) != 0) out[i] = TintedPixel(in[i], out[i], tint);
    }
}

void MakeTintTables(DrawTint tint, TintTables& t) {
    const Uint32 a = tint.opacity;
    t.opacity = a;
    t.plain = tint.red == 255 && tint.green == 255 && tint.blue == 255 && a == 255;
    // The tables stay unfilled here, which is why TintPixel tests plain before it reads them.
    if (t.plain) return;
    for (Uint32 v = 0; v < 256; ++v) {
        // Same order of divisions as TintedPixel: v = 200 with brightness and opacity 128 stores
        // 50, and under[100] holds 49, so TintPixel also arrives at 99.
        t.red[v] = static_cast<Uint8>(DivideBy255(DivideBy255(v * tint.red) * a));
        t.green[v] = static_cast<Uint8>(DivideBy255(DivideBy255(v * tint.green) * a));
        t.blue[v] = static_cast<Uint8>(DivideBy255(DivideBy255(v * tint.blue) * a));
        t.under[v] = static_cast<Uint8>(DivideBy255(v * (255 - a)));
    }
}

BlendFill MakeBlendFill(Uint8 red, Uint8 green, Uint8 blue, Uint32 opacity) {
    // Opacity must be within 0..255, or the unsigned subtraction wraps. Opacity 255 gives inverse
    // 0, which DrawWaitingRow relies on to recognise a fill that hides what lies under it.
    return {255 - opacity, DivideBy255(red * opacity), DivideBy255(green * opacity), DivideBy255(blue * opacity), opacity};
}

void BlendFillRow(Uint32* row, int count, const BlendFill& fill) {
    int i = 0;
#if defined(STONESTOMP_AVX2)
    if (haveAvx2) i = BlendFillRowAvx2(row, count, fill);
#endif
#if defined(__SSE2__)
    i = BlendFillRowSse2(row, i, count, fill);
#endif
    // Red 200 at opacity 128 arrives as fill.r = 100 with inverse 127, so a red of 100 in the row
    // becomes 49 + 100 = 149.
    for (; i < count; ++i) {
        const Uint32 d = row[i];
        const Uint32 r = DivideBy255(fill.inverse * (d >> 16 & 0xFF)) + fill.r;
        const Uint32 g = DivideBy255(fill.inverse * (d >> 8 & 0xFF)) + fill.g;
        const Uint32 b = DivideBy255(fill.inverse * (d & 0xFF)) + fill.b;
        const Uint32 a = DivideBy255(fill.inverse * (d >> 24)) + fill.a;
        row[i] = a << 24 | r << 16 | g << 8 | b;
    }
}
