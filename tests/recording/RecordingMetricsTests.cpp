#include "Models/RecordingMetrics.h"
#include "Utilities/HostHardware.h"

#include <gtest/gtest.h>

using namespace doziv;

namespace {

RecordingMetrics makeMetrics() {
    return RecordingMetrics("E621E1F8-C36C-495A-93FC-0C247A3E6E5F", json::fromReferenceSeconds(800'000'000));
}

TEST(RecordingMetrics, StartsWithItsInitialValues) {
    auto metrics = makeMetrics();
    EXPECT_EQ(metrics.dropRate(), 0);
    EXPECT_FALSE(metrics.duration());
    EXPECT_FALSE(metrics.isAppleSilicon);
    EXPECT_EQ(metrics.cpuModel, HostHardware::cpuModel());
    EXPECT_FALSE(metrics.cpuModel.empty());
    EXPECT_EQ(metrics.recordingFPS, 30);
    EXPECT_EQ(metrics.resolution, "");
}

TEST(RecordingMetrics, DropRateAndPeak) {
    auto metrics = makeMetrics();
    metrics.framesDropped = 3;
    EXPECT_EQ(metrics.dropRate(), 0);  // nothing written yet
    metrics.framesWritten = 90;
    metrics.framesDropped = 10;
    EXPECT_DOUBLE_EQ(metrics.dropRate(), 0.1);

    metrics.recordFrameDrop(0.2);
    metrics.recordFrameDrop(0.05);
    EXPECT_EQ(metrics.peakDropRate, 0.2);
    EXPECT_EQ(metrics.framesDropped, 12);
    metrics.recordFrameWritten();
    metrics.recordAutoDowngrade();
    EXPECT_EQ(metrics.framesWritten, 91);
    EXPECT_EQ(metrics.autoDowngradeCount, 1);
}

TEST(RecordingMetrics, JsonWritesElevenKeysThenTwelveAfterFinalize) {
    auto metrics = makeMetrics();
    Json written = metrics.toJson();
    EXPECT_EQ(written.size(), 11u);
    EXPECT_FALSE(written.contains("endTime"));
    EXPECT_FALSE(written.contains("cursorHighlightStyle"));
    EXPECT_EQ(written["startTime"], 800'000'000.0);
    EXPECT_EQ(written["sessionId"], "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(written["overlaysActive"], Json::array());

    metrics.finalize(json::fromReferenceSeconds(800'000'090));
    EXPECT_EQ(metrics.duration(), 90.0);
    EXPECT_EQ(metrics.toJson().size(), 12u);
}

TEST(RecordingMetrics, JsonRoundTrip) {
    auto metrics = makeMetrics();
    metrics.framesWritten = 100;
    metrics.framesDropped = 2;
    metrics.peakDropRate = 0.125;
    metrics.overlaysActive = {"keystrokes", "clicks"};
    metrics.cursorHighlightStyle = "ring";
    metrics.resolution = "1920x1080";
    metrics.finalize(json::fromReferenceSeconds(800'000'010));

    auto read = RecordingMetrics::fromJson(Json::parse(json::dump(metrics.toJson())));
    EXPECT_EQ(read.toJson(), metrics.toJson());
    EXPECT_EQ(read.overlaysActive, metrics.overlaysActive);
    EXPECT_EQ(read.cursorHighlightStyle, "ring");
}

TEST(RecordingMetrics, ReadingFailsOnAMissingOrMistypedKey) {
    const Json good = makeMetrics().toJson();
    for (const char* key :
         {"sessionId", "startTime", "framesWritten", "framesDropped", "peakDropRate", "autoDowngradeCount",
          "overlaysActive", "cameraBlurEnabled", "isAppleSilicon", "recordingFPS", "resolution"}) {
        Json missing = good;
        missing.erase(key);
        EXPECT_THROW(RecordingMetrics::fromJson(missing), JsonError) << key;
    }
    Json mistyped = good;
    mistyped["framesWritten"] = "12";
    EXPECT_THROW(RecordingMetrics::fromJson(mistyped), JsonError);
    mistyped = good;
    mistyped["sessionId"] = "not-a-uuid";
    EXPECT_THROW(RecordingMetrics::fromJson(mistyped), JsonError);
    mistyped = good;
    mistyped["overlaysActive"] = Json::array({1});
    EXPECT_THROW(RecordingMetrics::fromJson(mistyped), JsonError);
}

}  // namespace
