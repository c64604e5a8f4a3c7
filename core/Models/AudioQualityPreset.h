#pragma once
#include <cstdint>

namespace doziv {

// The audio part of a recording preset.
struct AudioQualityPreset {
    uint32_t bitrate = 128'000;  // bits per second
    bool operator==(const AudioQualityPreset&) const = default;
};

}  // namespace doziv
