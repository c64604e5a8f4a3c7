#include "Raster/RowKernels.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DOZIV_RASTER_AVX2 1
#endif

namespace doziv::RowKernels {
namespace {

inline uint32_t scale(uint32_t mask, uint8_t opacity) {
    return div255(mask * opacity);
}

void blendOverScalar(uint8_t* dst, const uint8_t* src, const uint8_t* mask, uint8_t opacity, int width) {
    for (int x = 0; x < width; ++x) {
        const uint32_t k = mask ? scale(mask[x], opacity) : opacity;
        const uint8_t* s = src + 4 * x;
        uint8_t* d = dst + 4 * x;
        const uint32_t sa = div255(s[3] * k);
        const uint32_t inverse = 255 - sa;
        for (int c = 0; c < 4; ++c) {
            const uint32_t sc = c == 3 ? sa : div255(s[c] * k);
            d[c] = static_cast<uint8_t>(std::min<uint32_t>(255, sc + div255(d[c] * inverse)));
        }
    }
}

void fillOverScalar(uint8_t* dst, uint32_t bgra, const uint8_t* mask, uint8_t opacity, int width) {
    uint8_t s[4];
    std::memcpy(s, &bgra, 4);
    for (int x = 0; x < width; ++x) {
        const uint32_t k = mask ? scale(mask[x], opacity) : opacity;
        uint8_t* d = dst + 4 * x;
        const uint32_t sa = div255(s[3] * k);
        const uint32_t inverse = 255 - sa;
        for (int c = 0; c < 4; ++c) {
            const uint32_t sc = c == 3 ? sa : div255(s[c] * k);
            d[c] = static_cast<uint8_t>(std::min<uint32_t>(255, sc + div255(d[c] * inverse)));
        }
    }
}

void copyScaledScalar(uint8_t* dst, const uint8_t* src, const uint8_t* mask, uint8_t opacity, int width) {
    for (int x = 0; x < width; ++x) {
        const uint32_t k = mask ? scale(mask[x], opacity) : opacity;
        for (int c = 0; c < 4; ++c) dst[4 * x + c] = static_cast<uint8_t>(div255(src[4 * x + c] * k));
    }
}

void verticalPassScalar(int32_t* out, const uint8_t* const* rows, const int16_t* weights, int taps, int begin,
                        int count) {
    for (int j = begin; j < count; ++j) {
        int32_t sum = 0;
        for (int t = 0; t < taps; ++t) sum += int32_t(rows[t][j]) * weights[t];
        out[j] = (sum + 32) >> 6;
    }
}

inline uint8_t clampByte(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

void horizontalPassScalar(uint8_t* out, const int32_t* in, const int32_t* indices, const int16_t* weights,
                          int taps, int width) {
    for (int i = 0; i < width; ++i) {
        int32_t sum[4] = {0, 0, 0, 0};
        for (int t = 0; t < taps; ++t) {
            const int32_t* p = in + 4 * indices[i * taps + t];
            const int32_t w = weights[i * taps + t];
            for (int c = 0; c < 4; ++c) sum[c] += p[c] * w;
        }
        const uint8_t a = clampByte((sum[3] + (1 << 21)) >> 22);
        for (int c = 0; c < 3; ++c) out[4 * i + c] = std::min(a, clampByte((sum[c] + (1 << 21)) >> 22));
        out[4 * i + 3] = a;
    }
}

void colorMatrixScalar(uint8_t* row, const int32_t* m, int width) {
    for (int x = 0; x < width; ++x) {
        uint8_t* p = row + 4 * x;
        const int32_t in[4] = {p[0], p[1], p[2], p[3]};
        int32_t out[4];
        for (int k = 0; k < 4; ++k) {
            const int32_t* r = m + 5 * k;
            out[k] = std::clamp((r[0] * in[0] + r[1] * in[1] + r[2] * in[2] + r[3] * in[3] + r[4] + 2048) >> 12, 0,
                                255);
        }
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::min(out[c], out[3]));
        p[3] = static_cast<uint8_t>(out[3]);
    }
}

#ifdef DOZIV_RASTER_AVX2

#define DOZIV_AVX2 __attribute__((target("avx2")))

DOZIV_AVX2 inline __m256i div255x16(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}
DOZIV_AVX2 inline __m128i div255x8(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Eight per-pixel factors (mask × opacity / 255, or the opacity) as bytes.
DOZIV_AVX2 inline __m128i factors8(const uint8_t* mask, uint8_t opacity) {
    if (!mask) return _mm_set1_epi8(static_cast<char>(opacity));
    const __m128i m = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask)));
    const __m128i k = div255x8(_mm_mullo_epi16(m, _mm_set1_epi16(opacity)));
    return _mm_packus_epi16(k, k);
}

