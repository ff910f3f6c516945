// A row of a picture copied with a colour change or an opacity, several pixels at a time.
#include <cstdint>
#include "platform/kit/cpu_features.h"
#include "platform/kit/internal.h"

// Each channel is worked in a 16-bit lane: c m / 255 (the alpha lane has m = 255, so its 255
// stays 255), that times a / 255, plus d (255 - a) / 255. Every product is at most 255 * 255,
// and for such x, x / 255 is exactly (x + 1 + (x >> 8)) >> 8; the sum is at most 255.

namespace {

Uint32 DivideBy255(Uint32 value) { return value / 255; }

// One pixel as SDL's modulating blend gives it (the source pixel opaque).
Uint32 TintedPixel(Uint32 s, Uint32 d, const DrawTint& tint) {
    const Uint32 a = tint.opacity, inverse = 255 - a;
    const auto channel = [&](int shift, Uint32 m) {
        return DivideBy255(DivideBy255((s >> shift & 0xFF) * m) * a) + DivideBy255((d >> shift & 0xFF) * inverse);
    };
    return (a + DivideBy255((d >> 24) * inverse)) << 24 | channel(16, tint.red) << 16 | channel(8, tint.green) << 8 |
           channel(0, tint.blue);
}

#if defined(__SSE2__)
__m128i Divide255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

__m128i TintLanes(__m128i s, __m128i d, __m128i m, __m128i a, __m128i inverse) {
    const __m128i shaded = Divide255(_mm_mullo_epi16(s, m));
    return _mm_add_epi16(Divide255(_mm_mullo_epi16(shaded, a)), Divide255(_mm_mullo_epi16(d, inverse)));
}

// Four pixels at a time from i; returns where it stopped.
int TintRowSse2(Uint32* out, const Uint32* in, int i, int count, const DrawTint& tint) {
    const __m128i zero = _mm_setzero_si128();
    const auto r = static_cast<short>(tint.red), g = static_cast<short>(tint.green), b = static_cast<short>(tint.blue);
    const __m128i m = _mm_setr_epi16(b, g, r, 255, b, g, r, 255);
    const __m128i a = _mm_set1_epi16(static_cast<short>(tint.opacity));
    const __m128i inverse = _mm_set1_epi16(static_cast<short>(255 - tint.opacity));
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000U));
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i low = TintLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), m, a, inverse);
        const __m128i high = TintLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), m, a, inverse);
        const __m128i tinted = _mm_packus_epi16(low, high);
        // Keyed pixels leave the target as it is.
        const __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, tinted)));
    }
    return i;
}
#endif

#if defined(STONESTOMP_AVX2)
__attribute__((target("avx2"), always_inline)) inline __m256i Divide255Avx2(__m256i x) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

__attribute__((target("avx2"), always_inline)) inline __m256i TintLanesAvx2(__m256i s, __m256i d, __m256i m, __m256i a,
                                                                            __m256i inverse) {
    const __m256i shaded = Divide255Avx2(_mm256_mullo_epi16(s, m));
    return _mm256_add_epi16(Divide255Avx2(_mm256_mullo_epi16(shaded, a)), Divide255Avx2(_mm256_mullo_epi16(d, inverse)));
}

// Eight pixels at a time, on processors that have AVX2; returns where it stopped.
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
        // Unpacking works within each 128-bit half, and packing puts the halves back in place.
        const __m256i low = TintLanesAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), m, a, inverse);
        const __m256i high = TintLanesAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), m, a, inverse);
        const __m256i tinted = _mm256_packus_epi16(low, high);
        const __m256i keyed = _mm256_cmpeq_epi32(_mm256_and_si256(s, alphaMask), zero);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(tinted, d, keyed));
    }
    return i;
}
#endif

}  // namespace

void TintRow(Uint32* out, const Uint32* in, int count, DrawTint tint) {
    int i = 0;
#if defined(STONESTOMP_AVX2)
    if (haveAvx2) i = TintRowAvx2(out, in, count, tint);
#endif
#if defined(__SSE2__)
    i = TintRowSse2(out, in, i, count, tint);
#endif
    for (; i < count; ++i) {
        if ((in[i] >> 24) != 0) out[i] = TintedPixel(in[i], out[i], tint);
    }
}
