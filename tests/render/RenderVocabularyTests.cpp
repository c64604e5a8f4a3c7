#include "Render/RenderError.h"
#include "Render/RenderQualityPreset.h"
#include "Render/ZoomAudioMix.h"
#include "Render/ZoomExportBitrate.h"
#include "Render/ZoomExportCodec.h"
#include "Render/ZoomExportWriter.h"
#include "Render/ZoomPostRenderer.h"
#include "Utilities/FileSystem.h"
#include "Video/AssetWriter.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace doziv {
namespace {

TEST(RenderVocabulary, BitrateTable) {
    using Q = RenderQualityPreset;
    using C = ZoomExportCodec;
    struct Case {
        double w, h, fps;
        Q quality;
        C codec;
        int64_t expected;
    };
    const Case cases[] = {
        {1920, 1080, 30, Q::automatic, C::h264, 8'000'000},
        {1080, 1920, 30, Q::automatic, C::h264, 8'000'000},
        {1920, 1080, 60, Q::automatic, C::h264, 12'000'000},
        {1920, 1080, 30.5, Q::automatic, C::h264, 12'000'000},
        {1920, 1080, 30, Q::fast, C::h264, 5'000'000},
        {1920, 1080, 30, Q::automatic, C::hevc, 4'800'000},
        {1280, 720, 30, Q::automatic, C::h264, 4'534'842},
        {2560, 1440, 30, Q::automatic, C::h264, 14'222'222},
        {3840, 2160, 30, Q::automatic, C::h264, 32'000'000},
        {3840, 2160, 30, Q::best, C::h264, 40'000'000},
        {320, 240, 30, Q::automatic, C::h264, 1'000'000},
        {0, 0, 30, Q::automatic, C::h264, 1'000'000},
        {16384, 16384, 120, Q::best, C::h264, 40'000'000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomExportBitrate::target(c.w, c.h, c.fps, c.quality, c.codec), c.expected)
            << c.w << "x" << c.h << " @" << c.fps << " " << rawValue(c.quality) << " " << rawValue(c.codec);
}

TEST(RenderVocabulary, PresetsAndCodecsReadOnlyTheirExactTexts) {
    EXPECT_EQ(renderQualityPresetFromRawValue("auto"), RenderQualityPreset::automatic);
    EXPECT_EQ(renderQualityPresetFromRawValue("fast"), RenderQualityPreset::fast);
    EXPECT_EQ(renderQualityPresetFromRawValue("best"), RenderQualityPreset::best);
    EXPECT_EQ(renderQualityPresetFromRawValue("Best"), std::nullopt);
    EXPECT_EQ(zoomExportCodecFromRawValue("h264"), ZoomExportCodec::h264);
    EXPECT_EQ(zoomExportCodecFromRawValue("hevc"), ZoomExportCodec::hevc);
    EXPECT_EQ(zoomExportCodecFromRawValue("H264"), std::nullopt);
    EXPECT_EQ(zoomExportCodecFromRawValue(""), std::nullopt);
    for (auto p : {RenderQualityPreset::automatic, RenderQualityPreset::fast, RenderQualityPreset::best})
        EXPECT_EQ(renderQualityPresetFromRawValue(rawValue(p)), p);
}

TEST(RenderVocabulary, ErrorTextsAndEquality) {
    EXPECT_EQ(RenderError::cancelled().description(), "Render cancelled");
    EXPECT_EQ(RenderError::noVideoTrack().description(), "Master has no video track");
    EXPECT_EQ(RenderError::audioTrackMismatch().description(), "Rendered output is missing audio tracks");
    EXPECT_EQ(RenderError::invalidInput().description(), "Invalid render input");
    EXPECT_EQ(RenderError::exportSessionCreationFailed().description(), "Failed to create export session");
    EXPECT_EQ(RenderError::exportFailed(std::make_exception_ptr(Error("boom"))).description(),
              "Export failed: boom");
    EXPECT_EQ(
        RenderError::insufficientDiskSpace(1'200'000, 1'199'999).description(),
        "Not enough free disk space to render: need about 1.2 MB, only 1.2 MB available. Free up space and "
        "try again.");
    const auto full = RenderError::insufficientDiskSpace(0, 5'000'000'000).description();
    EXPECT_EQ(full,
              "The disk ran out of space while rendering (only 5.00 GB left). Free up space and try again.");

    EXPECT_EQ(RenderError::exportFailed(nullptr),
              RenderError::exportFailed(std::make_exception_ptr(Error("x"))));
    EXPECT_EQ(RenderError::insufficientDiskSpace(1, 2), RenderError::insufficientDiskSpace(1, 2));
    EXPECT_FALSE(RenderError::insufficientDiskSpace(1, 2) == RenderError::insufficientDiskSpace(1, 3));
    EXPECT_FALSE(RenderError::cancelled() == RenderError::noVideoTrack());
}

// An error wrapped `levels` times around the innermost one.
std::exception_ptr nested(std::exception_ptr inner, int levels) {
    for (int i = 0; i < levels; ++i) {
        try {
            try {
                std::rethrow_exception(inner);
            } catch (...) {
                std::throw_with_nested(Error("level " + std::to_string(i)));
            }
        } catch (...) {
            inner = std::current_exception();
        }
    }
    return inner;
}

TEST(RenderVocabulary, DiskFullErrorsAreRecognisedUpToFourLevelsDeep) {
    auto posix = [](int code) {
        return std::make_exception_ptr(std::system_error(code, std::generic_category()));
    };
    struct Case {
        std::exception_ptr error;
        bool full;
        const char* what;
    };
    const Case cases[] = {
        {posix(ENOSPC), true, "ENOSPC"},
        {posix(EDQUOT), true, "EDQUOT"},
        {posix(EFBIG), true, "EFBIG"},
        {posix(EIO), false, "EIO"},
        {std::make_exception_ptr(AssetWriterError("Cannot write a packet: No space left on device", ENOSPC)),
         true, "writer ENOSPC"},
        {std::make_exception_ptr(FileSystemError("write", "/x", EDQUOT)), true, "file EDQUOT"},
        {std::make_exception_ptr(AssetWriterError("Cannot write a packet")), false, "writer without errno"},
        {nested(posix(ENOSPC), 2), true, "two levels"},
        {nested(posix(ENOSPC), 4), true, "four levels"},
        {nested(posix(ENOSPC), 6), false, "six levels"},
        {nullptr, false, "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZoomPostRenderer::isDiskFullError(c.error), c.full) << c.what;
}

TEST(RenderVocabulary, ExportFailuresMapToDiskFullOrExportFailed) {
    test::TemporaryFolder folder(fs::privateTemporaryDirectory(), "render-map-");
    const auto out = folder.path() / "out.mp4";
    const auto full =
        ZoomPostRenderer::mapExportFailure(std::make_exception_ptr(AssetWriterError("write", ENOSPC)), out);
    EXPECT_EQ(full.code(), RenderErrorCode::insufficientDiskSpace);
    EXPECT_EQ(full.requiredBytes(), 0u);
    EXPECT_GT(full.availableBytes(), 0u);
    EXPECT_EQ(full.description().rfind("The disk ran out of space while rendering (only ", 0), 0u);
    EXPECT_EQ(ZoomPostRenderer::mapExportFailure(std::make_exception_ptr(Error("bad")), out).code(),
              RenderErrorCode::exportFailed);
    EXPECT_EQ(ZoomPostRenderer::mapExportFailure(nullptr, out).code(), RenderErrorCode::exportFailed);
}

TEST(RenderVocabulary, DiskPreCheckSkipsAnEmptyMasterAndPassesWithRoom) {
    test::TemporaryFolder folder(fs::privateTemporaryDirectory(), "render-disk-");
    const auto empty = folder.path() / "empty.mp4";
    std::ofstream(empty).close();
    EXPECT_NO_THROW(ZoomPostRenderer::checkDiskSpaceForRender(empty, 1.2));
    const auto small = folder.path() / "small.mp4";
    std::ofstream(small) << "0123456789";
    EXPECT_NO_THROW(ZoomPostRenderer::checkDiskSpaceForRender(small, 1.2));
    // No volume holds a million times a large file's worth of room.
    try {
        ZoomPostRenderer::checkDiskSpaceForRender(small, 1e18);
        FAIL() << "no error";
    } catch (const RenderError& error) {
        EXPECT_EQ(error.code(), RenderErrorCode::insufficientDiskSpace);
        EXPECT_EQ(error.requiredBytes(), static_cast<uint64_t>(1e19));
    }
}

TEST(RenderVocabulary, ExportTimeRange) {
    using R = std::optional<std::pair<double, double>>;
    struct Case {
        R trim;
        double duration;
        R expected;
    };
    const Case cases[] = {
        {std::nullopt, 10, std::nullopt},
        {std::make_pair(0.0, 0.5), 10, std::nullopt},
        {std::make_pair(0.0005, 10 - 0.0005), 10, std::nullopt},
        {std::make_pair(2.0, 5.0), 10, std::make_pair(2.0, 5.0)},
        {std::make_pair(8.0, 15.0), 10, std::make_pair(8.0, 10.0)},
        {std::make_pair(-3.0, 4.0), 10, std::make_pair(0.0, 4.0)},
        {std::make_pair(2.0, 5.0), 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ZoomPostRenderer::exportTimeRange(c.trim, c.duration), c.expected);
    EXPECT_EQ(ZoomPostRenderer::defaultOutputURL("/v/Demo.mov"), std::filesystem::path("/v/Demo-zoomed.mp4"));
}

TEST(RenderVocabulary, WriterVideoSettings) {
    struct Case {
        double w, h, frameDuration;
        int width, height, fps, keyframes, level;
    };
    const Case cases[] = {
        {1919.6, 1080.4, 1.0 / 30, 1920, 1080, 30, 60, 41},
        {1921, 1081, 1.0 / 30, 1920, 1080, 30, 60, 41},
        {1, 1, 1.0 / 30, 2, 2, 30, 60, 40},
        {1280, 720, 1.0 / 30, 1280, 720, 30, 60, 40},
        // The frame size alone would allow 4.1; sixty of them a second need 4.2.
        {1920, 1080, 1.0 / 60, 1920, 1080, 60, 120, 42},
        {2560, 1440, 1.0 / 60, 2560, 1440, 60, 120, 51},
        {1920, 1080, 0, 1920, 1080, 30, 60, 41},
    };
    for (const auto& c : cases) {
        const int fps = ZoomExportWriter::frameRate(c.frameDuration);
        EXPECT_EQ(fps, c.fps);
        const auto s = ZoomExportWriter::videoSettings(c.w, c.h, fps, 8'000'000, ZoomExportCodec::h264);
        EXPECT_EQ(s.width, c.width) << c.w;
        EXPECT_EQ(s.height, c.height) << c.h;
        EXPECT_EQ(s.compression.maxKeyFrameInterval, c.keyframes);
        EXPECT_FALSE(s.compression.allowFrameReordering);
        EXPECT_EQ(s.compression.entropyMode, "CABAC");
        EXPECT_EQ(s.compression.averageBitRate, 8'000'000);
        EXPECT_EQ(s.compression.level, c.level) << c.w << "x" << c.h << "@" << fps;
        ASSERT_TRUE(s.colorProperties);
        EXPECT_EQ(s.colorProperties->colorPrimaries, "ITU_R_709_2");
        EXPECT_EQ(s.scalingMode, "ResizeAspectFill");
    }
    const auto hevc = ZoomExportWriter::videoSettings(1920, 1080, 30, 4'800'000, ZoomExportCodec::hevc);
    EXPECT_EQ(hevc.compression.averageBitRate, 4'800'000);
    ASSERT_TRUE(hevc.colorProperties);
    EXPECT_EQ(hevc.colorProperties->yCbCrMatrix, "ITU_R_709_2");
}

TEST(RenderVocabulary, WriterAudioSettings) {
    struct Case {
        std::optional<AudioFormat> source;
        int rate, channels;
        int64_t bitrate;
    };
    const Case cases[] = {
        {std::nullopt, 48000, 2, 192000},          {AudioFormat{96000, 2}, 48000, 2, 192000},
        {AudioFormat{22050, 1}, 22050, 1, 88200},  // 22 050 x 4: the ceiling without a listed range
        {AudioFormat{48000, 1}, 48000, 1, 128000}, {AudioFormat{48000, 6}, 48000, 2, 192000},
        {AudioFormat{8000, 1}, 8000, 1, 32000},
    };
    for (const auto& c : cases) {
        const auto s = ZoomExportWriter::aacSettings(c.source);
        EXPECT_EQ(s.sampleRate, c.rate);
        EXPECT_EQ(s.channels, c.channels);
        EXPECT_EQ(s.bitRate, c.bitrate);
    }
    using L = std::vector<std::pair<double, double>>;
    EXPECT_EQ(ZoomExportWriter::aacBitrate(192000, L{{64000, 320000}}), 192000);
    EXPECT_EQ(ZoomExportWriter::aacBitrate(192000, L{{64000, 128000}, {160000, 256000}}), 192000);
    EXPECT_EQ(ZoomExportWriter::aacBitrate(192000, L{{64000, 128000}}), 128000);
    EXPECT_EQ(ZoomExportWriter::aacBitrate(32000, L{{64000, 128000}, {48000, 96000}}), 48000);
    EXPECT_EQ(ZoomExportWriter::aacBitrate(192000, L{{0, 0}}), std::nullopt);
    EXPECT_EQ(ZoomExportWriter::aacBitrate(192000, 48000, 2), 192000);
    EXPECT_EQ(ZoomExportWriter::aacBitrate(128000, 8000, 1), 32000);
}

TEST(RenderVocabulary, AudioMixEnvelope) {
    EXPECT_FALSE(ZoomAudioMix::build(10, 1, std::nullopt));
    EXPECT_FALSE(ZoomAudioMix::build(10, 1, ZoomAudioEdit{1.0005, {}}));
    EXPECT_FALSE(ZoomAudioMix::build(10, 1, ZoomAudioEdit{1, {{1.0, 1.05, std::nullopt}}}));
    EXPECT_FALSE(ZoomAudioMix::build(10, 0, ZoomAudioEdit{0.5, {{1.0, 3.0, std::nullopt}}}));

    const auto lowered = ZoomAudioMix::build(10, 1, ZoomAudioEdit{0.5, {{2.0, 5.0, 0.5}}});
    ASSERT_TRUE(lowered);
    EXPECT_FLOAT_EQ(lowered->volume(), 0.5f);
    using Ramp = ZoomAudioMix::Ramp;
    ASSERT_EQ(lowered->ramps().size(), 2u);
    EXPECT_NEAR(lowered->ramps()[0].start, 2.0, 1e-9);
    EXPECT_NEAR(lowered->ramps()[0].duration, 0.02, 1e-9);
    EXPECT_NEAR(lowered->ramps()[1].start, 4.98, 1e-9);
    EXPECT_EQ(lowered->ramps()[0].to, 0.25f);
    EXPECT_EQ(lowered->ramps()[1].to, 0.5f);
    struct Probe {
        double t;
        float gain;
    };
    for (const auto& p : {Probe{0, 0.5f}, Probe{1.99, 0.5f}, Probe{2.01, 0.375f}, Probe{3, 0.25f},
                          Probe{4.99, 0.375f}, Probe{6, 0.5f}})
        EXPECT_NEAR(lowered->gain(p.t), p.gain, 1e-4) << p.t;

    const auto silent = ZoomAudioMix::build(10, 2, ZoomAudioEdit{1, {{1.0, 2.0, std::nullopt}}});
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->ramps()[0], (Ramp{1.0, 0.02, 1.0f, 0.0f}));
    EXPECT_FLOAT_EQ(silent->gain(1.5), 0.0f);

    const auto mute = ZoomAudioMix::build(10, 1, ZoomAudioEdit{0, {{1.0, 2.0, std::nullopt}}});
    ASSERT_TRUE(mute);
    EXPECT_TRUE(mute->ramps().empty());
    EXPECT_FLOAT_EQ(mute->gain(0.5), 0.0f);

    AudioBuffer buffer;
    buffer.format = AudioFormat{100, 2};
    buffer.samples.assign(2 * 100, 1.0f);
    buffer.pts = MediaTime(150, 100);  // 1.5 s: inside the silent range
    silent->apply(buffer);
    EXPECT_FLOAT_EQ(buffer.samples[0], 0.0f);
    EXPECT_FLOAT_EQ(buffer.samples.back(), 1.0f);  // 2.49 s: after the range
}

}  // namespace
}  // namespace doziv
