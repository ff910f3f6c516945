// Whole-pixel enlarging: one output row per picture row is widened, the rest of its rows copied.
#include "platform/hosts/picture_scale.h"
#include <algorithm>
#include <cstring>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// Each picture pixel repeated `scale` times, for output columns first..last-1 of the picture's
// span (0 is the picture's left edge).
void WidenRow(const std::uint32_t* row, int scale, int first, int last, std::uint32_t* out) {
    // At 1x output columns and picture pixels are the same, so the span is one straight copy.
    if (scale == 1) {
        std::memcpy(out, row + first, static_cast<std::size_t>(last - first) * 4);
        return;
    }
    int x = first;
    // A partial pixel at the left edge of a clipped span.
    for (; x < last && x % scale != 0; ++x) *out++ = row[x / scale];
    // The end of the last picture pixel shown in full. With scale 3 and columns 4 to 10, the loop
    // above writes 4 and 5, the whole pixel covers 6 to 8, and the last loop writes 9 and 10.
    const int wholeEnd = last - last % scale;
    const std::uint32_t* source = row + x / scale;
#ifdef __SSE2__
    // Four picture pixels at a time: 2x and 3x are the common window scales.
    if (scale == 2) {
        // The bound keeps the four-pixel load and the eight-pixel store inside the span; what
        // remains is left to the plain loops below.
        for (; x + 8 <= wholeEnd; x += 8, out += 8, source += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(four, four));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi32(four, four));
        }
    } else if (scale == 3) {
        for (; x + 12 <= wholeEnd; x += 12, out += 12, source += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
            // Four pixels a b c d become twelve in three stores: a a a b, then b b c c, then c d d
            // d.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 0, 0, 0)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_shuffle_epi32(four, _MM_SHUFFLE(2, 2, 1, 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_shuffle_epi32(four, _MM_SHUFFLE(3, 3, 3, 2)));
        }
    }
#endif
    // Finishes what the four-at-a-time loops left, or does the whole job without SSE2; x, out and
    // source carry on from where they stopped.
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

// The first of n pixels where two rows differ; n when they are the same.
int FirstDifference(const std::uint32_t* a, const std::uint32_t* b, int n) {
    int i = 0;
#ifdef __SSE2__
    for (; i + 4 <= n; i += 4) {
        const __m128i same = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
        // The mask has one bit per byte, so 0xFFFF means all four pixels match. On a mismatch the
        // loop below finds the exact pixel within the group.
        if (_mm_movemask_epi8(same) != 0xFFFF) break;
    }
#endif
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// One past the last of n pixels where two rows differ; 0 when they are the same.
int EndOfDifference(const std::uint32_t* a, const std::uint32_t* b, int n) {
    int i = n;
#ifdef __SSE2__
    // Groups are taken from the right end: with n = 10 they are 6 to 9 and 2 to 5, and the loop
    // below handles 1 and 0.
    for (; i >= 4; i -= 4) {
        const __m128i same = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i - 4)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i - 4)));
        if (_mm_movemask_epi8(same) != 0xFFFF) break;
    }
#endif
    while (i > 0 && a[i - 1] == b[i - 1]) --i;
    return i;
}

// The picture's span in the output, clipped to it: output columns left..right-1 and rows
// top..bottom-1; first..last-1 are the same columns counted from the picture's left edge.
struct Span {
    int left, right, top, bottom, first, last;
};

// The sums are made in 64 bits and clamped before narrowing, so a large scale cannot overflow. A
// 640 pixel picture at 1x with left -20 in a 600 pixel output gives left 0, right 600, first 20,
// last 620. A picture wholly outside gives an empty span.
Span ClippedSpan(int width, int height, int outWidth, int outHeight, const PictureFit& fit) {
    const long long scale = fit.scale;
    const long long spanLeft = fit.left, spanTop = fit.top;
    Span span{};
    span.left = static_cast<int>(std::clamp<long long>(spanLeft, 0, outWidth));
    span.right = static_cast<int>(std::clamp<long long>(spanLeft + width * scale, 0, outWidth));
    span.top = static_cast<int>(std::clamp<long long>(spanTop, 0, outHeight));
    span.bottom = static_cast<int>(std::clamp<long long>(spanTop + height * scale, 0, outHeight));
    span.first = static_cast<int>(span.left - spanLeft);
    span.last = static_cast<int>(span.right - spanLeft);
    return span;
}

// The picture row shown on output row y, and how many output rows from y show it.
long long PictureRow(int y, const Span& span, const PictureFit& fit, int* rows) {
    // Needs y within the span, so the division never sees a negative number. With scale 3 and top
    // -4, row 0 shows picture row 1 for two rows, since that row ends at -4 + 2 * 3 = 2.
    const long long pictureRow = (y - static_cast<long long>(fit.top)) / fit.scale;
    *rows = static_cast<int>(std::min<long long>(fit.top + (pictureRow + 1) * fit.scale, span.bottom) - y);
    return pictureRow;
}

// A scale below 1 is refused because the row and column sums divide by it.
bool Usable(const std::uint32_t* picture, int width, int height, const std::uint32_t* out, int outWidth,
            int outHeight, const PictureFit& fit) {
    return picture != nullptr && out != nullptr && width > 0 && height > 0 && outWidth > 0 && outHeight > 0 &&
           fit.scale >= 1;
}
}  // namespace

