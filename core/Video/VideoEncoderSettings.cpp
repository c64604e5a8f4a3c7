#include "Video/VideoEncoderSettings.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace doziv {

namespace {

// H.264 level limits: level_idc, max macroblocks/s, max frame size (macroblocks), max bit rate and
// max CPB in 1000 bit/s (the baseline figures; High profile allows 1.25 times both).
struct LevelLimits {
    int level;
    int64_t macroblocksPerSecond;
    int64_t frameSize;
    int64_t bitRate;
    int64_t buffer;
};
constexpr std::array<LevelLimits, 19> kLevels{{
    {10, 1485, 99, 64, 175},
    {11, 3000, 396, 192, 500},
    {12, 6000, 396, 384, 1000},
    {13, 11880, 396, 768, 2000},
    {20, 11880, 396, 2000, 2000},
    {21, 19800, 792, 4000, 4000},
    {22, 20250, 1620, 4000, 4000},
    {30, 40500, 1620, 10000, 10000},
    {31, 108000, 3600, 14000, 14000},
    {32, 216000, 5120, 20000, 20000},
    {40, 245760, 8192, 20000, 25000},
    {41, 245760, 8192, 50000, 62500},
    {42, 522240, 8704, 50000, 62500},
    {50, 589824, 22080, 135000, 135000},
    {51, 983040, 36864, 240000, 240000},
    {52, 2073600, 36864, 240000, 240000},
    {60, 4177920, 139264, 240000, 240000},
    {61, 8355840, 139264, 480000, 480000},
    {62, 16711680, 139264, 800000, 800000},
}};

const LevelLimits* limitsOf(int level) {
    for (const auto& l : kLevels)
        if (l.level == level) return &l;
    return nullptr;
}

constexpr std::string_view kKeyCodec = "codec";
constexpr std::string_view kKeyWidth = "width";
constexpr std::string_view kKeyHeight = "height";
constexpr std::string_view kKeyScalingMode = "scalingMode";
constexpr std::string_view kKeyCompression = "compressionProperties";
constexpr std::string_view kKeyColor = "colorProperties";
constexpr std::string_view kKeyAverageBitRate = "averageBitRate";

int floorLevelForSize(int width, int height) {
    if (height <= 720 && width <= 1280) return 40;
    if (height <= 1080 && width <= 1920) return 41;
    return 0;
}

}  // namespace

// MARK: - Output settings

Json VideoOutputSettings::toJson() const {
    Json compressionJson = Json::object();
    compressionJson[std::string(kKeyAverageBitRate)] = compression.averageBitRate;
    if (compression.profileLevel) compressionJson["profileLevel"] = *compression.profileLevel;
    if (compression.level) compressionJson["level"] = *compression.level;
    compressionJson["maxKeyFrameInterval"] = compression.maxKeyFrameInterval;
    compressionJson["expectedSourceFrameRate"] = compression.expectedSourceFrameRate;
    compressionJson["allowFrameReordering"] = compression.allowFrameReordering;
    if (compression.maxKeyFrameIntervalDuration)
        compressionJson["maxKeyFrameIntervalDuration"] = *compression.maxKeyFrameIntervalDuration;
    if (compression.entropyMode) compressionJson["entropyMode"] = *compression.entropyMode;

    Json json = Json::object();
    json[std::string(kKeyCodec)] = codec;
    json[std::string(kKeyWidth)] = width;
    json[std::string(kKeyHeight)] = height;
    json[std::string(kKeyScalingMode)] = scalingMode;
    json[std::string(kKeyCompression)] = compressionJson;
    if (colorProperties) {
        json[std::string(kKeyColor)] = Json{{"colorPrimaries", colorProperties->colorPrimaries},
                                            {"transferFunction", colorProperties->transferFunction},
                                            {"yCbCrMatrix", colorProperties->yCbCrMatrix}};
    }
    return json;
}

