#include "Render/ZoomExportBitrate.h"

#include <algorithm>
#include <cmath>

namespace doziv {

int64_t ZoomExportBitrate::target(double width, double height, double frameRate, RenderQualityPreset quality,
                                  ZoomExportCodec codec) {
    constexpr double referencePixels = 1920.0 * 1080.0;
    const double pixels = width * height;
    double factor;
    if (pixels >= 1) {
        factor = pixels / referencePixels;
        if (factor < 1) factor = std::pow(factor, 0.7);
    } else {
        factor = std::pow(1.0 / referencePixels, 0.7);
    }
    double bitrate = factor * 8'000'000;
    if (frameRate > 30) bitrate *= 1.5;
    if (quality == RenderQualityPreset::fast) bitrate *= 0.625;
    if (quality == RenderQualityPreset::best) bitrate *= 1.5;
    if (codec == ZoomExportCodec::hevc) bitrate *= 0.6;
    if (!std::isfinite(bitrate)) bitrate = 40'000'000;
    const auto truncated = static_cast<int64_t>(std::min(bitrate, 1e12));
    return std::clamp<int64_t>(truncated, 1'000'000, 40'000'000);
}

}  // namespace doziv
