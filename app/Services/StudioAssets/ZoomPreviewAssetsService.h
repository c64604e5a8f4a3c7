#pragma once
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

namespace doziv {

// One picture of the timeline's filmstrip; a placeholder (or a failed decode) has no image.
struct ZoomFilmstripFrame {
    int id = 0;       // position in the list of sample times
    double time = 0;  // seconds on the recording's timeline
    QImage image;
};

// The studio's preview assets of a recording: the filmstrip's sample times and pictures, and the
// waveform envelope (one loudness level in [0, 1] per equal slice of the recording) with its cache file
// beside the master.
class ZoomPreviewAssetsService {
public:
    static constexpr double filmstripDedupeSeconds = 0.35;
    static constexpr int filmstripMinSlots = 24;
    static constexpr int filmstripMaxSlots = 48;
    static constexpr int filmstripMaxWidth = 120;
    static constexpr int filmstripMaxHeight = 68;
    static constexpr size_t filmstripDecoders = 4;

    static constexpr int minimumBucketCount = 16;
    static constexpr int maximumBucketCount = 4096;
    static constexpr float floorLevel = 0.05f;

    struct MasterFingerprint {
        int64_t size = 0;
        double modifiedAt = 0;  // seconds since 1970
    };

    ZoomPreviewAssetsService() = delete;

    // Filmstrip plan: the zooms' peak times first, then anchors spread over the recording, no two
    // closer than the dedupe distance; [0] for a recording of 0.1 s or less.
    static std::vector<double> buildFilmstripSampleTimes(double duration, int segmentCount,
                                                         const std::vector<double>& peakTimes);
    static std::vector<double> uniformAnchorTimes(double duration, int maxCount);
    static std::vector<ZoomFilmstripFrame> placeholderFilmstrip(double duration, int segmentCount,
                                                                const std::vector<double>& peakTimes);
    // Decodes the planned pictures, at most 120 × 68, handing each in order to `onFrame` (on the
    // caller's thread) until it answers false. Never asks for a picture before the video's first one.
    static void generateFilmstripProgressive(const std::filesystem::path& video, double duration,
                                             int segmentCount, const std::vector<double>& peakTimes,
                                             const std::function<bool(ZoomFilmstripFrame)>& onFrame);
    // The time of the video's first picture, 0 when it starts at once or cannot be read.
    static double firstVideoMediaStart(const std::filesystem::path& video);

    // Levels of the first audio track; empty for a file without sound, shorter than 0.1 s, unreadable,
    // or when `stop` is requested. Never throws.
    static std::vector<float> generateWaveformEnvelope(const std::filesystem::path& file, int bucketCount,
                                                       std::stop_token stop = {});
    // The cached levels when the cache belongs to this master, bucket count and mix; else nullopt.
    static std::optional<std::vector<float>> loadCachedWaveformEnvelope(const std::filesystem::path& master,
                                                                        int bucketCount,
                                                                        std::string_view mixdownKey);
    // Writes the cache atomically; does nothing for an empty envelope or a master it cannot read.
    // Returns whether it wrote.
    static bool storeWaveformEnvelope(const std::filesystem::path& master, int bucketCount,
                                      std::string_view mixdownKey, const std::vector<float>& samples);
    static std::optional<MasterFingerprint> masterFingerprint(const std::filesystem::path& master);
};

}  // namespace doziv