VideoOutputSettings VideoOutputSettings::fromJson(const Json& json) {
    json::requireObject(json, "settings");
    VideoOutputSettings s;
    s.codec = json::requiredString(json, kKeyCodec, "settings");
    s.width = static_cast<int>(json::requiredInt(json, kKeyWidth, "settings"));
    s.height = static_cast<int>(json::requiredInt(json, kKeyHeight, "settings"));
    s.scalingMode = json::optionalString(json, kKeyScalingMode, "settings").value_or("");
    auto it = json.find(std::string(kKeyCompression));
    if (it != json.end()) {
        const Json& c = json::requireObject(*it, "settings.compressionProperties");
        const std::string path = "settings.compressionProperties";
        s.compression.averageBitRate = json::requiredInt(c, kKeyAverageBitRate, path);
        s.compression.profileLevel = json::optionalString(c, "profileLevel", path);
        if (auto level = json::optionalInt(c, "level", path)) s.compression.level = static_cast<int>(*level);
        s.compression.maxKeyFrameInterval =
            static_cast<int>(json::optionalInt(c, "maxKeyFrameInterval", path).value_or(0));
        s.compression.expectedSourceFrameRate =
            static_cast<int>(json::optionalInt(c, "expectedSourceFrameRate", path).value_or(0));
        s.compression.allowFrameReordering =
            json::optionalBool(c, "allowFrameReordering", path).value_or(false);
        s.compression.maxKeyFrameIntervalDuration =
            json::optionalDouble(c, "maxKeyFrameIntervalDuration", path);
        s.compression.entropyMode = json::optionalString(c, "entropyMode", path);
    }
    auto colour = json.find(std::string(kKeyColor));
    if (colour != json.end()) {
        const std::string path = "settings.colorProperties";
        json::requireObject(*colour, path);
        s.colorProperties = ColorProperties{json::requiredString(*colour, "colorPrimaries", path),
                                            json::requiredString(*colour, "transferFunction", path),
                                            json::requiredString(*colour, "yCbCrMatrix", path)};
    }
    return s;
}

// MARK: - Bitrate ladder

int64_t VideoEncoderSettings::recommendedBitrate() const {
    const bool screen = contentType == ContentType::screenContent;
    double base;
    if (width >= 3840 || height >= 2160)
        base = 32'000'000;
    else if (width >= 2560 || height >= 1440)
        base = 16'000'000;
    else if (width >= 1920 || height >= 1080)
        base = screen ? 8'000'000 : 9'000'000;
    else if (width >= 1280 || height >= 720)
        base = screen ? 5'000'000 : 6'000'000;
    else
        base = screen ? 3'000'000 : 4'000'000;

    switch (quality) {
        case Quality::low:
            base *= 0.5;
            break;
        case Quality::medium:
            break;
        case Quality::high:
            base *= 1.5;
            break;
        case Quality::lossless:
            base *= 3;
            break;
    }
    if (frameRate > 30) base *= static_cast<double>(frameRate) / 30.0;
    if (contentType == ContentType::mixed) base *= 1.1;
    const double clamped = std::clamp(std::trunc(base), 1'000'000.0, 100'000'000.0);
    return static_cast<int64_t>(clamped);
}

// MARK: - Levels

int VideoEncoderSettings::lowestH264Level(int width, int height, double frameRate, int64_t bitRate,
                                          int floor) {
    const int64_t mbWidth = (std::max(width, 1) + 15) / 16;
    const int64_t mbHeight = (std::max(height, 1) + 15) / 16;
    const int64_t frameSize = mbWidth * mbHeight;
    const double macroblockRate = static_cast<double>(frameSize) * std::max(frameRate, 0.0);
    for (const auto& l : kLevels) {
        if (l.level < floor) continue;
        // A side may not exceed sqrt(8 * MaxFS) macroblocks.
        const double maxSide = std::sqrt(8.0 * static_cast<double>(l.frameSize));
        if (frameSize > l.frameSize || mbWidth > maxSide || mbHeight > maxSide) continue;
        if (macroblockRate > static_cast<double>(l.macroblocksPerSecond)) continue;
        if (bitRate > h264LevelMaximumBitRate(l.level)) continue;
        return l.level;
    }
    return 0;
}

int64_t VideoEncoderSettings::h264LevelMaximumBitRate(int level) {
    const auto* l = limitsOf(level);
    return l ? l->bitRate * 1250 : 0;  // 1000 bit/s x 1.25 for High
}

