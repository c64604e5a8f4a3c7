#include "AllocationCounting.h"
#include "MediaTestSupport.h"
#include "Video/AssetReader.h"
#include "Video/AssetWriter.h"
#include "Video/VideoEncoderSettings.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace doziv {
namespace {

using namespace doziv::testing;
using C = VideoEncoderSettings::ContentType;
using Q = VideoEncoderSettings::Quality;

struct WriterSetup {
    std::unique_ptr<AssetWriter> writer;
    std::shared_ptr<AssetWriterInput> video;
    std::shared_ptr<AssetWriterInput> audio;
};

WriterSetup makeWriter(const std::filesystem::path& path, int width, int height, int fps, bool withAudio,
                       MediaTime fragmentInterval = MediaTime::invalid()) {
    WriterSetup s;
    s.writer = std::make_unique<AssetWriter>(path);
    s.writer->setPrefersHardwareEncoder(false);
    if (fragmentInterval.isValid()) s.writer->setMovieFragmentInterval(fragmentInterval);
    s.video = s.writer->makeVideoInput(
        VideoEncoderSettings(width, height, fps, C::screenContent, Q::high).h264Settings());
    EXPECT_TRUE(s.writer->canAdd(s.video));
    s.writer->add(s.video);
    if (withAudio) {
        s.audio = s.writer->makeAudioInput();
        s.writer->add(s.audio);
    }
    return s;
}

// A frame whose content moves with `index`, so the encoder has real work.
void paint(VideoFrame& frame, int index) {
    frame.fill(static_cast<uint8_t>(40 + index), 90, static_cast<uint8_t>(200 - index), 255);
    const int bar = (index * 16) % std::max(1, frame.width() - 32);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = bar; x < bar + 32; ++x) {
            uint8_t* p = frame.data() + static_cast<size_t>(y) * frame.stride() + 4 * x;
            p[0] = p[1] = p[2] = 250;
        }
}

void appendFrames(WriterSetup& s, FramePool& pool, int first, int count, int fps, bool withAudio) {
    const AudioFormat format{48000, 2};
    for (int i = first; i < first + count; ++i) {
        auto frame = pool.acquire();
        paint(*frame, i);
        frame->pts = MediaTime(i, fps);
        frame->duration = MediaTime(1, fps);
        ASSERT_TRUE(s.video->waitUntilReadyForMoreMediaData());
        ASSERT_TRUE(s.video->append(frame));
        if (withAudio) {
            ASSERT_TRUE(s.audio->waitUntilReadyForMoreMediaData());
            ASSERT_TRUE(
                s.audio->append(sineBuffer(format, int64_t(i) * 48000 / fps, 48000 / fps, 440, 0.5f)));
        }
    }
}

TEST(AssetWriter, WritesFiveSecondsOf1080p30WithAToneAsTaggedH264AndAAC) {
    const auto path = temporaryMediaPath("writer-1080p");
    auto s = makeWriter(path, 1920, 1080, 30, true);
    ASSERT_TRUE(s.writer->startWriting());
    EXPECT_EQ(s.writer->status(), AssetWriterStatus::writing);
    EXPECT_EQ(s.writer->videoEncoderName(), "libx264");
    s.writer->startSession(MediaTime::zero());
    auto pool = FramePool::make(PixelFormat::BGRA, 1920, 1080, 8);
    appendFrames(s, *pool, 0, 150, 30, true);
    ASSERT_EQ(finishAndWait(*s.writer), AssetWriterStatus::completed);
    EXPECT_FALSE(s.writer->error());

    const Json probed = probe(path, true);
    const Json* video = streamOfType(probed, "video");
    const Json* audio = streamOfType(probed, "audio");
    ASSERT_TRUE(video && audio) << probed.dump();
    EXPECT_EQ((*video)["codec_name"], "h264");
    EXPECT_EQ((*video)["profile"], "High");
    EXPECT_EQ((*video)["level"], 41);
    EXPECT_EQ((*video)["width"], 1920);
    EXPECT_EQ((*video)["height"], 1080);
    EXPECT_EQ((*video)["nb_read_frames"], "150");
    EXPECT_EQ((*video)["color_primaries"], "bt709");
    EXPECT_EQ((*video)["color_transfer"], "bt709");
    EXPECT_EQ((*video)["color_space"], "bt709");
    EXPECT_EQ((*video)["color_range"], "tv");
    EXPECT_EQ((*video).value("has_b_frames", -1), 0);
    EXPECT_EQ((*audio)["codec_name"], "aac");
    EXPECT_EQ((*audio)["sample_rate"], "48000");
    EXPECT_EQ((*audio)["channels"], 2);
    EXPECT_NEAR(std::stod((*video)["duration"].get<std::string>()), 5.0, 0.05);
    EXPECT_NEAR(std::stod((*audio)["duration"].get<std::string>()), 5.0, 0.05);
    EXPECT_NEAR(std::stod(probed["format"]["duration"].get<std::string>()), 5.0, 0.05);
    std::filesystem::remove(path);
}