// The factors of pixels [4·group, 4·group + 4) repeated over each pixel's four 16-bit channels.
DOZIV_AVX2 inline __m256i spread4(__m128i factors, int group) {
    const __m128i select = group == 0 ? _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3)
                                      : _mm_setr_epi8(4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    return _mm256_cvtepu8_epi16(_mm_shuffle_epi8(factors, select));
}

DOZIV_AVX2 inline __m256i alphaOf(__m256i pixels16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(pixels16, 0xFF), 0xFF);
}

DOZIV_AVX2 inline void store4(uint8_t* dst, __m256i pixels16) {
    const __m256i packed = _mm256_packus_epi16(pixels16, pixels16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
}

DOZIV_AVX2 inline __m256i over4(__m256i s16, __m256i k16, const uint8_t* dst) {
    const __m256i sp = div255x16(_mm256_mullo_epi16(s16, k16));
    const __m256i inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), alphaOf(sp));
    const __m256i d16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst)));
    return _mm256_add_epi16(sp, div255x16(_mm256_mullo_epi16(d16, inverse)));
}

DOZIV_AVX2 void blendOverAVX2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, uint8_t opacity, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i k = factors8(mask ? mask + x : nullptr, opacity);
        for (int g = 0; g < 2; ++g) {
            const int p = x + 4 * g;
            const __m256i s16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * p)));
            store4(dst + 4 * p, over4(s16, spread4(k, g), dst + 4 * p));
        }
    }
    if (x < width) blendOverScalar(dst + 4 * x, src + 4 * x, mask ? mask + x : nullptr, opacity, width - x);
}

DOZIV_AVX2 void fillOverAVX2(uint8_t* dst, uint32_t bgra, const uint8_t* mask, uint8_t opacity, int width) {
    const __m256i s16 = _mm256_cvtepu8_epi16(_mm_set1_epi32(static_cast<int>(bgra)));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i k = factors8(mask ? mask + x : nullptr, opacity);
        for (int g = 0; g < 2; ++g) {
            const int p = x + 4 * g;
            store4(dst + 4 * p, over4(s16, spread4(k, g), dst + 4 * p));
        }
    }
    if (x < width) fillOverScalar(dst + 4 * x, bgra, mask ? mask + x : nullptr, opacity, width - x);
}

DOZIV_AVX2 void copyScaledAVX2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, uint8_t opacity, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i k = factors8(mask ? mask + x : nullptr, opacity);
        for (int g = 0; g < 2; ++g) {
            const int p = x + 4 * g;
            const __m256i s16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * p)));
            store4(dst + 4 * p, div255x16(_mm256_mullo_epi16(s16, spread4(k, g))));
        }
    }
    if (x < width) copyScaledScalar(dst + 4 * x, src + 4 * x, mask ? mask + x : nullptr, opacity, width - x);
}

