#pragma once
#include "Models/RecordingPreset.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace doziv {

// Byte estimates of a recording from its preset's bit rates.
namespace FileSizeEstimator {

struct FileSizeEstimate {
    int64_t bytes = 0;
    int64_t videoBitrate = 0;
    int64_t audioBitrate = 0;
    double duration = 0;
    RecordingPreset preset;

    double megabytes() const { return static_cast<double>(bytes) / 1'000'000.0; }
    double gigabytes() const { return megabytes() / 1'000.0; }
};

int64_t videoBitrate(const RecordingPreset& preset);
int64_t totalBitrate(const RecordingPreset& preset);
// (video + audio) × duration ÷ 8, truncated and held within the signed 64-bit range.
FileSizeEstimate estimate(const RecordingPreset& preset, double duration);
// Seconds that fit in the bytes after the margin; 0 for a preset without a bit rate.
double maximumDuration(const RecordingPreset& preset, uint64_t availableBytes, double safetyMargin);
// True when `lhs` goes before `rhs`: rhs has the lower total bit rate.
bool higherTotalBitrateFirst(const RecordingPreset& lhs, const RecordingPreset& rhs);
std::vector<RecordingPreset> sortedByTotalBitrate(std::vector<RecordingPreset> presets);
// Estimated bytes × (1 + margin), truncated and held within range.
int64_t requiredBytes(const RecordingPreset& preset, double duration, double safetyMargin);
bool fits(int64_t required, uint64_t availableBytes);
std::optional<RecordingPreset> bestPreset(const std::vector<RecordingPreset>& presets, double duration,
                                          uint64_t availableBytes, double safetyMargin);

}  // namespace FileSizeEstimator
}  // namespace doziv
