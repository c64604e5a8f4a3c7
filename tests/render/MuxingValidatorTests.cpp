#include "Render/MuxingValidator.h"

#include "render/MediaFixtures.h"

#include <gtest/gtest.h>

#include <fstream>

namespace doziv {
namespace {

using test::makeClip;
using test::makeMedia;
using Status = MuxingValidator::ValidationResult::AVSyncStatus;

class MuxingValidatorTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder{std::filesystem::temp_directory_path(), "muxing-validator-"};
    MuxingValidator validator;

    std::filesystem::path bytes(const std::string& name, size_t count) {
        auto path = folder.path() / name;
        std::ofstream(path) << std::string(count, 'x');
        return path;
    }
};

TEST_F(MuxingValidatorTest, MissingFileHasOneErrorAndNothingElse) {
    const auto result = validator.validate(folder.path() / "none.mp4");
    EXPECT_FALSE(result.isValid);
    EXPECT_EQ(result.fileSize, 0u);
    EXPECT_EQ(result.errors, std::vector<std::string>{"File does not exist"});
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_FALSE(result.details.containerFormat);
    EXPECT_EQ(result.details.avSyncStatus, Status::unknown());
    EXPECT_FALSE(validator.quickValidate(folder.path() / "none.mp4"));
}

TEST_F(MuxingValidatorTest, SizeLimitsDifferBetweenTheTwoChecks) {
    const auto small = validator.validate(bytes("a.mp4", 1023));
    ASSERT_FALSE(small.errors.empty());
    EXPECT_EQ(small.errors[0], "File too small: 1023 bytes");
    EXPECT_EQ(small.fileSize, 1023u);

    const auto exact = validator.validate(bytes("b.mp4", 1024));
    ASSERT_FALSE(exact.errors.empty());
    EXPECT_EQ(exact.errors[0].rfind("Cannot load duration: ", 0), 0u) << exact.errors[0];
    EXPECT_EQ(exact.duration, 0);
    EXPECT_FALSE(validator.quickValidate(folder.path() / "b.mp4"));
}

TEST_F(MuxingValidatorTest, SoundFileGivesItsDetails) {
    const auto clip = makeClip(folder.path() / "take.mp4", 2, 25, "320x240");
    const auto result = validator.validate(clip);
    EXPECT_TRUE(result.isValid) << (result.errors.empty() ? "" : result.errors[0]);
    EXPECT_EQ(result.videoTrackCount, 1);
    EXPECT_EQ(result.audioTrackCount, 1);
    EXPECT_NEAR(result.duration, 2.0, 0.05);
    const auto& d = result.details;
    EXPECT_EQ(d.containerFormat, "MP4");
    EXPECT_EQ(d.videoCodec, "avc1");
    EXPECT_EQ(d.audioCodec, "mp4a");
    ASSERT_TRUE(d.videoDimensions);
    EXPECT_EQ(d.videoDimensions->width, 320);
    EXPECT_EQ(d.videoDimensions->height, 240);
    EXPECT_FLOAT_EQ(d.videoFrameRate.value_or(0), 25.0f);
    EXPECT_EQ(d.audiaSampleRate, 48000);
    EXPECT_EQ(d.audioChannels, 1);
    ASSERT_TRUE(d.estimatedBitrate);
    EXPECT_NEAR(*d.estimatedBitrate, result.fileSize * 8 / result.duration, 1);
    EXPECT_TRUE(d.hasValidTimestamps);
    EXPECT_EQ(d.avSyncStatus, Status::inSync());
    EXPECT_TRUE(validator.quickValidate(clip));
}

TEST_F(MuxingValidatorTest, DriftBetweenVideoAndAudioIsJudgedByItsSize) {
    struct Case {
        double videoLate;  // seconds the video starts after the audio; both end together
        Status::Kind kind;
        bool valid;
        std::string message;
    };
    const Case cases[] = {
        {0.12, Status::Kind::minorDrift, true, "Minor A/V drift detected: 120ms"},
        {0.32, Status::Kind::majorDrift, false, "Major A/V drift detected: 320ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.videoLate);
        // Matroska keeps the late start as it is; the movie then carries it in its edit list.
        const auto staged = makeMedia(
            folder.path() / "drift.mkv",
            fmt::format("-itsoffset {0} -f lavfi -i testsrc2=size=160x120:rate=25:d={1} -f lavfi -i "
                        "anullsrc=r=48000:cl=mono:d=2 -map 0:v -map 1:a -c:v libx264 -preset ultrafast "
                        "-c:a pcm_s16le",
                        c.videoLate, 2 - c.videoLate));
        const auto file =
            makeMedia(folder.path() / "drift.mov", fmt::format("-i '{}' -c copy -f mov", staged.string()));
        const auto result = validator.validate(file);
        EXPECT_EQ(result.details.avSyncStatus.kind(), c.kind);
        EXPECT_NEAR(result.details.avSyncStatus.milliseconds(), c.videoLate * 1000, 0.5);
        EXPECT_EQ(result.isValid, c.valid);
        const auto& messages = c.valid ? result.warnings : result.errors;
        EXPECT_NE(std::find(messages.begin(), messages.end(), c.message), messages.end())
            << (messages.empty() ? "none" : messages.back());
    }
}

TEST_F(MuxingValidatorTest, AudioOnlyFileIsValidWithoutSyncVerdict) {
    const auto file = makeMedia(folder.path() / "voice.m4a", "-f lavfi -i sine=f=300:d=2 -c:a aac");
    const auto result = validator.validate(file);
    EXPECT_TRUE(result.isValid);
    EXPECT_EQ(result.videoTrackCount, 0);
    EXPECT_EQ(result.audioTrackCount, 1);
    EXPECT_FALSE(result.details.videoCodec);
    EXPECT_FALSE(result.details.hasValidTimestamps);
    EXPECT_EQ(result.details.avSyncStatus, Status::unknown());
}

TEST_F(MuxingValidatorTest, TruncatedFileIsInvalid) {
    const auto clip = makeClip(folder.path() / "whole.mp4", 3);
    const auto size = std::filesystem::file_size(clip);
    std::filesystem::resize_file(clip, size / 2);
    const auto result = validator.validate(clip);
    EXPECT_FALSE(result.isValid);
    ASSERT_FALSE(result.errors.empty());
    EXPECT_EQ(result.errors.back().rfind("Cannot load duration: ", 0), 0u) << result.errors.back();
    EXPECT_FALSE(validator.quickValidate(clip));
}

TEST_F(MuxingValidatorTest, NameWithoutExtensionHasAnEmptyContainerFormat) {
    const auto file =
        makeMedia(folder.path() / "noextension",
                  "-f lavfi -i testsrc2=size=160x120:rate=10:d=1 -c:v libx264 -preset ultrafast -f mp4");
    const auto result = validator.validate(file);
    EXPECT_TRUE(result.isValid);
    EXPECT_EQ(result.details.containerFormat, "");
}

TEST(MuxingValidatorCodes, FourCharacterCodesKeepEveryByte) {
    EXPECT_EQ(MuxingValidator::fourCCToString(0x61766331), "avc1");
    EXPECT_EQ(MuxingValidator::fourCCToString(0x6c70636d), "lpcm");
    EXPECT_EQ(MuxingValidator::fourCCToString(0x61632d20), "ac- ");
}

}  // namespace
}  // namespace doziv