int64_t VideoEncoderSettings::h264LevelMaximumBuffer(int level) {
    const auto* l = limitsOf(level);
    return l ? l->buffer * 1250 : 0;
}

int VideoEncoderSettings::h264Level(std::optional<int64_t> overridingBitrate) const {
    const int64_t bitRate = overridingBitrate.value_or(recommendedBitrate());
    const int floor = floorLevelForSize(width, height);
    int level = lowestH264Level(width, height, frameRate, bitRate, floor);
    if (level == 0)  // beyond every level's limits: the largest one, and let the encoder cope
        level = kLevels.back().level;
    return level;
}

std::string VideoEncoderSettings::profileLevel(std::optional<int64_t> overridingBitrate) const {
    const int floor = floorLevelForSize(width, height);
    if (floor == 0) return "H264_High_AutoLevel";
    const int level = h264Level(overridingBitrate);
    return fmt::format("H264_High_{}_{}", level / 10, level % 10);
}

// MARK: - Writer settings

VideoOutputSettings VideoEncoderSettings::h264Settings(std::optional<int64_t> overridingBitrate) const {
    VideoOutputSettings s;
    s.codec = std::string(VideoOutputSettings::codecH264);
    s.width = width;
    s.height = height;
    s.scalingMode = std::string(VideoOutputSettings::scalingModeResizeAspect);
    s.compression.averageBitRate = overridingBitrate.value_or(recommendedBitrate());
    s.compression.profileLevel = profileLevel(overridingBitrate);
    s.compression.level = h264Level(overridingBitrate);
    s.compression.maxKeyFrameInterval = keyframeInterval();
    s.compression.expectedSourceFrameRate = frameRate;
    s.compression.allowFrameReordering = false;
    s.compression.maxKeyFrameIntervalDuration = 2.0;
    if (contentType == ContentType::screenContent)
        s.compression.entropyMode = std::string(VideoOutputSettings::entropyModeCABAC);
    const std::string bt709(VideoOutputSettings::colorITU_R_709_2);
    s.colorProperties = VideoOutputSettings::ColorProperties{bt709, bt709, bt709};
    return s;
}

VideoOutputSettings VideoEncoderSettings::hevcSettings() const {
    VideoOutputSettings s;
    s.codec = std::string(VideoOutputSettings::codecHEVC);
    s.width = width;
    s.height = height;
    s.scalingMode = std::string(VideoOutputSettings::scalingModeResizeAspect);
    s.compression.averageBitRate =
        static_cast<int64_t>(std::trunc(static_cast<double>(recommendedBitrate()) * 0.7));
    s.compression.maxKeyFrameInterval = keyframeInterval();
    s.compression.expectedSourceFrameRate = frameRate;
    s.compression.allowFrameReordering = false;
    return s;
}

// MARK: - Reading and checking settings dictionaries

