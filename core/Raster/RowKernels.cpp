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

void verticalPassScalar(int16_t* out, const uint8_t* const* rows, const int16_t* weights, int taps, int begin,
                        int count) {
    for (int j = begin; j < count; ++j) {
        int32_t sum = 0;
        for (int t = 0; t < taps; ++t) sum += int32_t(rows[t][j]) * weights[t];
        out[j] = static_cast<int16_t>(std::clamp((sum + 128) >> 8, -32768, 32767));
    }
}

inline uint8_t clampByte(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

void horizontalPassScalar(uint8_t* out, const int16_t* in, const int32_t* indices, const int16_t* weights,
                          int taps, int begin, int width) {
    for (int i = begin; i < width; ++i) {
        int32_t sum[4] = {0, 0, 0, 0};
        for (int t = 0; t < taps; ++t) {
            const int16_t* p = in + 4 * indices[i * taps + t];
            const int32_t w = weights[i * taps + t];
            for (int c = 0; c < 4; ++c) sum[c] += p[c] * w;
        }
        const uint8_t a = clampByte((sum[3] + (1 << 19)) >> 20);
        for (int c = 0; c < 3; ++c) out[4 * i + c] = std::min(a, clampByte((sum[c] + (1 << 19)) >> 20));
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
            out[k] = std::clamp(
                (r[0] * in[0] + r[1] * in[1] + r[2] * in[2] + r[3] * in[3] + r[4] + 2048) >> 12, 0, 255);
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

DOZIV_AVX2 void blendOverAVX2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, uint8_t opacity,
                              int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i k = factors8(mask ? mask + x : nullptr, opacity);
        for (int g = 0; g < 2; ++g) {
            const int p = x + 4 * g;
            const __m256i s16 =
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * p)));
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

DOZIV_AVX2 void copyScaledAVX2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, uint8_t opacity,
                               int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i k = factors8(mask ? mask + x : nullptr, opacity);
        for (int g = 0; g < 2; ++g) {
            const int p = x + 4 * g;
            const __m256i s16 =
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * p)));
            store4(dst + 4 * p, div255x16(_mm256_mullo_epi16(s16, spread4(k, g))));
        }
    }
    if (x < width) copyScaledScalar(dst + 4 * x, src + 4 * x, mask ? mask + x : nullptr, opacity, width - x);
}

DOZIV_AVX2 void verticalPassAVX2(int16_t* out, const uint8_t* const* rows, const int16_t* weights, int taps,
                                 int count) {
    int j = 0;
    const __m256i round = _mm256_set1_epi32(128);
    // Two taps at a time: interleaved 16-bit pairs through one multiply-add.
    for (; j + 16 <= count; j += 16) {
        __m256i lo = round, hi = round;
        int t = 0;
        for (; t + 2 <= taps; t += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + j));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + j));
            const __m256i pairs0 = _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(a, b));
            const __m256i pairs1 = _mm256_cvtepu8_epi16(_mm_unpackhi_epi8(a, b));
            int32_t pair;
            std::memcpy(&pair, weights + t, 4);
            const __m256i w = _mm256_set1_epi32(pair);
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(pairs0, w));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(pairs1, w));
        }
        if (t < taps) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + j));
            const __m256i w = _mm256_set1_epi32(weights[t]);
            lo = _mm256_add_epi32(lo, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(a), w));
            hi = _mm256_add_epi32(hi, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(_mm_srli_si128(a, 8)), w));
        }
        const __m256i packed = _mm256_packs_epi32(_mm256_srai_epi32(lo, 8), _mm256_srai_epi32(hi, 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    verticalPassScalar(out, rows, weights, taps, j, count);
}

// Two output pixels per step, two taps per multiply-add: each 128-bit lane holds one pixel's four
// channels as (tap t, tap t + 1) pairs.
DOZIV_AVX2 void horizontalPassAVX2(uint8_t* out, const int16_t* in, const int32_t* indices,
                                   const int16_t* weights, int taps, int width) {
    const __m256i round = _mm256_set1_epi32(1 << 19);
    auto load4 = [&](int pixel, int t) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 4 * indices[pixel * taps + t]));
    };
    auto pairOf = [&](int pixel, int t) {
        int32_t pair;
        std::memcpy(&pair, weights + pixel * taps + t, 4);
        return pair;
    };
    int i = 0;
    for (; i + 2 <= width; i += 2) {
        __m256i sum = round;
        int t = 0;
        for (; t + 2 <= taps; t += 2) {
            const __m128i a = _mm_unpacklo_epi16(load4(i, t), load4(i, t + 1));
            const __m128i b = _mm_unpacklo_epi16(load4(i + 1, t), load4(i + 1, t + 1));
            const __m256i w = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(pairOf(i, t))),
                                                      _mm_set1_epi32(pairOf(i + 1, t)), 1);
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_set_m128i(b, a), w));
        }
        if (t < taps) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i a = _mm_unpacklo_epi16(load4(i, t), zero);
            const __m128i b = _mm_unpacklo_epi16(load4(i + 1, t), zero);
            const int32_t wa = uint16_t(weights[i * taps + t]), wb = uint16_t(weights[(i + 1) * taps + t]);
            const __m256i w = _mm256_setr_epi32(wa, wa, wa, wa, wb, wb, wb, wb);
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_set_m128i(b, a), w));
        }
        const __m256i v = _mm256_srai_epi32(sum, 20);
        // Pixel i in bytes 0-3, pixel i + 1 in bytes 4-7, saturated like the scalar clamp.
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        const __m128i bytes = _mm_packus_epi16(words, words);
        const __m128i capped = _mm_min_epu8(
            bytes,
            _mm_shuffle_epi8(bytes, _mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, -1, -1, -1, -1, -1, -1, -1, -1)));
        // Alpha bytes keep their own value (min with themselves).
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * i), capped);
    }
    horizontalPassScalar(out, in, indices, weights, taps, i, width);
}

#endif

}  // namespace

void blendOver(uint8_t* dst, const uint8_t* src, const uint8_t* mask, uint8_t opacity, int width,
               bool vector) {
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

void copyScaled(uint8_t* dst, const uint8_t* src, const uint8_t* mask, uint8_t opacity, int width,
                bool vector) {
#ifdef DOZIV_RASTER_AVX2
    if (vector) return copyScaledAVX2(dst, src, mask, opacity, width);
#endif
    (void)vector;
    copyScaledScalar(dst, src, mask, opacity, width);
}

void verticalPass(int16_t* out, const uint8_t* const* rows, const int16_t* weights, int taps, int count,
                  bool vector) {
#ifdef DOZIV_RASTER_AVX2
    if (vector) return verticalPassAVX2(out, rows, weights, taps, count);
#endif
    (void)vector;
    verticalPassScalar(out, rows, weights, taps, 0, count);
}

void horizontalPass(uint8_t* out, const int16_t* in, const int32_t* indices, const int16_t* weights, int taps,
                    int width, bool vector) {
#ifdef DOZIV_RASTER_AVX2
    if (vector) return horizontalPassAVX2(out, in, indices, weights, taps, width);
#endif
    (void)vector;
    horizontalPassScalar(out, in, indices, weights, taps, 0, width);
}

void colorMatrix(uint8_t* row, const int32_t* matrix, int width, bool /*vector*/) {
    // Fades touch each pixel once per frame at most; the plain loop is vectorised by the compiler.
    colorMatrixScalar(row, matrix, width);
}

}  // namespace doziv::RowKernels