TEST(AssetWriter, CancelStopsAndRemovesTheFile) {
    const auto path = temporaryMediaPath("writer-cancel");
    auto s = makeWriter(path, 320, 240, 30, true);
    ASSERT_TRUE(s.writer->startWriting());
    s.writer->startSession(MediaTime::zero());
    auto pool = FramePool::make(PixelFormat::BGRA, 320, 240);
    appendFrames(s, *pool, 0, 10, 30, true);
    EXPECT_TRUE(std::filesystem::exists(path));
    s.writer->cancelWriting();
    EXPECT_EQ(s.writer->status(), AssetWriterStatus::cancelled);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(s.video->isReadyForMoreMediaData());
    EXPECT_FALSE(s.video->append(pool->acquire()));
}

TEST(AssetWriter, DropsFramesWhoseTimeIsNotAfterThePreviousOne) {
    const auto path = temporaryMediaPath("writer-order");
    auto s = makeWriter(path, 320, 240, 30, false);
    ASSERT_TRUE(s.writer->startWriting());
    s.writer->startSession(MediaTime(10, 30));
    auto pool = FramePool::make(PixelFormat::BGRA, 320, 240);
    // Before the session, in order, repeated, backwards, in order.
    for (int index : {5, 10, 11, 11, 9, 12, 13}) {
        auto frame = pool->acquire();
        paint(*frame, index);
        frame->pts = MediaTime(index, 30);
        ASSERT_TRUE(s.video->waitUntilReadyForMoreMediaData());
        EXPECT_TRUE(s.video->append(frame));
    }
    // A frame of another size is refused at once.
    EXPECT_FALSE(s.video->append(VideoFrame::make(PixelFormat::BGRA, 640, 480)));
    ASSERT_EQ(finishAndWait(*s.writer), AssetWriterStatus::completed);
    const Json probed = probe(path, true);
    const Json* video = streamOfType(probed, "video");
    ASSERT_TRUE(video);
    EXPECT_EQ((*video)["nb_read_frames"], "4");
    EXPECT_NEAR(std::stod((*video)["duration"].get<std::string>()), 4.0 / 30, 0.01);
    std::filesystem::remove(path);
}

// BGRA and full-range NV12 frames are converted as they are appended: the writer keeps none of them
// once append returns, and their colours come back out of the file.
TEST(AssetWriter, ConvertsFramesAsTheyAreAppendedAndKeepsTheirColours) {
    struct Case {
        PixelFormat format;
        bool fullRange;
        uint8_t c0, c1, c2;  // B, G, R or Y, Cb, Cr
        int b, g, r;         // expected decoded colour
    };
    const Case cases[] = {
        {PixelFormat::BGRA, false, 30, 60, 200, 30, 60, 200},
        {PixelFormat::BGRA, false, 255, 255, 255, 255, 255, 255},
        {PixelFormat::NV12, true, 128, 128, 128, 128, 128, 128},
        {PixelFormat::NV12, false, 126, 128, 128, 128, 128, 128},
    };
    for (const auto& c : cases) {
        const auto path = temporaryMediaPath("writer-convert");
        auto s = makeWriter(path, 320, 240, 30, false);
        ASSERT_TRUE(s.writer->startWriting());
        s.writer->startSession(MediaTime::zero());
        for (int i = 0; i < 10; ++i) {
            auto frame = VideoFrame::make(c.format, 320, 240);
            frame->fill(c.c0, c.c1, c.c2, 255);
            frame->setFullRange(c.fullRange);
            frame->pts = MediaTime(i, 30);
            ASSERT_TRUE(s.video->waitUntilReadyForMoreMediaData());
            ASSERT_TRUE(s.video->append(frame));
            if (c.format == PixelFormat::BGRA || c.fullRange) {
                EXPECT_EQ(frame.use_count(), 1) << "frame " << i;
            }
        }
        ASSERT_EQ(finishAndWait(*s.writer), AssetWriterStatus::completed);
        AssetReader reader(path, true, false);
        int frames = 0;
        while (auto decoded = reader.nextVideoFrame()) {
            const uint8_t* p = decoded->data() + static_cast<size_t>(120) * decoded->stride() + 4 * 160;
            EXPECT_NEAR(p[0], c.b, 3) << "case " << int(c.c0) << " frame " << frames;
            EXPECT_NEAR(p[1], c.g, 3) << "case " << int(c.c0) << " frame " << frames;
            EXPECT_NEAR(p[2], c.r, 3) << "case " << int(c.c0) << " frame " << frames;
            ++frames;
        }
        EXPECT_EQ(frames, 10);
        std::filesystem::remove(path);
    }
}