std::optional<int64_t> VideoEncoderSettings::averageBitrate(const Json& settings) {
    if (!settings.is_object()) return std::nullopt;
    auto c = settings.find(std::string(kKeyCompression));
    if (c == settings.end() || !c->is_object()) return std::nullopt;
    auto b = c->find(std::string(kKeyAverageBitRate));
    if (b == c->end() || !b->is_number_integer()) return std::nullopt;
    if (b->is_number_unsigned() && b->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return b->get<int64_t>();
}

VideoEncoderSettings::Validation VideoEncoderSettings::validate(const Json& settings) {
    Validation result;
    auto fail = [&](std::string text) {
        result.errors.push_back(std::move(text));
        result.valid = false;
    };
    const bool isObject = settings.is_object();
    if (!isObject || !settings.contains(std::string(kKeyCodec))) {
        fail("Missing video codec");
        return result;
    }
    auto positiveInt = [&](std::string_view key) -> std::optional<int64_t> {
        auto it = settings.find(std::string(key));
        if (it == settings.end() || !it->is_number_integer()) return std::nullopt;
        if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            return std::nullopt;
        const int64_t v = it->get<int64_t>();
        return v > 0 ? std::optional<int64_t>(v) : std::nullopt;
    };
    const auto width = positiveInt(kKeyWidth);
    if (!width) {
        fail("Invalid or missing video width");
        return result;
    }
    const auto height = positiveInt(kKeyHeight);
    if (!height) {
        fail("Invalid or missing video height");
        return result;
    }
    if (*width % 2 != 0) fail("Video width must be even (H.264 requirement)");
    if (*height % 2 != 0) fail("Video height must be even (H.264 requirement)");

    if (auto b = averageBitrate(settings)) {
        if (*b < 1'000'000)
            fail("Bitrate too low (minimum 1Mbps for acceptable quality)");
        else if (*b > 100'000'000)
            fail("Bitrate too high (maximum 100Mbps)");
        // Pixel counts beyond int64 are impossible for positive int64 sides only in theory; saturate.
        const double pixels = static_cast<double>(*width) * static_cast<double>(*height);
        int64_t minimum;
        int named;
        if (pixels >= 8'294'400) {
            minimum = 25'000'000;
            named = 25;
        } else if (pixels >= 3'686'400) {
            minimum = 12'000'000;
            named = 12;
        } else if (pixels >= 2'073'600) {
            minimum = 5'000'000;
            named = 5;
        } else if (pixels >= 921'600) {
            minimum = 2'500'000;
            named = 2;
        } else {
            minimum = 1'000'000;
            named = 1;
        }
        if (*b < minimum)
            fail(fmt::format("Bitrate {}Mbps too low for {}x{} - recommend at least {}Mbps", *b / 1'000'000,
                             *width, *height, named));
    }
    return result;
}

// MARK: - Enumerations

std::string_view rawValue(VideoEncoderSettings::ContentType value) {
    switch (value) {
        case VideoEncoderSettings::ContentType::screenContent:
            return "screenContent";
        case VideoEncoderSettings::ContentType::cameraContent:
            return "cameraContent";
        case VideoEncoderSettings::ContentType::mixed:
            return "mixed";
    }
    return "screenContent";
}

std::string_view rawValue(VideoEncoderSettings::Quality value) {
    switch (value) {
        case VideoEncoderSettings::Quality::low:
            return "low";
        case VideoEncoderSettings::Quality::medium:
            return "medium";
        case VideoEncoderSettings::Quality::high:
            return "high";
        case VideoEncoderSettings::Quality::lossless:
            return "lossless";
    }
    return "high";
}

std::optional<VideoEncoderSettings::ContentType> contentTypeFromRawValue(std::string_view raw) {
    using C = VideoEncoderSettings::ContentType;
    for (C c : {C::screenContent, C::cameraContent, C::mixed})
        if (rawValue(c) == raw) return c;
    return std::nullopt;
}

std::optional<VideoEncoderSettings::Quality> qualityFromRawValue(std::string_view raw) {
    using Q = VideoEncoderSettings::Quality;
    for (Q q : {Q::low, Q::medium, Q::high, Q::lossless})
        if (rawValue(q) == raw) return q;
    return std::nullopt;
}

Json toJson(VideoEncoderSettings::ContentType value) {
    return Json{{std::string(rawValue(value)), Json::object()}};
}
Json toJson(VideoEncoderSettings::Quality value) {
    return Json{{std::string(rawValue(value)), Json::object()}};
}

namespace {

template <typename T, typename FromRaw>
T singleKeyCase(const Json& json, FromRaw fromRaw) {
    if (!json.is_object())
        throw JsonError("Expected to decode Dictionary<String, Any> but found another type instead.");
    std::optional<T> found;
    int count = 0;
    const Json* payload = nullptr;
    for (const auto& [key, value] : json.items()) {
        if (auto c = fromRaw(key)) {
            found = c;
            payload = &value;
            ++count;
        }
    }
    if (count != 1) throw JsonError("Invalid number of keys found, expected one.");
    if (!payload->is_object())
        throw JsonError("Expected to decode Dictionary<String, Any> but found another type instead.");
    return *found;
}

}  // namespace

VideoEncoderSettings::ContentType contentTypeFromJson(const Json& json) {
    return singleKeyCase<VideoEncoderSettings::ContentType>(json, contentTypeFromRawValue);
}

VideoEncoderSettings::Quality qualityFromJson(const Json& json) {
    return singleKeyCase<VideoEncoderSettings::Quality>(json, qualityFromRawValue);
}

}  // namespace doziv
