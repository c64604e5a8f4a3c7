#include "Video/VideoEncoderSettings.h"

#include <gtest/gtest.h>

namespace doziv {
namespace {

using C = VideoEncoderSettings::ContentType;
using Q = VideoEncoderSettings::Quality;

TEST(VideoEncoderSettings, RecommendedBitrateLadder) {
    struct Case {
        int w, h, fps;
        C content;
        Q quality;
        int64_t expected;
    };
    const Case cases[] = {
        {1920, 1080, 30, C::screenContent, Q::high, 12'000'000},
        {3840, 2160, 60, C::screenContent, Q::high, 96'000'000},
        {2560, 1600, 60, C::mixed, Q::lossless, 100'000'000},  // 105.6 M clamped
        {1280, 720, 30, C::cameraContent, Q::medium, 6'000'000},
        {640, 480, 30, C::screenContent, Q::low, 1'500'000},
        {1919, 1080, 30, C::screenContent, Q::medium, 8'000'000},  // 1080 tier by height
        {1920, 1079, 30, C::screenContent, Q::medium, 8'000'000},  // by width
        {1919, 1079, 30, C::screenContent, Q::medium, 5'000'000},  // 720 tier
        {1280, 720, 31, C::screenContent, Q::medium, 5'166'666},   // x 31/30, truncated
        {1920, 1080, 30, C::mixed, Q::high, 14'850'000},
        {2560, 1440, 30, C::cameraContent, Q::low, 8'000'000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoEncoderSettings(c.w, c.h, c.fps, c.content, c.quality).recommendedBitrate(),
                  c.expected)
            << c.w << "x" << c.h << "@" << c.fps;
}

TEST(VideoEncoderSettings, ProfileLevelFollowsSizeAndFitsTheFrameRate) {
    struct Case {
        int w, h, fps;
        std::string profile;
        int level;
    };
    const Case cases[] = {
        {1280, 720, 30, "H264_High_4_0", 40},
        {1280, 720, 60, "H264_High_4_0", 40},
        {640, 480, 30, "H264_High_4_0", 40},
        {1920, 1080, 30, "H264_High_4_1", 41},
        {1280, 800, 30, "H264_High_4_1", 41},
        // 4.1 carries 245,760 macroblocks/s; 1080p60 needs 489,600, so 4.2.
        {1920, 1080, 60, "H264_High_4_2", 42},
        {1280, 720, 120, "H264_High_4_2", 42},
        {2560, 1440, 30, "H264_High_AutoLevel", 50},
        {3840, 2160, 30, "H264_High_AutoLevel", 51},
        {3840, 2160, 60, "H264_High_AutoLevel", 52},
    };
    for (const auto& c : cases) {
        VideoEncoderSettings s(c.w, c.h, c.fps, C::screenContent, Q::high);
        EXPECT_EQ(s.profileLevel(), c.profile) << c.w << "x" << c.h << "@" << c.fps;
        EXPECT_EQ(s.h264Level(), c.level) << c.w << "x" << c.h << "@" << c.fps;
    }
    // A bit rate beyond High 4.0's 25 Mbit/s lifts a 720p stream to 4.1.
    VideoEncoderSettings lossless(1280, 720, 60, C::screenContent, Q::lossless);
    EXPECT_EQ(lossless.recommendedBitrate(), 30'000'000);
    EXPECT_EQ(lossless.profileLevel(), "H264_High_4_1");
}

TEST(VideoEncoderSettings, H264SettingsCarryEveryOption) {
    VideoEncoderSettings s(1920, 1080, 30, C::screenContent, Q::high);
    const auto h264 = s.h264Settings();
    EXPECT_EQ(h264.codec, "avc1");
    EXPECT_EQ(h264.width, 1920);
    EXPECT_EQ(h264.height, 1080);
    EXPECT_EQ(h264.compression.averageBitRate, 12'000'000);
    EXPECT_EQ(h264.compression.profileLevel, "H264_High_4_1");
    EXPECT_EQ(h264.compression.maxKeyFrameInterval, 60);
    EXPECT_EQ(h264.compression.expectedSourceFrameRate, 30);
    EXPECT_FALSE(h264.compression.allowFrameReordering);
    EXPECT_EQ(h264.compression.maxKeyFrameIntervalDuration, 2.0);
    EXPECT_EQ(h264.compression.entropyMode, "CABAC");
    ASSERT_TRUE(h264.colorProperties);
    EXPECT_EQ(h264.colorProperties->colorPrimaries, "ITU_R_709_2");
    EXPECT_EQ(h264.colorProperties->transferFunction, "ITU_R_709_2");
    EXPECT_EQ(h264.colorProperties->yCbCrMatrix, "ITU_R_709_2");

    EXPECT_EQ(s.h264Settings(20'000'000).compression.averageBitRate, 20'000'000);
    EXPECT_FALSE(VideoEncoderSettings(1920, 1080, 30, C::cameraContent, Q::high)
                     .h264Settings()
                     .compression.entropyMode);
    EXPECT_FALSE(
        VideoEncoderSettings(1920, 1080, 30, C::mixed, Q::high).h264Settings().compression.entropyMode);

    // The dictionary form round-trips.
    const auto back = VideoOutputSettings::fromJson(h264.toJson());
    EXPECT_EQ(back.toJson(), h264.toJson());
    EXPECT_EQ(VideoEncoderSettings::averageBitrate(h264), 12'000'000);
}

TEST(VideoEncoderSettings, HevcSettings) {
    const auto hevc = VideoEncoderSettings(1920, 1080, 30, C::screenContent, Q::high).hevcSettings();
    EXPECT_EQ(hevc.codec, "hvc1");
    EXPECT_EQ(hevc.compression.averageBitRate, 8'400'000);
    EXPECT_EQ(hevc.compression.maxKeyFrameInterval, 60);
    EXPECT_FALSE(hevc.compression.profileLevel);
    EXPECT_FALSE(hevc.colorProperties);
}

Json settingsDictionary(Json width, Json height, std::optional<Json> bitrate) {
    Json j{{"codec", "avc1"}, {"width", width}, {"height", height}};
    if (bitrate) j["compressionProperties"] = Json{{"averageBitRate", *bitrate}};
    return j;
}

TEST(VideoEncoderSettings, ValidateReportsProblemsInOrder) {
    struct Case {
        Json settings;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {Json{{"width", 1920}, {"height", 1080}}, {"Missing video codec"}},
        {settingsDictionary(1920.5, 1080, std::nullopt), {"Invalid or missing video width"}},
        {settingsDictionary(0, 1081, std::nullopt), {"Invalid or missing video width"}},
        {settingsDictionary(1920, "1080", std::nullopt), {"Invalid or missing video height"}},
        {settingsDictionary(1921, 1080, Json(4'000'000)),
         {"Video width must be even (H.264 requirement)",
          "Bitrate 4Mbps too low for 1921x1080 - recommend at least 5Mbps"}},
        {settingsDictionary(640, 480, Json(500'000)),
         {"Bitrate too low (minimum 1Mbps for acceptable quality)",
          "Bitrate 0Mbps too low for 640x480 - recommend at least 1Mbps"}},
        {settingsDictionary(1280, 720, Json(2'400'000)),
         {"Bitrate 2Mbps too low for 1280x720 - recommend at least 2Mbps"}},
        {settingsDictionary(3840, 2160, Json(200'000'000)), {"Bitrate too high (maximum 100Mbps)"}},
        {settingsDictionary(1921, 1081, Json("fast")),
         {"Video width must be even (H.264 requirement)", "Video height must be even (H.264 requirement)"}},
        {settingsDictionary(1920, 1080, Json(12'000'000)), {}},
    };
    for (const auto& c : cases) {
        const auto result = VideoEncoderSettings::validate(c.settings);
        EXPECT_EQ(result.errors, c.errors) << c.settings.dump();
        EXPECT_EQ(result.valid, c.errors.empty());
    }
    EXPECT_FALSE(VideoEncoderSettings::averageBitrate(settingsDictionary(1920, 1080, std::nullopt)));
    EXPECT_FALSE(VideoEncoderSettings::averageBitrate(settingsDictionary(1920, 1080, Json(1.5e6))));
}

TEST(VideoEncoderSettings, EnumerationsAreSingleKeyObjects) {
    EXPECT_EQ(toJson(C::screenContent).dump(), R"({"screenContent":{}})");
    EXPECT_EQ(toJson(Q::high).dump(), R"({"high":{}})");
    EXPECT_EQ(contentTypeFromJson(Json::parse(R"({"mixed":{}})")), C::mixed);
    EXPECT_EQ(qualityFromJson(Json::parse(R"({"lossless":{},"other":1})")), Q::lossless);
    for (const char* bad : {R"({})", R"({"other":{}})", R"({"low":{},"high":{}})"}) {
        try {
            qualityFromJson(Json::parse(bad));
            ADD_FAILURE() << bad;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.description(), "Invalid number of keys found, expected one.") << bad;
        }
    }
}

}  // namespace
}  // namespace doziv
