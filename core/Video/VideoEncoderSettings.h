#pragma once
#include "Utilities/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// Writer output settings for one video input: what the encoder is asked to produce. Serialises to a
// settings dictionary (JSON) with the keys below; validate() and averageBitrate() read that form.
struct VideoOutputSettings {
    static constexpr std::string_view codecH264 = "avc1";
    static constexpr std::string_view codecHEVC = "hvc1";
    static constexpr std::string_view scalingModeResizeAspect = "ResizeAspect";
    static constexpr std::string_view entropyModeCABAC = "CABAC";
    static constexpr std::string_view colorITU_R_709_2 = "ITU_R_709_2";

    struct CompressionProperties {
        int64_t averageBitRate = 0;
        std::optional<std::string> profileLevel;  // "H264_High_4_1", "H264_High_AutoLevel"
        std::optional<int> level;                 // level_idc the encoder is held to (41 = 4.1)
        int maxKeyFrameInterval = 0;              // frames
        int expectedSourceFrameRate = 0;
        bool allowFrameReordering = false;
        std::optional<double> maxKeyFrameIntervalDuration;  // seconds
        std::optional<std::string> entropyMode;             // unset: the encoder decides
    };
    struct ColorProperties {
        std::string colorPrimaries;
        std::string transferFunction;
        std::string yCbCrMatrix;
    };

    std::string codec;
    int width = 0;
    int height = 0;
    std::string scalingMode;
    CompressionProperties compression;
    std::optional<ColorProperties> colorProperties;

    Json toJson() const;
    // Throws JsonError when a key is missing or of the wrong type.
    static VideoOutputSettings fromJson(const Json& json);
};

// How the engine encodes video: bitrate ladder, H.264/HEVC writer settings, key-frame interval and
// profile, and the check of a settings dictionary. A plain value, safe on any thread.
struct VideoEncoderSettings {
    enum class ContentType { screenContent, cameraContent, mixed };
    enum class Quality { low, medium, high, lossless };

    int width = 0;
    int height = 0;
    int frameRate = 0;
    ContentType contentType = ContentType::screenContent;
    Quality quality = Quality::high;

    VideoEncoderSettings(int width, int height, int frameRate, ContentType contentType, Quality quality)
        : width(width), height(height), frameRate(frameRate), contentType(contentType), quality(quality) {}

    int64_t recommendedBitrate() const;
    VideoOutputSettings h264Settings(std::optional<int64_t> overridingBitrate = std::nullopt) const;
    VideoOutputSettings hevcSettings() const;
    int keyframeInterval() const { return 2 * frameRate; }
    // The H.264 profile-level text: High 4.0 up to 1280x720, High 4.1 up to 1920x1080, else the
    // automatic level. Where that level cannot carry the frame rate or bit rate, the lowest High level
    // that can is named instead (1080p60 needs 4.2).
    std::string profileLevel(std::optional<int64_t> overridingBitrate = std::nullopt) const;
    // The level_idc the encoder is held to (never 0: "automatic" resolves to the lowest that fits).
    int h264Level(std::optional<int64_t> overridingBitrate = std::nullopt) const;

    static std::optional<int64_t> averageBitrate(const Json& settings);
    static std::optional<int64_t> averageBitrate(const VideoOutputSettings& settings) {
        return averageBitrate(settings.toJson());
    }
    struct Validation {
        bool valid = true;
        std::vector<std::string> errors;
    };
    static Validation validate(const Json& settings);
    static Validation validate(const VideoOutputSettings& settings) { return validate(settings.toJson()); }

    // The lowest High-profile level (level_idc, at least `floor`) whose frame size, macroblock rate and
    // bit rate limits hold this size, rate and bit rate; 0 when none does.
    static int lowestH264Level(int width, int height, double frameRate, int64_t bitRate, int floor = 0);
    // The largest bit rate (bit/s) and coded picture buffer (bits) of a High-profile level.
    static int64_t h264LevelMaximumBitRate(int level);
    static int64_t h264LevelMaximumBuffer(int level);
};

std::string_view rawValue(VideoEncoderSettings::ContentType value);
std::string_view rawValue(VideoEncoderSettings::Quality value);
std::optional<VideoEncoderSettings::ContentType> contentTypeFromRawValue(std::string_view raw);
std::optional<VideoEncoderSettings::Quality> qualityFromRawValue(std::string_view raw);
// Stored as an object with exactly one key, the case name, holding an empty object.
Json toJson(VideoEncoderSettings::ContentType value);
Json toJson(VideoEncoderSettings::Quality value);
// Throws JsonError "Invalid number of keys found, expected one." unless exactly one key names a case.
VideoEncoderSettings::ContentType contentTypeFromJson(const Json& json);
VideoEncoderSettings::Quality qualityFromJson(const Json& json);

}  // namespace doziv
