#include "Video/PixelConversion.h"

#include "Utilities/Error.h"

#include <algorithm>
#include <cstring>

namespace doziv::PixelConversion {

namespace {

inline uint8_t clamp8(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

void checkSizes(const VideoFrame& a, const VideoFrame& b) {
    if (a.width() != b.width() || a.height() != b.height())
        throw Error("Frame sizes differ");
}

}  // namespace

void bgraRowPairToNV12(const uint8_t* __restrict bgra0, const uint8_t* __restrict bgra1, uint8_t* __restrict y0,
                       uint8_t* __restrict y1, uint8_t* __restrict cbcr, int width) {
    constexpr int kYR = 11966, kYG = 40254, kYB = 4064;
    constexpr int kUR = -6596, kUG = -22188, kUB = 28784;
    constexpr int kVR = 28784, kVG = -26145, kVB = -2639;
    constexpr int kYOffset = (16 << 16) + (1 << 15);
    // Plain loops over independent pixels so the compiler vectorises them.
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = bgra0 + 4 * x;
        y0[x] = static_cast<uint8_t>((kYR * p[2] + kYG * p[1] + kYB * p[0] + kYOffset) >> 16);
        const uint8_t* q = bgra1 + 4 * x;
        y1[x] = static_cast<uint8_t>((kYR * q[2] + kYG * q[1] + kYB * q[0] + kYOffset) >> 16);
    }
    constexpr int kCOffset = (128 << 18) + (1 << 17);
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

void bgraToNV12(const VideoFrame& source, VideoFrame& destination) {
    if (source.format() != PixelFormat::BGRA || destination.format() != PixelFormat::NV12)
        throw Error("Unexpected pixel formats for BGRA to NV12");
    checkSizes(source, destination);
    const int w = source.width();
    for (int y = 0; y < source.height(); y += 2) {
        bgraRowPairToNV12(source.data(0) + static_cast<size_t>(y) * source.stride(0),
                          source.data(0) + static_cast<size_t>(y + 1) * source.stride(0),
                          destination.data(0) + static_cast<size_t>(y) * destination.stride(0),
                          destination.data(0) + static_cast<size_t>(y + 1) * destination.stride(0),
                          destination.data(1) + static_cast<size_t>(y / 2) * destination.stride(1), w);
    }
    destination.setFullRange(false);
    destination.pts = source.pts;
    destination.duration = source.duration;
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
        for (int x = 0; x < w; ++x)
            out[x] = static_cast<uint8_t>(16 + ((in[x] * 219 + 127) / 255));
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