// No memory for a converted frame: that append is refused without holding a queue slot, and later
// appends go on as usual.
TEST(AssetWriter, AFrameThatCannotBeConvertedIsRefusedAndWritingGoesOn) {
    const auto path = temporaryMediaPath("writer-no-memory");
    auto s = makeWriter(path, 320, 240, 30, false);
    ASSERT_TRUE(s.writer->startWriting());
    s.writer->startSession(MediaTime::zero());
    auto pool = FramePool::make(PixelFormat::BGRA, 320, 240);
    for (int i = 0; i < 12; ++i) {
        auto frame = pool->acquire();
        paint(*frame, i);
        frame->pts = MediaTime(i, 30);
        ASSERT_TRUE(s.video->waitUntilReadyForMoreMediaData());
        if (i < 6) {
            // Fails the converted frame's pixels (about 115 kB), nothing smaller.
            allocations::failAbove = 100'000;
            EXPECT_FALSE(s.video->append(frame)) << i;
            allocations::failAbove = SIZE_MAX;
            EXPECT_TRUE(s.video->isReadyForMoreMediaData());
        } else {
            EXPECT_TRUE(s.video->append(frame)) << i;
        }
    }
    ASSERT_EQ(finishAndWait(*s.writer), AssetWriterStatus::completed);
    const Json probed = probe(path, true);
    const Json* video = streamOfType(probed, "video");
    ASSERT_TRUE(video);
    EXPECT_EQ((*video)["nb_read_frames"], "6");
    std::filesystem::remove(path);
}

TEST(AssetWriter, ResamplesAudioOfAnyRateAndKeepsTheTail) {
    const auto path = temporaryMediaPath("writer-audio", ".m4a");
    AssetWriter writer(path);
    auto audio = writer.makeAudioInput();
    writer.add(audio);
    ASSERT_TRUE(writer.startWriting());
    writer.startSession(MediaTime::zero());
    const AudioFormat mono{44100, 1};
    // 1.25 s in odd-sized buffers: the last AAC packet is a partial one.
    for (int64_t first = 0; first < 55125; first += 441 * 3) {
        const int frames = static_cast<int>(std::min<int64_t>(441 * 3, 55125 - first));
        ASSERT_TRUE(audio->waitUntilReadyForMoreMediaData());
        ASSERT_TRUE(audio->append(sineBuffer(mono, first, frames, 440, 0.5f)));
    }
    ASSERT_EQ(finishAndWait(writer), AssetWriterStatus::completed);
    const Json probed = probe(path);
    const Json* stream = streamOfType(probed, "audio");
    ASSERT_TRUE(stream) << probed.dump();
    EXPECT_EQ((*stream)["sample_rate"], "48000");
    EXPECT_NEAR(std::stod((*stream)["duration"].get<std::string>()), 1.25, 0.01);
    std::filesystem::remove(path);
}

TEST(AssetWriter, FailuresCarryTheReasonAndNeverReportSuccess) {
    {
        const auto path = temporaryMediaPath("writer-exists");
        std::ofstream(path) << "keep me";
        auto s = makeWriter(path, 320, 240, 30, false);
        EXPECT_FALSE(s.writer->startWriting());
        EXPECT_EQ(s.writer->status(), AssetWriterStatus::failed);
        ASSERT_TRUE(s.writer->error());
        EXPECT_NE(s.writer->error()->description().find("already exists"), std::string::npos);
        EXPECT_EQ(fs::readFile(path), "keep me");
        std::filesystem::remove(path);
    }
    {
        const auto path = fs::privateTemporaryDirectory() / "no-such-folder" / "x.mp4";
        auto s = makeWriter(path, 320, 240, 30, false);
        EXPECT_FALSE(s.writer->startWriting());
        EXPECT_EQ(s.writer->status(), AssetWriterStatus::failed);
        ASSERT_TRUE(s.writer->error());
        EXPECT_NE(s.writer->error()->description().find("No such file or directory"), std::string::npos)
            << s.writer->error()->description();
        EXPECT_EQ(finishAndWait(*s.writer), AssetWriterStatus::failed);
    }
    {
        AssetWriter writer(temporaryMediaPath("writer-odd"));
        auto odd = writer.makeVideoInput(
            VideoEncoderSettings(321, 240, 30, C::screenContent, Q::high).h264Settings());
        EXPECT_FALSE(writer.canAdd(odd));
        EXPECT_THROW(writer.add(odd), AssetWriterError);
        // An input belongs to the writer that made it.
        AssetWriter other(temporaryMediaPath("writer-other"));
        auto foreign = other.makeAudioInput();
        EXPECT_FALSE(writer.canAdd(foreign));
        auto own = writer.makeAudioInput();
        EXPECT_TRUE(writer.canAdd(own));
        writer.add(own);
        EXPECT_FALSE(writer.canAdd(own));
    }
}

