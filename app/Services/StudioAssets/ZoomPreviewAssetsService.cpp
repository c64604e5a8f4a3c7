#include "Services/StudioAssets/ZoomPreviewAssetsService.h"

#include "Services/StudioAssets/WaveformEnvelopeCacheFile.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Log.h"
#include "Video/AssetReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace doziv {

std::vector<float> ZoomPreviewAssetsService::generateWaveformEnvelope(const std::filesystem::path& file,
                                                                      int bucketCount, std::stop_token stop) {
    try {
        AssetReader reader(file, /*readsVideo=*/false, /*readsAudio=*/true);
        const auto track = reader.audioTrack();
        if (!track) return {};
        const double duration = reader.duration().seconds();
        if (!(duration > 0.1)) return {};
        const double sampleRate = track->sampleRate > 0 ? track->sampleRate : 44100;
        const int64_t channels = std::max(track->channels, 1);

        const int count = std::clamp(bucketCount, minimumBucketCount, maximumBucketCount);
        std::vector<float> sums(static_cast<size_t>(count), 0.0f);
        std::vector<int64_t> counts(static_cast<size_t>(count), 0);
        const int64_t total = static_cast<int64_t>(sampleRate * duration) * channels;
        const int64_t perBucket = std::max<int64_t>(total / count, 1);
        // Long recordings sum about 4096 samples per bucket; every buffer is still decoded once.
        const int64_t stride = perBucket >= 4096 ? perBucket / 4096 : 1;
        int64_t position = 0;

        while (true) {
            if (stop.stop_requested()) return {};
            auto buffer = reader.nextAudioBuffer();
            if (!buffer || buffer->samples.empty()) break;
            const auto& s = buffer->samples;
            const auto n = static_cast<int64_t>(s.size());
            for (int64_t i = 0; i < n; i += stride) {
                const float v = std::abs(s[static_cast<size_t>(i)]);
                if (!std::isfinite(v)) continue;
                const auto bucket =
                    static_cast<size_t>(std::min<int64_t>((position + i) / perBucket, count - 1));
                sums[bucket] += std::min(v, 1.0f);
                counts[bucket] += 1;
            }
            position += n;
        }

        std::vector<float> levels(static_cast<size_t>(count));
        for (size_t b = 0; b < levels.size(); ++b) {
            levels[b] =
                counts[b] > 0 ? std::min(1.0f, sums[b] / static_cast<float>(counts[b]) * 4) : floorLevel;
        }
        const float peak = levels.empty() ? 1.0f : *std::max_element(levels.begin(), levels.end());
        if (!(peak > 0.001f)) return levels;
        for (float& level : levels) level = std::max(level / peak, floorLevel);
        return levels;
    } catch (const std::exception& e) {
        logWarning("ZoomPreviewAssets", "No waveform for {}: {}", file.filename().string(), e.what());
        return {};
    }
}

std::optional<ZoomPreviewAssetsService::MasterFingerprint> ZoomPreviewAssetsService::masterFingerprint(
    const std::filesystem::path& master) {
    struct stat st {};
    if (::stat(master.c_str(), &st) != 0) return std::nullopt;
    return MasterFingerprint{
        static_cast<int64_t>(st.st_size),
        static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9};
}

std::optional<std::vector<float>> ZoomPreviewAssetsService::loadCachedWaveformEnvelope(
    const std::filesystem::path& master, int bucketCount, std::string_view mixdownKey) {
    const auto fingerprint = masterFingerprint(master);
    if (!fingerprint) return std::nullopt;
    std::optional<WaveformEnvelopeCacheFile> cache;
    try {
        // 4096 levels take well under a megabyte; anything larger is not ours.
        cache = WaveformEnvelopeCacheFile::decode(
            fs::readFile(WaveformEnvelopeCacheFile::pathFor(master), 1u << 20));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!cache) return std::nullopt;
    if (cache->masterFileSize != fingerprint->size) return std::nullopt;
    if (!(std::abs(cache->masterModifiedAt - fingerprint->modifiedAt) < 1)) return std::nullopt;
    if (cache->bucketCount != bucketCount || cache->mixdownKey != mixdownKey) return std::nullopt;
    if (cache->samples.empty()) return std::nullopt;
    return std::move(cache->samples);
}

bool ZoomPreviewAssetsService::storeWaveformEnvelope(const std::filesystem::path& master, int bucketCount,
                                                     std::string_view mixdownKey,
                                                     const std::vector<float>& samples) {
    if (samples.empty()) return false;
    const auto fingerprint = masterFingerprint(master);
    if (!fingerprint) return false;
    const WaveformEnvelopeCacheFile file{fingerprint->size, fingerprint->modifiedAt, bucketCount,
                                         std::string(mixdownKey), samples};
    try {
        fs::writeFileAtomically(WaveformEnvelopeCacheFile::pathFor(master), file.encode(), 0644);
        return true;
    } catch (const std::exception& e) {
        logWarning("ZoomPreviewAssets", "Waveform cache not written: {}", e.what());
        return false;
    }
}

}  // namespace doziv
