#include "MediaTestSupport.h"
#include "Video/AssetReader.h"
#include "Video/VideoEncoderSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace doziv {
namespace {

using namespace doziv::testing;

// Writes `frames` solid BGRA frames at 30 fps and, when asked, a 440 Hz tone of `amplitude` alongside.
std::filesystem::path writeSolidClip(uint8_t r, uint8_t g, uint8_t b, int frames, float amplitude) {
    const auto path = temporaryMediaPath("reader-clip");
    AssetWriter writer(path);
    writer.setPrefersHardwareEncoder(false);
    auto video = writer.makeVideoInput(VideoEncoderSettings(320, 240, 30,
                                                            VideoEncoderSettings::ContentType::screenContent,
                                                            VideoEncoderSettings::Quality::high)
                                           .h264Settings());
    auto audio = writer.makeAudioInput();
    writer.add(video);
    writer.add(audio);
    EXPECT_TRUE(writer.startWriting());
    writer.startSession(MediaTime::zero());
    for (int i = 0; i < frames; ++i) {
        auto frame = VideoFrame::make(PixelFormat::BGRA, 320, 240);
        frame->fill(b, g, r, 255);
        frame->pts = MediaTime(i, 30);
        EXPECT_TRUE(video->waitUntilReadyForMoreMediaData());
        EXPECT_TRUE(video->append(frame));
        EXPECT_TRUE(audio->waitUntilReadyForMoreMediaData());
        EXPECT_TRUE(audio->append(sineBuffer({48000, 2}, int64_t(i) * 1600, 1600, 440, amplitude)));
    }
    EXPECT_EQ(finishAndWait(writer), AssetWriterStatus::completed);
    return path;
}

void expectCentre(const VideoFrame& frame, int r, int g, int b, int tolerance) {
    const uint8_t* p =
        frame.data() + static_cast<size_t>(frame.height() / 2) * frame.stride() + 4 * (frame.width() / 2);
    EXPECT_NEAR(p[2], r, tolerance);
    EXPECT_NEAR(p[1], g, tolerance);
    EXPECT_NEAR(p[0], b, tolerance);
    EXPECT_EQ(p[3], 255);
}

TEST(AssetReader, RoundTripsASolidColourAndTheTone) {
    const auto path = writeSolidClip(200, 60, 30, 30, 0.5f);
    AssetReader reader(path);
    ASSERT_TRUE(reader.videoTrack());
    ASSERT_TRUE(reader.audioTrack());
    EXPECT_EQ(reader.videoTrack()->codecName, "h264");
    EXPECT_EQ(reader.videoTrack()->width, 320);
    EXPECT_EQ(reader.audioTrack()->sampleRate, 48000);
    EXPECT_NEAR(reader.duration().seconds(), 1.0, 0.05);

    int count = 0;
    MediaTime previous = MediaTime::negativeInfinity();
    while (auto frame = reader.nextVideoFrame()) {
        EXPECT_EQ(frame->format(), PixelFormat::BGRA);
        EXPECT_GT(frame->pts, previous);
        previous = frame->pts;
        if (count == 0) {
            EXPECT_NEAR(frame->pts.seconds(), 0.0, 1e-6);
        }
        expectCentre(*frame, 200, 60, 30, 4);
        ++count;
    }
    EXPECT_EQ(count, 30);

    double sumSquares = 0;
    size_t samples = 0, frames = 0;
    while (auto buffer = reader.nextAudioBuffer()) {
        EXPECT_EQ(buffer->format.channels, 2);
        EXPECT_EQ(buffer->format.sampleRate, 48000);
        frames += buffer->frameCount();
        // Skip the encoder's first packets while it settles.
        if (frames > 4096 && frames < 44000)
            for (float v : buffer->samples) {
                sumSquares += double(v) * v;
                ++samples;
            }
    }
    EXPECT_NEAR(double(frames), 48000, 1024);
    ASSERT_GT(samples, 0u);
    EXPECT_NEAR(std::sqrt(sumSquares / double(samples)), 0.5 / std::sqrt(2.0), 0.02);
    std::filesystem::remove(path);
}

TEST(AssetReader, SeekResumesAtTheRequestedTime) {
    const auto path = writeSolidClip(20, 120, 220, 60, 0.25f);
    AssetReader reader(path);
    reader.seek(MediaTime(1, 1));
    auto frame = reader.nextVideoFrame();
    ASSERT_TRUE(frame);
    EXPECT_NEAR(frame->pts.seconds(), 1.0, 1.0 / 30 + 1e-6);
    auto audio = reader.nextAudioBuffer();
    ASSERT_TRUE(audio);
    EXPECT_NEAR(audio->pts.seconds(), 1.0, 0.001);
    int rest = 1;
    while (reader.nextVideoFrame()) ++rest;
    EXPECT_NEAR(rest, 30, 1);
    std::filesystem::remove(path);
}

// Files tagged with other matrices and ranges decode to the same colour.
TEST(AssetReader, HonoursTheFileMatrixAndRange) {
    struct Case {
        const char* matrix;
        const char* range;
        const char* tag;
        const char* rangeTag;
    };
    const Case cases[] = {
        {"bt709", "full", "bt709", "pc"},
        {"bt709", "limited", "bt709", "tv"},
        {"bt601", "limited", "smpte170m", "tv"},
    };
    for (const auto& c : cases) {
        const auto path = temporaryMediaPath("reader-tagged");
        const std::string command = std::string(
                                        "ffmpeg -v error -f lavfi -i color=c=0xC83C1E:s=64x64:d=0.2 -vf "
                                        "format=rgb24,scale=out_color_matrix=") +
                                    c.matrix + ":out_range=" + c.range + ",format=yuv420p -colorspace " +
                                    c.tag + " -color_range " + c.rangeTag + " -c:v libx264 -qp 0 '" +
                                    path.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        AssetReader reader(path, true, false);
        auto frame = reader.nextVideoFrame();
        ASSERT_TRUE(frame) << c.matrix << " " << c.range;
        SCOPED_TRACE(std::string(c.matrix) + " " + c.range);
        expectCentre(*frame, 0xC8, 0x3C, 0x1E, 4);
        std::filesystem::remove(path);
    }
}

TEST(AssetReader, RefusesWhatIsNotMedia) {
    const auto path = temporaryMediaPath("reader-junk");
    std::ofstream(path) << "not a movie";
    EXPECT_THROW(AssetReader reader(path), AssetReaderError);
    EXPECT_THROW(AssetReader reader(path.string() + ".missing"), AssetReaderError);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace doziv