TEST(AssetWriter, FinishedFragmentedFileHasEveryFrameAndAudioGapsKeepTheirPlace) {
    const auto path = temporaryMediaPath("writer-fragmented");
    auto s = makeWriter(path, 320, 240, 30, true, MediaTime(600, 600));
    ASSERT_TRUE(s.writer->startWriting());
    s.writer->startSession(MediaTime::zero());
    auto pool = FramePool::make(PixelFormat::BGRA, 320, 240);
    appendFrames(s, *pool, 0, 30, 30, true);
    // Video goes on; the audio source falls silent for a second, then resumes at its true time.
    appendFrames(s, *pool, 30, 30, 30, false);
    s.audio->markAsFinished();
    EXPECT_FALSE(s.audio->append(sineBuffer({48000, 2}, 0, 1600, 440, 0.5f)));
    appendFrames(s, *pool, 60, 30, 30, false);
    ASSERT_EQ(finishAndWait(*s.writer), AssetWriterStatus::completed);

    const Json probed = probe(path, true);
    const Json* video = streamOfType(probed, "video");
    const Json* audio = streamOfType(probed, "audio");
    ASSERT_TRUE(video && audio) << probed.dump();
    EXPECT_EQ((*video)["nb_read_frames"], "90");
    EXPECT_NEAR(std::stod(probed["format"]["duration"].get<std::string>()), 3.0, 0.05);
    EXPECT_NEAR(std::stod((*audio)["duration"].get<std::string>()), 1.0, 0.05);
    std::filesystem::remove(path);
}

TEST(AssetWriter, AudioGapIsFilledSoLaterSamplesKeepTheirTime) {
    const auto path = temporaryMediaPath("writer-gap", ".m4a");
    AssetWriter writer(path);
    auto audio = writer.makeAudioInput();
    writer.add(audio);
    ASSERT_TRUE(writer.startWriting());
    writer.startSession(MediaTime::zero());
    const AudioFormat format{48000, 2};
    for (int64_t first : {0, 4800, 9600, 38400, 43200}) {  // 0.2 s, then a 0.6 s hole, then 0.2 s
        ASSERT_TRUE(audio->waitUntilReadyForMoreMediaData());
        ASSERT_TRUE(audio->append(sineBuffer(format, first, 4800, 440, 0.5f)));
    }
    ASSERT_EQ(finishAndWait(writer), AssetWriterStatus::completed);
    const Json* stream = nullptr;
    const Json probed = probe(path);
    stream = streamOfType(probed, "audio");
    ASSERT_TRUE(stream);
    EXPECT_NEAR(std::stod((*stream)["duration"].get<std::string>()), 1.0, 0.01);
    std::filesystem::remove(path);
}

size_t countOccurrences(const std::filesystem::path& path, std::string_view needle) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t count = 0;
    for (size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1)) ++count;
    return count;
}

TEST(AssetWriter, FragmentedFileKilledMidWayStaysReadable) {
    const auto path = temporaryMediaPath("writer-killed");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        auto s = makeWriter(path, 320, 240, 30, true, MediaTime(600, 600));
        if (!s.writer->startWriting()) _exit(2);
        s.writer->startSession(MediaTime::zero());
        auto pool = FramePool::make(PixelFormat::BGRA, 320, 240);
        // Writes until killed (bounded, should the parent never do it).
        for (int i = 0; i < 30 * 600; i += 30) {
            appendFrames(s, *pool, i, 30, 30, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        _exit(3);
    }
    bool enough = false;
    for (int attempt = 0; attempt < 3000 && !enough; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        enough = std::filesystem::exists(path) && countOccurrences(path, "moof") >= 4;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(enough) << "the writer never wrote four fragments";
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto copy = temporaryMediaPath("writer-killed-copy");
    std::filesystem::copy_file(path, copy);
    const Json probed = probe(copy, true);
    const Json* video = streamOfType(probed, "video");
    ASSERT_TRUE(video) << probed.dump();
    EXPECT_GT(std::stod(probed["format"]["duration"].get<std::string>()), 0.5);
    EXPECT_GT(std::stoi((*video)["nb_read_frames"].get<std::string>()), 15);
    std::filesystem::remove(path);
    std::filesystem::remove(copy);
}

}  // namespace
}  // namespace doziv
