#include "Models/FileSizeEstimator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doziv::FileSizeEstimator {
namespace {

int64_t clampedBytes(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is the first double past the range; anything at or above it saturates.
    if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

}  // namespace

int64_t videoBitrate(const RecordingPreset& preset) {
    return preset.videoPreset.encoderSettings().recommendedBitrate();
}

int64_t totalBitrate(const RecordingPreset& preset) {
    return videoBitrate(preset) + static_cast<int64_t>(preset.audioPreset.bitrate);
}

FileSizeEstimate estimate(const RecordingPreset& preset, double duration) {
    FileSizeEstimate result;
    result.videoBitrate = videoBitrate(preset);
    result.audioBitrate = preset.audioPreset.bitrate;
    result.bytes =
        clampedBytes(static_cast<double>(result.videoBitrate + result.audioBitrate) * duration * 0.125);
    result.duration = duration;
    result.preset = preset;
    return result;
}

double maximumDuration(const RecordingPreset& preset, uint64_t availableBytes, double safetyMargin) {
    const double bytesPerSecond = static_cast<double>(totalBitrate(preset)) * 0.125;
    if (bytesPerSecond <= 0) return 0;  // nothing to divide by: claim no recording time
    return (1.0 - safetyMargin) * static_cast<double>(availableBytes) / bytesPerSecond;
}

bool higherTotalBitrateFirst(const RecordingPreset& lhs, const RecordingPreset& rhs) {
    return totalBitrate(rhs) < totalBitrate(lhs);
}

std::vector<RecordingPreset> sortedByTotalBitrate(std::vector<RecordingPreset> presets) {
    std::stable_sort(presets.begin(), presets.end(), higherTotalBitrateFirst);
    return presets;
}

int64_t requiredBytes(const RecordingPreset& preset, double duration, double safetyMargin) {
    return clampedBytes(static_cast<double>(estimate(preset, duration).bytes) * (1.0 + safetyMargin));
}

bool fits(int64_t required, uint64_t availableBytes) {
    return required <= 0 || static_cast<uint64_t>(required) <= availableBytes;
}

std::optional<RecordingPreset> bestPreset(const std::vector<RecordingPreset>& presets, double duration,
                                          uint64_t availableBytes, double safetyMargin) {
    for (const auto& preset : sortedByTotalBitrate(presets)) {
        if (fits(requiredBytes(preset, duration, safetyMargin), availableBytes)) return preset;
    }
    return std::nullopt;
}

}  // namespace doziv::FileSizeEstimator
