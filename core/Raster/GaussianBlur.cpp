#include "Raster/GaussianBlur.h"

#include "Raster/RasterContext.h"
#include "Utilities/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace doziv {
namespace {

// One box pass along a line of `count` pixels, `inStep` and `outStep` bytes apart, edges repeated;
// reads `in`, writes `out` (distinct). Division by the box width through a Q24 reciprocal, rounded.
void boxLine(const uint8_t* in, ptrdiff_t inStep, uint8_t* out, ptrdiff_t outStep, int count, int radius) {
    const int width = 2 * radius + 1;
    const uint32_t reciprocal = (1u << 24) / width + 1;
    auto at = [&](int i) { return in + std::clamp(i, 0, count - 1) * inStep; };
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int i = -radius; i <= radius; ++i)
        for (int c = 0; c < 4; ++c) sum[c] += at(i)[c];
    for (int i = 0; i < count; ++i) {
        uint8_t* o = out + i * outStep;
        for (int c = 0; c < 4; ++c)
            o[c] = static_cast<uint8_t>((uint64_t(sum[c]) * reciprocal + (1u << 23)) >> 24);
        const uint8_t* add = at(i + radius + 1);
        const uint8_t* remove = at(i - radius);
        for (int c = 0; c < 4; ++c) sum[c] += add[c] - remove[c];
    }
}

}  // namespace

void GaussianBlur::boxSizes(double sigma, int sizes[3]) {
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4);
    const int lowerCount = static_cast<int>(std::lround(m));
    for (int i = 0; i < 3; ++i) sizes[i] = i < lowerCount ? lower : upper;
}

void GaussianBlur::apply(const PixelView& image, double sigma, RasterContext& context) {
    if (image.isEmpty() || !std::isfinite(sigma) || sigma <= 0.3) return;
    if (sigma <= reducedResolutionSigma) return blurFullResolution(image, sigma, context);
    // Reduce so the remaining sigma is about half the threshold, blur, and scale back up.
    const double factor = std::min(sigma / (reducedResolutionSigma / 2), 16.0);
    const int w = std::max(1, static_cast<int>(std::lround(image.width() / factor)));
    const int h = std::max(1, static_cast<int>(std::lround(image.height() / factor)));
    const int stride = (w * 4 + 63) / 64 * 64;
    if (reduced_.size() < static_cast<size_t>(stride) * h) reduced_.resize(static_cast<size_t>(stride) * h);
    const PixelView small(reduced_.data(), w, h, stride);
    Resampler::Options options;
    options.filter = ResampleFilter::bilinear;
    down_.draw(image, Rect(0, 0, image.width(), image.height()), small, {0, 0, w, h}, options, context);
    blurFullResolution(small, sigma * w / image.width(), context);
    up_.draw(small, Rect(0, 0, w, h), image, {0, 0, image.width(), image.height()}, options, context);
}

void GaussianBlur::blurFullResolution(const PixelView& image, double sigma, RasterContext& context) {
    int sizes[3];
    boxSizes(sigma, sizes);
    ThreadPool& pool = context.pool();
    const int width = image.width(), height = image.height();
    const int stride = (width * 4 + 63) / 64 * 64;
    // A copy of the picture to ping-pong with.
    const size_t needed = static_cast<size_t>(stride) * height;
    if (scratch_.size() < needed) scratch_.resize(needed);
    const PixelView copy(scratch_.data(), width, height, stride);

    // Rows: image → copy → image → copy; columns: copy → image → copy → image.
    pool.forEachBand(height, 8, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            boxLine(image.row(y), 4, copy.row(y), 4, width, (sizes[0] - 1) / 2);
            boxLine(copy.row(y), 4, image.row(y), 4, width, (sizes[1] - 1) / 2);
            boxLine(image.row(y), 4, copy.row(y), 4, width, (sizes[2] - 1) / 2);
        }
    });
    pool.forEachBand(width, 16, [&](int begin, int end) {
        for (int x = begin; x < end; ++x) {
            const ptrdiff_t a = copy.stride(), b = image.stride();
            boxLine(copy.pixel(x, 0), a, image.pixel(x, 0), b, height, (sizes[0] - 1) / 2);
            boxLine(image.pixel(x, 0), b, copy.pixel(x, 0), a, height, (sizes[1] - 1) / 2);
            boxLine(copy.pixel(x, 0), a, image.pixel(x, 0), b, height, (sizes[2] - 1) / 2);
        }
    });
}

}  // namespace doziv
