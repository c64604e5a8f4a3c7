#include "Render/CancellationError.h"
#include "Render/FrameSampler.h"
#include "Render/ZoomIdleCut.h"
#include "Video/AssetReader.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace doziv::ZoomIdleCut {

namespace {

constexpr size_t rasterBytes = rasterWidth * rasterHeight;

struct ScalerFree {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};

// A frame reduced to the 64 × 36 grey raster, the whole picture stretched over it.
class RasterMaker {
public:
    Raster make(const VideoFrame& frame) {
        if (frame.format() != PixelFormat::BGRA) return {};
        scaler_.reset(sws_getCachedContext(scaler_.release(), frame.width(), frame.height(), AV_PIX_FMT_BGRA,
                                           rasterWidth, rasterHeight, AV_PIX_FMT_GRAY8, SWS_AREA, nullptr,
                                           nullptr, nullptr));
        if (!scaler_) return {};
        Raster raster(rasterBytes, 0);
        const uint8_t* source[] = {frame.data()};
        const int sourceStride[] = {frame.stride()};
        uint8_t* destination[] = {raster.data()};
        const int destinationStride[] = {rasterWidth};
        if (sws_scale(scaler_.get(), source, sourceStride, 0, frame.height(), destination,
                      destinationStride) != rasterHeight)
            return {};
        return raster;
    }

private:
    std::unique_ptr<SwsContext, ScalerFree> scaler_;
};

}  // namespace

std::vector<double> motionSampleTimes(const Span& span, double interval) {
    std::vector<double> times;
    if (!(interval > 0) || !(span.upper > span.lower)) return times;
    for (int64_t i = 0;; ++i) {
        const double t = span.lower + static_cast<double>(i) * interval;
        if (t >= span.upper) break;
        times.push_back(t);
    }
    if (times.empty() || span.upper - times.back() > 0.01) times.push_back(span.upper);
    return times;
}

double meanAbsoluteDifference(const Raster& a, const Raster& b) {
    if (a.empty() || a.size() != b.size()) return 0;
    uint64_t sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += static_cast<uint64_t>(std::abs(int(a[i]) - int(b[i])));
    return static_cast<double>(sum) / static_cast<double>(a.size()) / 255.0;
}

bool hasSignificantMotion(const Raster& a, const Raster& b) {
    if (a.size() != rasterBytes || b.size() != rasterBytes) return true;
    if (meanAbsoluteDifference(a, b) > motionDiffThreshold) return true;
    // 32 tiles of 8 × 9: a caret or a counter changing one tile is motion.
    constexpr int tileWidth = 8, tileHeight = 9;
    for (int ty = 0; ty < rasterHeight / tileHeight; ++ty)
        for (int tx = 0; tx < rasterWidth / tileWidth; ++tx) {
            int sum = 0;
            for (int y = ty * tileHeight; y < (ty + 1) * tileHeight; ++y)
                for (int x = tx * tileWidth; x < (tx + 1) * tileWidth; ++x)
                    sum += std::abs(int(a[y * rasterWidth + x]) - int(b[y * rasterWidth + x]));
            if (static_cast<double>(sum) / (tileWidth * tileHeight * 255.0) > motionDiffThreshold)
                return true;
        }
    return false;
}

Spans stillRuns(const std::vector<MotionSample>& samples) {
    Spans runs;
    std::optional<double> runStart;
    const MotionSample* previous = nullptr;
    auto closeAt = [&](double end) {
        if (runStart && end - *runStart >= minCutDuration) runs.push_back({*runStart, end});
        runStart.reset();
    };
    for (const auto& sample : samples) {
        if (sample.raster.empty()) {
            if (previous) closeAt(previous->time);
        } else if (runStart && previous && !previous->raster.empty() &&
                   hasSignificantMotion(previous->raster, sample.raster)) {
            closeAt(previous->time);
            runStart = sample.time;
        } else if (!runStart) {
            runStart = sample.time;
        }
        previous = &sample;
    }
    if (previous) closeAt(previous->time);
    return runs;
}

VisualStillnessResult visualStillness(const std::filesystem::path& assetURL, const Spans& spans,
                                      const CancellationToken& cancellationToken) {
    auto cancelled = [&] { return cancellationToken && cancellationToken(); };
    if (cancelled()) throw CancellationError();
    VisualStillnessResult result;
    if (spans.empty()) return result;

    std::unique_ptr<AssetReader> reader;
    try {
        reader = std::make_unique<AssetReader>(assetURL, true, false);
    } catch (const AssetReaderError&) {
        reader.reset();
    }
    RasterMaker rasters;
    for (const auto& span : spans) {
        std::vector<MotionSample> samples;
        std::unique_ptr<FrameSampler> sampler;
        if (reader && reader->videoTrack())
            sampler = std::make_unique<FrameSampler>(*reader, span.lower, cancellationToken);
        for (double time : motionSampleTimes(span, motionSampleInterval)) {
            if (cancelled()) throw CancellationError();
            MotionSample sample{time, {}};
            // The exact frame: one that shows at this time, no tolerance either side.
            if (sampler)
                if (auto frame = sampler->at(time, 0)) sample.raster = rasters.make(*frame);
            if (sample.raster.empty()) result.incompleteCoverage = true;
            samples.push_back(std::move(sample));
        }
        const auto runs = stillRuns(samples);
        result.spans.insert(result.spans.end(), runs.begin(), runs.end());
    }
    return result;
}

Spans visuallyStillSpans(const std::filesystem::path& assetURL, const Spans& spans,
                         const CancellationToken& cancellationToken) {
    try {
        return visualStillness(assetURL, spans, cancellationToken).spans;
    } catch (...) {
        return {};
    }
}

}  // namespace doziv::ZoomIdleCut
