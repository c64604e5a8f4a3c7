#include "Raster/Resampler.h"

#include "Raster/CoverageMask.h"
#include "Raster/RasterContext.h"
#include "Raster/RowKernels.h"
#include "Utilities/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace doziv {
namespace {

constexpr int kMinimumBand = 8;

double lanczos3(double x) {
    x = std::abs(x);
    if (x < 1e-9) return 1;
    if (x >= 3) return 0;
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

}  // namespace

void Resampler::buildAxis(Axis& axis, double start, double length, int totalOutputs, int firstOutput,
                          int count, int sourceSize, ResampleFilter filter, bool reversed) {
    const double scale = length / totalOutputs;  // source pixels per output pixel
    if (filter == ResampleFilter::automatic)
        filter = scale < 1 ? ResampleFilter::lanczos3 : ResampleFilter::bilinear;
    // Reducing widens the kernel by the scale, so every source pixel contributes (an area filter).
    const double stretch = std::max(1.0, scale);
    const double radius = (filter == ResampleFilter::lanczos3 ? 3.0 : 1.0) * stretch;
    auto centre = [&](int i) {
        const int sample = reversed ? totalOutputs - 1 - (firstOutput + i) : firstOutput + i;
        return start + (sample + 0.5) * scale - 0.5;
    };
    auto kernel = [&](double d) {
        return filter == ResampleFilter::lanczos3 ? lanczos3(d / stretch)
                                                  : std::max(0.0, 1.0 - std::abs(d) / radius);
    };

    int taps = 1;
    for (int i = 0; i < count; ++i) {
        const double c = centre(i);
        const int low = static_cast<int>(std::floor(c - radius)) + 1;
        const int high = static_cast<int>(std::ceil(c + radius)) - 1;
        taps = std::max(taps, high - low + 1);
    }
    axis.taps = taps;
    axis.indices.resize(static_cast<size_t>(count) * taps);
    axis.weights.resize(static_cast<size_t>(count) * taps);
    axis.first = sourceSize - 1;
    axis.last = 0;
    double w[1024];
    const int maxTaps = static_cast<int>(sizeof w / sizeof w[0]);
    for (int i = 0; i < count; ++i) {
        const double c = centre(i);
        const int low = static_cast<int>(std::floor(c - radius)) + 1;
        int32_t* index = axis.indices.data() + static_cast<size_t>(i) * taps;
        int16_t* weight = axis.weights.data() + static_cast<size_t>(i) * taps;
        double sum = 0;
        for (int t = 0; t < taps && t < maxTaps; ++t) {
            w[t] = kernel(low + t - c);
            sum += w[t];
        }
        int total = 0, largest = 0;
        for (int t = 0; t < taps; ++t) {
            const double share = sum > 0 && t < maxTaps ? w[t] / sum : (t == 0 ? 1.0 : 0.0);
            weight[t] = static_cast<int16_t>(std::lround(share * 16384));
            total += weight[t];
            if (weight[t] > weight[largest]) largest = t;
            index[t] = std::clamp(low + t, 0, sourceSize - 1);
            axis.first = std::min(axis.first, index[t]);
            axis.last = std::max(axis.last, index[t]);
        }
        weight[largest] = static_cast<int16_t>(weight[largest] + 16384 - total);
    }
}

void Resampler::draw(const PixelView& source, const Rect& sourceRect, const PixelView& destination,
                     const PixelRect& destinationRect, const Options& options, RasterContext& context) {
    if (source.isEmpty() || destination.isEmpty() || destinationRect.isEmpty()) return;
    const Rect from = sourceRect.standardized();
    if (!std::isfinite(from.minX()) || !std::isfinite(from.minY()) || !std::isfinite(from.width()) ||
        !std::isfinite(from.height()) || from.width() <= 0 || from.height() <= 0 || from.width() > 1e7 ||
        from.height() > 1e7)
        return;
    PixelRect clip = destinationRect.intersection({0, 0, destination.width(), destination.height()});
    if (options.mask) clip = clip.intersection(options.mask->bounds());
    if (clip.isEmpty()) return;
    // Wide reductions would need very long kernels; keep them bounded (such a draw is a thumbnail).
    if (from.width() / destinationRect.width > 150 || from.height() / destinationRect.height > 150) return;

    buildAxis(horizontal_, from.minX(), from.width(), destinationRect.width, clip.x - destinationRect.x,
              clip.width, source.width(), options.filter, options.mirrored);
    buildAxis(vertical_, from.minY(), from.height(), destinationRect.height, clip.y - destinationRect.y,
              clip.height, source.height(), options.filter, false);
    // Horizontal indices become positions in the intermediate row, which holds only the columns read.
    const int first = horizontal_.first;
    for (auto& index : horizontal_.indices) index -= first;
    const int span = horizontal_.last - first + 1;

    ThreadPool& pool = context.pool();
    const bool vector = context.vector();
    const int bands = pool.bandCount(clip.height, kMinimumBand);
    const size_t intermediatePerBand = static_cast<size_t>(span) * 4 + 16;
    const size_t rowPerBand = static_cast<size_t>(clip.width) * 4 + 64;
    const size_t pointersPerBand = static_cast<size_t>(vertical_.taps);
    if (intermediate_.size() < intermediatePerBand * bands) intermediate_.resize(intermediatePerBand * bands);
    if (rows_.size() < rowPerBand * bands) rows_.resize(rowPerBand * bands);
    if (rowPointers_.size() < pointersPerBand * bands) rowPointers_.resize(pointersPerBand * bands);

    pool.forEach(bands, [&](int band) {
        const auto [begin, end] = ThreadPool::bandRange(clip.height, bands, band);
        int16_t* intermediate = intermediate_.data() + intermediatePerBand * band;
        uint8_t* row = rows_.data() + rowPerBand * band;
        const uint8_t** pointers = rowPointers_.data() + pointersPerBand * band;
        const int taps = vertical_.taps;
        for (int j = begin; j < end; ++j) {
            for (int t = 0; t < taps; ++t)
                pointers[t] = source.row(vertical_.indices[static_cast<size_t>(j) * taps + t]) + 4 * first;
            RowKernels::verticalPass(intermediate, pointers,
                                     vertical_.weights.data() + static_cast<size_t>(j) * taps, taps, span * 4,
                                     vector);
            RowKernels::horizontalPass(row, intermediate, horizontal_.indices.data(),
                                       horizontal_.weights.data(), horizontal_.taps, clip.width, vector);
            const int y = clip.y + j;
            uint8_t* out = destination.pixel(clip.x, y);
            const uint8_t* mask =
                options.mask ? options.mask->row(y - options.mask->y()) + (clip.x - options.mask->x())
                             : nullptr;
            if (options.blend == BlendMode::sourceOver)
                RowKernels::blendOver(out, row, mask, options.opacity, clip.width, vector);
            else if (mask || options.opacity != 255)
                RowKernels::copyScaled(out, row, mask, options.opacity, clip.width, vector);
            else
                std::copy_n(row, static_cast<size_t>(clip.width) * 4, out);
        }
    });
}

}  // namespace doziv
