#pragma once
#include "Models/AudioQualityPreset.h"
#include "Models/VideoResolutionPreset.h"
#include "Utilities/Hash.h"

#include <functional>
#include <string>

namespace doziv {

struct RecordingPreset {
    std::string id;
    std::string name;
    std::string displayName;
    VideoResolutionPreset videoPreset;
    AudioQualityPreset audioPreset;

    bool operator==(const RecordingPreset&) const = default;
};

}  // namespace doziv

template <>
struct std::hash<doziv::RecordingPreset> {
    size_t operator()(const doziv::RecordingPreset& preset) const noexcept {
        size_t seed = std::hash<std::string>{}(preset.id);
        auto mix = [&seed](size_t value) { doziv::hashCombine(seed, value); };
        mix(std::hash<std::string>{}(preset.name));
        mix(std::hash<std::string>{}(preset.displayName));
        mix(std::hash<int>{}(preset.videoPreset.width));
        mix(std::hash<int>{}(preset.videoPreset.height));
        mix(std::hash<int>{}(preset.videoPreset.frameRate));
        mix(static_cast<size_t>(preset.videoPreset.quality));
        mix(static_cast<size_t>(preset.videoPreset.contentType));
        mix(preset.audioPreset.bitrate);
        return seed;
    }
};
