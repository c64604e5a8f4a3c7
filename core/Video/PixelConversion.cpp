#include "Video/PixelConversion.h"

#include "Utilities/Error.h"
#include "Utilities/ThreadPool.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DOZIV_HAVE_AVX2_KERNELS 1
#endif

namespace doziv::PixelConversion {

namespace {

inline uint8_t clamp8(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

void checkSizes(const VideoFrame& a, const VideoFrame& b) {
    if (a.width() != b.width() || a.height() != b.height()) throw Error("Frame sizes differ");
}

constexpr int kYR = 11966, kYG = 40254, kYB = 4064;
constexpr int kUR = -6596, kUG = -22188, kUB = 28784;
constexpr int kVR = 28784, kVG = -26145, kVB = -2639;
constexpr int kYOffset = (16 << 16) + (1 << 15);
constexpr int kCOffset = (128 << 18) + (1 << 17);

#ifdef DOZIV_HAVE_AVX2_KERNELS

// Y of 8 BGRA pixels as 32-bit lanes, the scalar sum exactly: B and R pair up in one multiply-add;
// G's coefficient does not fit 16 signed bits, so G takes half of it and the product is doubled.
__attribute__((target("avx2"))) inline __m256i lumaOf8(__m256i px) {
    const __m256i evenBytes = _mm256_set1_epi32(0x00ff00ff);
    const __m256i br = _mm256_and_si256(px, evenBytes);  // 16-bit B, R
    const __m256i ga = _mm256_srli_epi16(px, 8);         // 16-bit G, A
    const __m256i sumBR = _mm256_madd_epi16(br, _mm256_set1_epi32((kYR << 16) | kYB));
    const __m256i sumG = _mm256_madd_epi16(ga, _mm256_set1_epi32(kYG / 2));
    const __m256i sum =
        _mm256_add_epi32(_mm256_add_epi32(sumBR, _mm256_slli_epi32(sumG, 1)), _mm256_set1_epi32(kYOffset));
    return _mm256_srai_epi32(sum, 16);
}

// Cb, Cr of the 4 two-by-two blocks under 8 pixels of two rows, as 32-bit lanes in NV12 order.
__attribute__((target("avx2"))) inline __m256i chromaOf8(__m256i top, __m256i bottom) {
    const __m256i evenBytes = _mm256_set1_epi32(0x00ff00ff);
    __m256i br = _mm256_add_epi16(_mm256_and_si256(top, evenBytes), _mm256_and_si256(bottom, evenBytes));
    __m256i ga = _mm256_add_epi16(_mm256_srli_epi16(top, 8), _mm256_srli_epi16(bottom, 8));
    // Add each pixel to its neighbour: both 32-bit lanes of a block then hold its (B, R) and (G, A) sums.
    br = _mm256_add_epi16(br, _mm256_shuffle_epi32(br, _MM_SHUFFLE(2, 3, 0, 1)));
    ga = _mm256_add_epi16(ga, _mm256_shuffle_epi32(ga, _MM_SHUFFLE(2, 3, 0, 1)));
    // Even lanes weigh for Cb, odd lanes for Cr.
    const auto pair = [](int low, int high) {
        return static_cast<int>((static_cast<uint32_t>(high) << 16) | (static_cast<uint16_t>(low)));
    };
    const __m256i brWeights =
        _mm256_setr_epi32(pair(kUB, kUR), pair(kVB, kVR), pair(kUB, kUR), pair(kVB, kVR), pair(kUB, kUR),
                          pair(kVB, kVR), pair(kUB, kUR), pair(kVB, kVR));
    const __m256i gWeights = _mm256_setr_epi32(pair(kUG, 0), pair(kVG, 0), pair(kUG, 0), pair(kVG, 0),
                                               pair(kUG, 0), pair(kVG, 0), pair(kUG, 0), pair(kVG, 0));
    const __m256i sum =
        _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(br, brWeights), _mm256_madd_epi16(ga, gWeights)),
                         _mm256_set1_epi32(kCOffset));
    return _mm256_srai_epi32(sum, 18);
}

// Four vectors of 32-bit results (in order) to 32 bytes, saturating to 0...255 like clamp8.
__attribute__((target("avx2"))) inline __m256i packBytes(__m256i a, __m256i b, __m256i c, __m256i d) {
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(a, b), _mm256_packus_epi32(c, d));
    return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

__attribute__((target("avx2"))) void bgraRowPairToNV12AVX2(const uint8_t* __restrict bgra0,
                                                           const uint8_t* __restrict bgra1,
                                                           uint8_t* __restrict y0, uint8_t* __restrict y1,
                                                           uint8_t* __restrict cbcr, int width) {
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i top[4], bottom[4];
        for (int i = 0; i < 4; ++i) {
            top[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgra0 + 4 * (x + 8 * i)));
            bottom[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgra1 + 4 * (x + 8 * i)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(y0 + x),
                            packBytes(lumaOf8(top[0]), lumaOf8(top[1]), lumaOf8(top[2]), lumaOf8(top[3])));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(y1 + x),
            packBytes(lumaOf8(bottom[0]), lumaOf8(bottom[1]), lumaOf8(bottom[2]), lumaOf8(bottom[3])));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cbcr + x),
                            packBytes(chromaOf8(top[0], bottom[0]), chromaOf8(top[1], bottom[1]),
                                      chromaOf8(top[2], bottom[2]), chromaOf8(top[3], bottom[3])));
    }
    if (x < width) bgraRowPairToNV12Scalar(bgra0 + 4 * x, bgra1 + 4 * x, y0 + x, y1 + x, cbcr + x, width - x);
}

