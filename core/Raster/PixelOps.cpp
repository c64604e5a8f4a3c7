#include "Raster/PixelOps.h"

#include "Raster/CoverageMask.h"
#include "Raster/RasterContext.h"
#include "Raster/RowKernels.h"
#include "Utilities/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace doziv::PixelOps {
namespace {

uint32_t packed(PixelColor color) {
    uint32_t value;
    const uint8_t bytes[4] = {color.b, color.g, color.r, color.a};
    std::memcpy(&value, bytes, 4);
    return value;
}

PixelRect bounds(const PixelView& image) {
    return {0, 0, image.width(), image.height()};
}

}  // namespace

void fill(const PixelView& image, const PixelRect& rect, PixelColor color, RasterContext& context) {
    const PixelRect clip = rect.intersection(bounds(image));
    if (clip.isEmpty()) return;
    const uint32_t value = packed(color);
    context.pool().forEachBand(clip.height, 16, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            auto* row = reinterpret_cast<uint32_t*>(image.pixel(clip.x, clip.y + j));
            std::fill_n(row, clip.width, value);
        }
    });
}

void fillMasked(const PixelView& image, const CoverageMask& mask, PixelColor color, uint8_t opacity,
                RasterContext& context) {
    const PixelRect clip = mask.bounds().intersection(bounds(image));
    if (clip.isEmpty() || opacity == 0) return;
    const uint32_t value = packed(color);
    const bool vector = context.vector();
    context.pool().forEachBand(clip.height, 16, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            const int y = clip.y + j;
            RowKernels::fillOver(image.pixel(clip.x, y), value, mask.row(y - mask.y()) + (clip.x - mask.x()),
                                 opacity, clip.width, vector);
        }
    });
}

void drawOver(const PixelView& image, const PixelView& source, int x, int y, uint8_t opacity,
              const CoverageMask* mask, RasterContext& context) {
    PixelRect clip = PixelRect{x, y, source.width(), source.height()}.intersection(bounds(image));
    if (mask) clip = clip.intersection(mask->bounds());
    if (clip.isEmpty() || opacity == 0 || source.isEmpty()) return;
    const bool vector = context.vector();
    context.pool().forEachBand(clip.height, 16, [&](int begin, int end) {
        for (int j = begin; j < end; ++j) {
            const int py = clip.y + j;
            const uint8_t* m = mask ? mask->row(py - mask->y()) + (clip.x - mask->x()) : nullptr;
            RowKernels::blendOver(image.pixel(clip.x, py), source.pixel(clip.x - x, py - y), m, opacity,
                                  clip.width, vector);
        }
    });
}

ColorMatrix opacityMatrix(double opacity) {
    const double a = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
    return {a, 0, 0, 0, 0, 0, a, 0, 0, 0, 0, 0, a, 0, 0, 0, 0, 0, a, 0};
}

ColorMatrix dimMatrix(double amount) {
    const double k = 1 - (std::isfinite(amount) ? std::clamp(amount, 0.0, 1.0) : 0.0);
    return {k, 0, 0, 0, 0, 0, k, 0, 0, 0, 0, 0, k, 0, 0, 0, 0, 0, 1, 0};
}

void applyColorMatrix(const PixelView& image, const ColorMatrix& matrix, RasterContext& context) {
    if (image.isEmpty()) return;
    int32_t q[20];
    for (int i = 0; i < 20; ++i) {
        const double v = std::isfinite(matrix[i]) ? std::clamp(matrix[i], -64.0, 64.0) : 0.0;
        q[i] = static_cast<int32_t>(std::lround(i % 5 == 4 ? v * 255 * 4096 : v * 4096));
    }
    const bool vector = context.vector();
    context.pool().forEachBand(image.height(), 16, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) RowKernels::colorMatrix(image.row(y), q, image.width(), vector);
    });
}

void pixelate(const PixelView& image, const PixelRect& rect, int block, RasterContext& context) {
    const PixelRect clip = rect.intersection(bounds(image));
    if (clip.isEmpty() || block <= 1) return;
    const int blockRows = (clip.height + block - 1) / block;
    context.pool().forEachBand(blockRows, 1, [&](int begin, int end) {
        for (int by = begin; by < end; ++by) {
            const int y0 = clip.y + by * block, y1 = std::min(y0 + block, clip.y + clip.height);
            for (int x0 = clip.x; x0 < clip.x + clip.width; x0 += block) {
                const int x1 = std::min(x0 + block, clip.x + clip.width);
                uint64_t sum[4] = {0, 0, 0, 0};
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        for (int c = 0; c < 4; ++c) sum[c] += image.pixel(x, y)[c];
                const uint64_t n = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
                uint8_t average[4];
                for (int c = 0; c < 4; ++c) average[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) std::memcpy(image.pixel(x, y), average, 4);
            }
        }
    });
}

}  // namespace doziv::PixelOps
