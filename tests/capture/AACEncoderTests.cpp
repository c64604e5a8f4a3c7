#include "Audio/AudioEncoder.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <mutex>

using namespace doziv;

namespace {

struct Collector : AudioEncoderDelegate {
    std::mutex mutex;
    std::vector<EncodedAudioPacket> packets;
    std::vector<AudioEncoderErrorCode> errors;
    void audioEncoderDidEncode(AudioEncoder&, const EncodedAudioPacket& p) override {
        std::lock_guard g(mutex);
        packets.push_back(p);
    }
    void audioEncoderDidEncounterError(AudioEncoder&, const AudioEncoderError& e) override {
        std::lock_guard g(mutex);
        errors.push_back(e.code());
    }
    std::vector<EncodedAudioPacket> real() {
        std::vector<EncodedAudioPacket> out;
        for (auto& p : packets)
            if (!p.isPriming) out.push_back(p);
        return out;
    }
};

AudioBuffer sine(size_t frames, int channels = 2, double rate = 48000, size_t offset = 0,
                 float amplitude = 0.5f) {
    AudioBuffer b;
    b.format = {rate, channels};
    b.samples.resize(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            b.samples[i * channels + c] =
                amplitude * static_cast<float>(std::sin(2 * M_PI * 440 * double(i + offset) / rate));
    return b;
}

class AACEncoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogSink([](std::string_view) {});
        av_log_set_level(AV_LOG_ERROR);
        encoder = AudioEncoder::create(48000, 2, 128000);
        collector = std::make_shared<Collector>();
        encoder->setDelegate(collector);
        encoder->configure({48000, 2});
    }
    void TearDown() override { setLogSink(nullptr); }
    std::shared_ptr<AudioEncoder> encoder;
    std::shared_ptr<Collector> collector;
};

}  // namespace

TEST_F(AACEncoderTest, RunStampsPacketsBackToBackFromItsFirstBuffer) {
    const MediaTime start(5 * 48000, 48000);
    // Own times drift a little from the frame count; the run ignores them until it closes.
    for (int i = 0; i < 33; ++i)
        encoder->encode(sine(480, 2, 48000, i * 480), start + MediaTime::fromSeconds(i * 0.0101, 1'000'000));
    encoder->flush();
    auto packets = collector->real();
    ASSERT_GE(packets.size(), 16u);
    for (int k = 0; k < 15; ++k) {
        EXPECT_EQ(packets[k].presentationTime, start + MediaTime(1024 * k, 48000)) << k;
        EXPECT_EQ(packets[k].duration, MediaTime(1024, 48000));
        EXPECT_EQ(packets[k].formatDescription, encoder->formatDescription());
        EXPECT_FALSE(packets[k].data.empty());
    }
    // The 33rd buffer opened a new run at its own time.
    EXPECT_EQ(packets[15].presentationTime, start + MediaTime::fromSeconds(32 * 0.0101, 1'000'000));
    EXPECT_TRUE(collector->errors.empty());
}

TEST_F(AACEncoderTest, RemainderKeepsItsTimeAndFlushPadsTheTail) {
    const MediaTime start(48000, 48000);
    encoder->encode(sine(2500), start);
    encoder->flush();  // waits for the encode; the 452 frames go out padded
    auto packets = collector->real();
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].presentationTime, start);
    EXPECT_EQ(packets[1].presentationTime, start + MediaTime(1024, 48000));
    EXPECT_EQ(packets[2].presentationTime, start + MediaTime(2048, 48000));
    EXPECT_EQ(encoder->accumulatedFrameCount(), 0u);
}

TEST_F(AACEncoderTest, RemainderIsHeldUntilFlush) {
    const MediaTime start(0, 48000);
    encoder->encode(sine(2500), start);
    encoder->encode(AudioBuffer{{48000, 2}, {}, start}, start);  // 0 frames: dropped, run untouched
    // Wait for the queue by configuring nothing: a flush would consume the run, so read after a sync.
    encoder->encode(sine(1, 3), start);  // wrong channel count: dropped, reported
    for (int i = 0; i < 100 && collector->errors.empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(encoder->accumulatedFrameCount(), 452u);
    EXPECT_EQ(encoder->accumulatorStartTime(), MediaTime(2048, 48000));
    ASSERT_EQ(collector->errors.size(), 1u);
    EXPECT_EQ(collector->errors[0], AudioEncoderErrorCode::invalidInputBuffer);
}

TEST_F(AACEncoderTest, ForwardJumpReanchorsInsteadOfCollapsingTheGap) {
    encoder->encode(sine(480), MediaTime(0, 48000));
    encoder->encode(sine(480), MediaTime(480, 48000));
    encoder->encode(sine(1024), MediaTime(48000, 48000));  // one second later
    encoder->flush();
    auto packets = collector->real();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].presentationTime, MediaTime(0, 48000));  // 960 frames, padded
    EXPECT_EQ(packets[1].presentationTime, MediaTime(48000, 48000));
}

TEST_F(AACEncoderTest, FlushOnClosedRunOrAfterTeardownDoesNothingAndReconfigureEmptiesTheRun) {
    encoder->flush();
    EXPECT_TRUE(collector->packets.empty());
    encoder->encode(sine(300), MediaTime(0, 48000));
    encoder->configure({48000, 2});
    EXPECT_EQ(encoder->accumulatedFrameCount(), 0u);
    encoder->teardown();
    encoder->encode(sine(300), MediaTime(0, 48000));
    encoder->flush();
    EXPECT_TRUE(collector->packets.empty());
    EXPECT_EQ(encoder->formatDescription(), nullptr);
}

TEST_F(AACEncoderTest, ConfigureRejectsAFormatTheEncoderCannotTake) {
    auto other = AudioEncoder::create(48000, 2, 128000);
    try {
        other->configure({44100, 2});
        FAIL() << "expected a throw";
    } catch (const AudioEncoderError& e) {
        EXPECT_EQ(e.code(), AudioEncoderErrorCode::converterCreationFailed);
        EXPECT_EQ(e.description().rfind("Failed to create audio converter: ", 0), 0u);
    }
}

TEST_F(AACEncoderTest, PacketsDecodeBackToTheSine) {
    for (int i = 0; i < 100; ++i) encoder->encode(sine(480, 2, 48000, i * 480), MediaTime(i * 480, 48000));
    encoder->flush();
    auto description = encoder->formatDescription();
    ASSERT_TRUE(description);
    EXPECT_FALSE(description->magicCookie.empty());

    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->extradata =
        static_cast<uint8_t*>(av_mallocz(description->magicCookie.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(ctx->extradata, description->magicCookie.data(), description->magicCookie.size());
    ctx->extradata_size = static_cast<int>(description->magicCookie.size());
    ASSERT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<float> left;
    for (auto& p : collector->packets) {
        av_new_packet(pkt, static_cast<int>(p.data.size()));
        std::memcpy(pkt->data, p.data.data(), p.data.size());
        ASSERT_EQ(avcodec_send_packet(ctx, pkt), 0);
        av_packet_unref(pkt);
        while (avcodec_receive_frame(ctx, frame) == 0) {
            auto* plane = reinterpret_cast<float*>(frame->extended_data[0]);
            left.insert(left.end(), plane, plane + frame->nb_samples);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    ASSERT_GE(left.size(), 48000u);
    double sum = 0;
    for (size_t i = 4096; i < 40000; ++i) sum += double(left[i]) * left[i];
    EXPECT_NEAR(std::sqrt(sum / (40000 - 4096)), 0.3536, 0.02);
}