bool cpuHasAVX2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

}  // namespace

bool hasVectorKernels() {
#ifdef DOZIV_HAVE_AVX2_KERNELS
    return cpuHasAVX2();
#else
    return false;
#endif
}

void bgraRowPairToNV12(const uint8_t* bgra0, const uint8_t* bgra1, uint8_t* y0, uint8_t* y1, uint8_t* cbcr,
                       int width) {
#ifdef DOZIV_HAVE_AVX2_KERNELS
    if (cpuHasAVX2()) return bgraRowPairToNV12AVX2(bgra0, bgra1, y0, y1, cbcr, width);
#endif
    bgraRowPairToNV12Scalar(bgra0, bgra1, y0, y1, cbcr, width);
}

void bgraRowPairToNV12Scalar(const uint8_t* __restrict bgra0, const uint8_t* __restrict bgra1,
                             uint8_t* __restrict y0, uint8_t* __restrict y1, uint8_t* __restrict cbcr,
                             int width) {
    // Plain loops over independent pixels so the compiler vectorises them.
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = bgra0 + 4 * x;
        y0[x] = static_cast<uint8_t>((kYR * p[2] + kYG * p[1] + kYB * p[0] + kYOffset) >> 16);
        const uint8_t* q = bgra1 + 4 * x;
        y1[x] = static_cast<uint8_t>((kYR * q[2] + kYG * q[1] + kYB * q[0] + kYOffset) >> 16);
    }
    for (int x = 0; x < width / 2; ++x) {
        const uint8_t* a = bgra0 + 8 * x;
        const uint8_t* b = bgra1 + 8 * x;
        const int sb = a[0] + a[4] + b[0] + b[4];
        const int sg = a[1] + a[5] + b[1] + b[5];
        const int sr = a[2] + a[6] + b[2] + b[6];
        cbcr[2 * x] = clamp8((kUR * sr + kUG * sg + kUB * sb + kCOffset) >> 18);
        cbcr[2 * x + 1] = clamp8((kVR * sr + kVG * sg + kVB * sb + kCOffset) >> 18);
    }
}

namespace {

using RowPairKernel = void (*)(const uint8_t*, const uint8_t*, uint8_t*, uint8_t*, uint8_t*, int);

void checkBGRAToNV12(const VideoFrame& source, const VideoFrame& destination) {
    if (source.format() != PixelFormat::BGRA || destination.format() != PixelFormat::NV12)
        throw Error("Unexpected pixel formats for BGRA to NV12");
    checkSizes(source, destination);
}

// Row pairs [begin, end) of the frame.
void convertRowPairs(const VideoFrame& source, VideoFrame& destination, int begin, int end,
                     RowPairKernel kernel) {
    const int w = source.width();
    for (int pair = begin; pair < end; ++pair) {
        const size_t y = 2 * static_cast<size_t>(pair);
        kernel(source.data(0) + y * source.stride(0), source.data(0) + (y + 1) * source.stride(0),
               destination.data(0) + y * destination.stride(0),
               destination.data(0) + (y + 1) * destination.stride(0),
               destination.data(1) + static_cast<size_t>(pair) * destination.stride(1), w);
    }
}

void finishConversion(const VideoFrame& source, VideoFrame& destination) {
    destination.setFullRange(false);
    destination.pts = source.pts;
    destination.duration = source.duration;
}

// Bands below this many row pairs cost more in hand-over than they save.
constexpr int kMinimumBandRowPairs = 16;

}  // namespace

