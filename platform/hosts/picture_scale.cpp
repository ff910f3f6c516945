// Whole-pixel enlarging: one output row per picture row is widened, the rest of its rows copied.
#include "platform/hosts/picture_scale.h"
#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// Each picture pixel repeated `scale` times, for output columns first..last-1 of the picture's
// span (0 is the picture's left edge).
void WidenRow(const std::uint32_t* row, int scale, int first, int last, std::uint32_t* out) {
    if (scale == 1) {
        std::memcpy(out, row + first, static_cast<std::size_t>(last - first) * 4);
        return;
    }
    int x = first;
    // A partial pixel at the left edge of a clipped span.
    for (; x < last && x % scale != 0; ++x) *out++ = row[x / scale];
    const int wholeEnd = last - last % scale;
    const std::uint32_t* source = row + x / scale;
#ifdef __SSE2__
    // Four picture pixels at a time: 2x and 3x are the common window scales.
    if (scale == 2) {
        for (; x + 8 <= wholeEnd; x += 8, out += 8, source += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(four, four));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi32(four, four));
        }
    } else if (scale == 3) {
        for (; x + 12 <= wholeEnd; x += 12, out += 12, source += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 0, 0, 0)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_shuffle_epi32(four, _MM_SHUFFLE(2, 2, 1, 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_shuffle_epi32(four, _MM_SHUFFLE(3, 3, 3, 2)));
        }
    }
#endif
    if (scale == 2) {
        for (; x < wholeEnd; x += 2, out += 2) out[0] = out[1] = *source++;
    } else if (scale == 3) {
        for (; x < wholeEnd; x += 3, out += 3) out[0] = out[1] = out[2] = *source++;
    } else {
        for (; x < wholeEnd; x += scale, out += scale) std::fill(out, out + scale, *source++);
    }
    for (; x < last; ++x) *out++ = row[x / scale];
}

void Black(std::uint32_t* out, int count) {
    if (count > 0) std::memset(out, 0, static_cast<std::size_t>(count) * 4);
}
}  // namespace

void ScalePicture(const std::uint32_t* picture, int width, int height, int pitch, std::uint32_t* out,
                  int outWidth, int outHeight, int outPitch, const PictureFit& fit, bool border) {
    if (picture == nullptr || out == nullptr || width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0 ||
        fit.scale < 1) {
        return;
    }
    const long long scale = fit.scale;
    // The picture's span in output columns and rows, clipped to the output.
    const long long spanLeft = fit.left, spanTop = fit.top;
    const int left = static_cast<int>(std::clamp<long long>(spanLeft, 0, outWidth));
    const int right = static_cast<int>(std::clamp<long long>(spanLeft + width * scale, 0, outWidth));
    const int top = static_cast<int>(std::clamp<long long>(spanTop, 0, outHeight));
    const int bottom = static_cast<int>(std::clamp<long long>(spanTop + height * scale, 0, outHeight));
    auto row = [&](int y) { return out + static_cast<std::ptrdiff_t>(y) * outPitch; };
    if (border) {
        for (int y = 0; y < top; ++y) Black(row(y), outWidth);
        for (int y = bottom; y < outHeight; ++y) Black(row(y), outWidth);
    }
    const int first = static_cast<int>(left - spanLeft), last = static_cast<int>(right - spanLeft);
    for (int y = top; y < bottom;) {
        const long long pictureRow = (y - spanTop) / scale;
        const int rowsLeft = static_cast<int>(std::min<long long>(spanTop + (pictureRow + 1) * scale, bottom) - y);
        std::uint32_t* widened = row(y);
        if (border) {
            Black(widened, left);
            Black(widened + right, outWidth - right);
        }
        if (last > first) WidenRow(picture + pictureRow * pitch, fit.scale, first, last, widened + left);
        for (int k = 1; k < rowsLeft; ++k) {
            std::uint32_t* copy = row(y + k);
            if (border) {
                Black(copy, left);
                Black(copy + right, outWidth - right);
            }
            if (last > first) std::memcpy(copy + left, widened + left, static_cast<std::size_t>(last - first) * 4);
        }
        y += rowsLeft;
    }
}
