#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// The per-recording cache of a waveform envelope, beside the master: "Demo.mp4" has
// "Demo.doziv-waveform.json". It is valid only for the master it was written from (same size, same
// modification time within a second), the same bucket count and the same sound (mix key).
struct WaveformEnvelopeCacheFile {
    int64_t masterFileSize = 0;
    double masterModifiedAt = 0;  // seconds since 1970
    int64_t bucketCount = 0;      // as asked for, before clamping
    std::string mixdownKey;
    std::vector<float> samples;

    static std::filesystem::path pathFor(const std::filesystem::path& master);
    std::string encode() const;
    // Every field is required with its type; anything else gives nullopt.
    static std::optional<WaveformEnvelopeCacheFile> decode(std::string_view text);
};

}  // namespace doziv