void ScalePicture(const std::uint32_t* picture, int width, int height, int pitch, std::uint32_t* out,
                  int outWidth, int outHeight, int outPitch, const PictureFit& fit, bool border) {
    if (!Usable(picture, width, height, out, outWidth, outHeight, fit)) return;
    const Span span = ClippedSpan(width, height, outWidth, outHeight, fit);
    auto row = [&](int y) { return out + static_cast<std::ptrdiff_t>(y) * outPitch; };
    // Only the full rows above and below; the sides are blackened row by row further down.
    if (border) {
        for (int y = 0; y < span.top; ++y) Black(row(y), outWidth);
        for (int y = span.bottom; y < outHeight; ++y) Black(row(y), outWidth);
    }
    const std::size_t bytes = static_cast<std::size_t>(span.last - span.first) * 4;
    for (int y = span.top; y < span.bottom;) {
        int rows = 0;
        const long long pictureRow = PictureRow(y, span, fit, &rows);
        for (int k = 0; k < rows; ++k) {
            std::uint32_t* target = row(y + k);
            if (border) {
                Black(target, span.left);
                Black(target + span.right, outWidth - span.right);
            }
            // Tested after the sides are blackened, so a picture pushed off to the left or right
            // still leaves the whole row black.
            if (span.last <= span.first) continue;
            if (k == 0) {
                WidenRow(picture + pictureRow * pitch, fit.scale, span.first, span.last, target + span.left);
            } else {
                // Copies the row just widened at k = 0, which is cheaper than widening it again.
                std::memcpy(target + span.left, row(y) + span.left, bytes);
            }
        }
        y += rows;
    }
}

int ScaleChangedPicture(const std::uint32_t* picture, int width, int height, int pitch, std::uint32_t* out,
                        int outWidth, int outHeight, int outPitch, const PictureFit& fit, const RowSpan* toCheck,
                        ChangedBand* bands) {
    if (!Usable(picture, width, height, out, outWidth, outHeight, fit)) return 0;
    const Span span = ClippedSpan(width, height, outWidth, outHeight, fit);
    const int count = span.last - span.first;
    if (count <= 0) return 0;
    // A picture row enlarged, to be held against the output's; at 1x the picture's row itself.
    static std::vector<std::uint32_t> widened;
    // The buffer only grows and is kept between calls, so a steady window size allocates once. All
    // calls share it, so two must not run at the same time.
    if (fit.scale > 1 && widened.size() < static_cast<std::size_t>(count)) widened.resize(static_cast<std::size_t>(count));
    // Unlike in ScalePicture, this row starts at span.left, so columns in the rest of the function
    // count from there.
    auto row = [&](int y) { return out + static_cast<std::ptrdiff_t>(y) * outPitch + span.left; };
    int bandCount = 0;
    for (int y = span.top; y < span.bottom;) {
        int rows = 0;
        const long long pictureRow = PictureRow(y, span, fit, &rows);
        // The output columns to look at, counted from span.first.
        int checkFrom = 0, checkTo = count;
        if (toCheck != nullptr) {
            const RowSpan check = toCheck[pictureRow];
            // Turns picture pixels into clipped output columns. With scale 2 and span.first 3,
            // pixels 1 to 3 cover columns 2 to 7, which become 0 to 4 here.
            checkFrom = static_cast<int>(std::max<long long>(static_cast<long long>(check.begin) * fit.scale, span.first)) - span.first;
            checkTo = static_cast<int>(std::min<long long>(static_cast<long long>(check.end) * fit.scale, span.last)) - span.first;
        }
        // An empty span, or one clipped away entirely, skips all output rows of this picture row.
        if (checkTo <= checkFrom) {
            y += rows;
            continue;
        }
        const std::uint32_t* source = picture + pictureRow * pitch + span.first;
        if (fit.scale > 1) {
            // Only the columns to check are widened, each at its own place in the buffer; the rest
            // holds leftovers from earlier rows and must not be read.
            WidenRow(picture + pictureRow * pitch, fit.scale, span.first + checkFrom, span.first + checkTo,
                     widened.data() + checkFrom);
            source = widened.data();
        }
        // Only the first output row is compared. The others are taken to equal it, which holds as
        // long as the output still has the last enlarging.
        const int from = checkFrom + FirstDifference(source + checkFrom, row(y) + checkFrom, checkTo - checkFrom);
        if (from < checkTo) {
            const int to = checkFrom + EndOfDifference(source + checkFrom, row(y) + checkFrom, checkTo - checkFrom);
            for (int k = 0; k < rows; ++k) {
                // One run from the first to the last difference goes to every output row; equal
                // pixels between the two are rewritten with the same value.
                std::memcpy(row(y + k) + from, source + from, static_cast<std::size_t>(to - from) * 4);
            }
            const int x = span.left + from, w = to - from;
            ChangedBand* last = bandCount > 0 ? &bands[bandCount - 1] : nullptr;
            // Joins only when the last band ends exactly at this row; an unchanged row between
            // starts a new band. The joined band spans both widths: columns 10 to 14 and 12 to 19
            // give x 10, w 10.
            if (last != nullptr && last->y + last->h == y) {
                const int right = std::max(last->x + last->w, x + w);
                last->x = std::min(last->x, x);
                last->w = right - last->x;
                last->h += rows;
            } else {
                // Reached at most once per picture row, which is why that much room in bands is
                // enough.
                bands[bandCount++] = ChangedBand{x, y, w, rows};
            }
        }
        y += rows;
    }
    return bandCount;
}