void bgraToNV12(const VideoFrame& source, VideoFrame& destination) {
    bgraToNV12(source, destination, ThreadPool::shared());
}

void bgraToNV12(const VideoFrame& source, VideoFrame& destination, ThreadPool& pool) {
    checkBGRAToNV12(source, destination);
    pool.forEachBand(source.height() / 2, kMinimumBandRowPairs, [&](int begin, int end) {
        convertRowPairs(source, destination, begin, end, &bgraRowPairToNV12);
    });
    finishConversion(source, destination);
}

void bgraToNV12Reference(const VideoFrame& source, VideoFrame& destination) {
    checkBGRAToNV12(source, destination);
    convertRowPairs(source, destination, 0, source.height() / 2, &bgraRowPairToNV12Scalar);
    finishConversion(source, destination);
}

void nv12ToBGRA(const VideoFrame& source, VideoFrame& destination) {
    if (source.format() != PixelFormat::NV12 || destination.format() != PixelFormat::BGRA)
        throw Error("Unexpected pixel formats for NV12 to BGRA");
    checkSizes(source, destination);
    // Inverse BT.709 scaled by 65536. Limited: R = 1.16438 (Y-16) + 1.79274 Cr, G = 1.16438 (Y-16)
    // - 0.21325 Cb - 0.53291 Cr, B = 1.16438 (Y-16) + 2.11240 Cb. Full range: Y as is, chroma
    // factors 1.5748, -0.18732, -0.46812, 1.8556.
    const bool full = source.fullRange();
    const int yScale = full ? 65536 : 76309;
    const int yOffset = full ? 0 : 16;
    const int vr = full ? 103206 : 117489;
    const int ug = full ? -12276 : -13975;
    const int vg = full ? -30679 : -34925;
    const int ub = full ? 121609 : 138438;
    for (int y = 0; y < source.height(); ++y) {
        const uint8_t* yr = source.data(0) + static_cast<size_t>(y) * source.stride(0);
        const uint8_t* cr = source.data(1) + static_cast<size_t>(y / 2) * source.stride(1);
        uint8_t* out = destination.data(0) + static_cast<size_t>(y) * destination.stride(0);
        for (int x = 0; x < source.width(); ++x) {
            const int l = (yr[x] - yOffset) * yScale + (1 << 15);
            const int u = cr[x & ~1] - 128;
            const int v = cr[(x & ~1) + 1] - 128;
            out[4 * x] = clamp8((l + ub * u) >> 16);
            out[4 * x + 1] = clamp8((l + ug * u + vg * v) >> 16);
            out[4 * x + 2] = clamp8((l + vr * v) >> 16);
            out[4 * x + 3] = 255;
        }
    }
    destination.pts = source.pts;
    destination.duration = source.duration;
}

void nv12ToLimitedRange(const VideoFrame& source, VideoFrame& destination) {
    if (source.format() != PixelFormat::NV12 || destination.format() != PixelFormat::NV12)
        throw Error("Unexpected pixel formats for NV12 range conversion");
    checkSizes(source, destination);
    const int w = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const uint8_t* in = source.data(0) + static_cast<size_t>(y) * source.stride(0);
        uint8_t* out = destination.data(0) + static_cast<size_t>(y) * destination.stride(0);
        if (!source.fullRange()) {
            std::memcpy(out, in, static_cast<size_t>(w));
            continue;
        }
        for (int x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(16 + ((in[x] * 219 + 127) / 255));
    }
    for (int y = 0; y < source.height() / 2; ++y) {
        const uint8_t* in = source.data(1) + static_cast<size_t>(y) * source.stride(1);
        uint8_t* out = destination.data(1) + static_cast<size_t>(y) * destination.stride(1);
        if (!source.fullRange()) {
            std::memcpy(out, in, static_cast<size_t>(w));
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const int c = in[x] - 128;
            const int scaled = c >= 0 ? (c * 224 + 127) / 255 : -((-c * 224 + 127) / 255);
            out[x] = static_cast<uint8_t>(128 + scaled);
        }
    }
    destination.setFullRange(false);
    destination.pts = source.pts;
    destination.duration = source.duration;
}

}  // namespace doziv::PixelConversion