DOZIV_AVX2 void verticalPassAVX2(int32_t* out, const uint8_t* const* rows, const int16_t* weights, int taps,
                                 int count) {
    int j = 0;
    const __m256i round = _mm256_set1_epi32(32);
    // Two taps at a time: interleaved 16-bit pairs through one multiply-add.
    for (; j + 16 <= count; j += 16) {
        __m256i lo = round, hi = round;
        int t = 0;
        for (; t + 2 <= taps; t += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + j));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + j));
            const __m256i pairs0 = _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(a, b));
            const __m256i pairs1 = _mm256_cvtepu8_epi16(_mm_unpackhi_epi8(a, b));
            const __m256i w = _mm256_set1_epi32(static_cast<int32_t>((uint32_t(uint16_t(weights[t + 1])) << 16) |
                                                                     uint16_t(weights[t])));
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(pairs0, w));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(pairs1, w));
        }
        if (t < taps) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + j));
            const __m256i w = _mm256_set1_epi32(weights[t]);
            lo = _mm256_add_epi32(lo, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(a), w));
            hi = _mm256_add_epi32(hi, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(_mm_srli_si128(a, 8)), w));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_srai_epi32(lo, 6));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + 8), _mm256_srai_epi32(hi, 6));
    }
    verticalPassScalar(out, rows, weights, taps, j, count);
}

DOZIV_AVX2 void horizontalPassAVX2(uint8_t* out, const int32_t* in, const int32_t* indices, const int16_t* weights,
                                   int taps, int width) {
    const __m128i round = _mm_set1_epi32(1 << 21);
    const __m128i alpha = _mm_setr_epi8(3, 3, 3, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    for (int i = 0; i < width; ++i) {
        __m128i sum = round;
        for (int t = 0; t < taps; ++t) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * indices[i * taps + t]));
            sum = _mm_add_epi32(sum, _mm_mullo_epi32(p, _mm_set1_epi32(weights[i * taps + t])));
        }
        const __m128i v = _mm_srai_epi32(sum, 22);
        __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), v);
        // Cap colour by alpha; alpha itself stays (min with itself).
        bytes = _mm_min_epu8(bytes, _mm_shuffle_epi8(bytes, alpha));
        const uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
        std::memcpy(out + 4 * i, &packed, 4);
    }
}

#endif

}  // namespace

void blendOver(uint8_t* dst, const uint8_t* src, const uint8_t* mask, uint8_t opacity, int width, bool vector) {
#ifdef DOZIV_RASTER_AVX2
    if (vector) return blendOverAVX2(dst, src, mask, opacity, width);
#endif
    (void)vector;
    blendOverScalar(dst, src, mask, opacity, width);
}

void fillOver(uint8_t* dst, uint32_t bgra, const uint8_t* mask, uint8_t opacity, int width, bool vector) {
#ifdef DOZIV_RASTER_AVX2
    if (vector) return fillOverAVX2(dst, bgra, mask, opacity, width);
#endif
    (void)vector;
    fillOverScalar(dst, bgra, mask, opacity, width);
}

void copyScaled(uint8_t* dst, const uint8_t* src, const uint8_t* mask, uint8_t opacity, int width, bool vector) {
#ifdef DOZIV_RASTER_AVX2
    if (vector) return copyScaledAVX2(dst, src, mask, opacity, width);
#endif
    (void)vector;
    copyScaledScalar(dst, src, mask, opacity, width);
}

void verticalPass(int32_t* out, const uint8_t* const* rows, const int16_t* weights, int taps, int count,
                  bool vector) {
#ifdef DOZIV_RASTER_AVX2
    if (vector) return verticalPassAVX2(out, rows, weights, taps, count);
#endif
    (void)vector;
    verticalPassScalar(out, rows, weights, taps, 0, count);
}

void horizontalPass(uint8_t* out, const int32_t* in, const int32_t* indices, const int16_t* weights, int taps,
                    int width, bool vector) {
#ifdef DOZIV_RASTER_AVX2
    if (vector) return horizontalPassAVX2(out, in, indices, weights, taps, width);
#endif
    (void)vector;
    horizontalPassScalar(out, in, indices, weights, taps, width);
}

void colorMatrix(uint8_t* row, const int32_t* matrix, int width, bool /*vector*/) {
    // Fades touch each pixel once per frame at most; the plain loop is vectorised by the compiler.
    colorMatrixScalar(row, matrix, width);
}

}  // namespace doziv::RowKernels
