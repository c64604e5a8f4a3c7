// System-audio capture: the capture object's states against a synthetic stream, then real captures
// of a private null sink's monitor with a tone played into it.
#include "Audio/Linux/PulseSystemAudioStream.h"
#include "Audio/SystemAudioCapture.h"
#include "Device/Linux/PulseContext.h"
#include "Utilities/Clock.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

class FakeStream : public SystemAudioStreamBackend {
public:
    void start(const Options& options, BufferHandler onBuffer, StopHandler onStop) override {
        std::lock_guard g(m);
        ++starts;
        if (failNextStart) {
            failNextStart = false;
            throw Error("server refused");
        }
        this->options = options;
        this->onBuffer = std::move(onBuffer);
        this->onStop = std::move(onStop);
        running = true;
    }
    void stop() override {
        std::lock_guard g(m);
        ++stops;
        running = false;
        onBuffer = nullptr;
        onStop = nullptr;
    }
    std::string currentSourceName() const override { return "fake.monitor"; }

    void push(double pts, int frames = 480) {
        BufferHandler h;
        {
            std::lock_guard g(m);
            h = onBuffer;
        }
        AudioBuffer b;
        b.format = {48000, 2};
        b.samples.assign(size_t(frames) * 2, 0.25f);
        b.pts = MediaTime::fromSeconds(pts, 1'000'000'000);
        if (h) h(std::move(b));
    }
    void endOnItsOwn(const Error& e) {
        StopHandler h;
        {
            std::lock_guard g(m);
            h = std::move(onStop);
            running = false;
        }
        if (h) h(e);
    }

    mutable std::mutex m;
    Options options;
    BufferHandler onBuffer;
    StopHandler onStop;
    bool running = false, failNextStart = false;
    int starts = 0, stops = 0;
};

class RecordingDelegate : public SystemAudioCaptureDelegate {
public:
    void systemAudioCaptureDidOutput(SystemAudioCapture&, const AudioBuffer& b) override {
        std::lock_guard g(m);
        pts.push_back(b.pts.seconds());
        buffers.push_back(b);
        cv.notify_all();
    }
    void systemAudioCaptureDidEncounterError(SystemAudioCapture&, const Error& e) override {
        std::lock_guard g(m);
        errors.push_back(e.description());
        cv.notify_all();
    }
    template <typename P>
    bool waitFor(P predicate, std::chrono::milliseconds limit = 20s) {
        std::unique_lock l(m);
        return cv.wait_for(l, limit, [&] { return predicate(); });
    }
    std::mutex m;
    std::condition_variable cv;
    std::vector<double> pts;
    std::vector<AudioBuffer> buffers;
    std::vector<std::string> errors;
};

struct SystemAudioCaptureFixture : ::testing::Test {
    std::shared_ptr<FakeStream> fake = std::make_shared<FakeStream>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<SystemAudioCapture> capture = SystemAudioCapture::create([this] { return fake; });
    void SetUp() override { capture->setDelegate(delegate); }
};

}  // namespace

TEST(SystemAudioCaptureError, Descriptions) {
    struct Case {
        SystemAudioCaptureError error;
        SystemAudioCaptureErrorCode code;
        std::string text;
    };
    const std::vector<Case> cases = {
        {SystemAudioCaptureError::captureFailed(Error("boom")), SystemAudioCaptureErrorCode::captureFailed,
         "System audio capture failed: boom"},
        {SystemAudioCaptureError::alreadyCapturing(), SystemAudioCaptureErrorCode::alreadyCapturing,
         "System audio capture is already active"},
        {SystemAudioCaptureError::noDisplayAvailable(), SystemAudioCaptureErrorCode::noDisplayAvailable,
         "No display available for audio capture"},
        {SystemAudioCaptureError::notAvailable(), SystemAudioCaptureErrorCode::notAvailable,
         "System audio capture requires a PulseAudio or PipeWire sound server"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.code(), c.code);
        EXPECT_EQ(c.error.description(), c.text);
    }
}

TEST_F(SystemAudioCaptureFixture, StartPassesTheFormatAndSinkAndASecondStartIsRefused) {
    capture->setSinkName("speakers");
    capture->startCapture({}, 44100, 1);
    EXPECT_TRUE(capture->isCapturing());
    EXPECT_EQ(fake->options.sinkName, "speakers");
    EXPECT_EQ(fake->options.sampleRate, 44100);
    EXPECT_EQ(fake->options.channelCount, 1);
    EXPECT_EQ(capture->currentSourceName(), "fake.monitor");
    try {
        capture->startCapture({}, 48000, 2);
        FAIL() << "second start accepted";
    } catch (const SystemAudioCaptureError& e) {
        EXPECT_EQ(e.code(), SystemAudioCaptureErrorCode::alreadyCapturing);
    }
    EXPECT_TRUE(capture->isCapturing());
    EXPECT_EQ(fake->starts, 1);
    EXPECT_TRUE(fake->running);
}

TEST_F(SystemAudioCaptureFixture, AFailedStartLeavesItIdleAndTheErrorUnchanged) {
    fake->failNextStart = true;
    try {
        capture->startCapture({}, 48000, 2);
        FAIL() << "start did not fail";
    } catch (const SystemAudioCaptureError&) {
        FAIL() << "the back end's error was wrapped";
    } catch (const Error& e) {
        EXPECT_EQ(e.description(), "server refused");
    }
    EXPECT_FALSE(capture->isCapturing());
    EXPECT_EQ(capture->currentSourceName(), "");
    capture->startCapture({}, 48000, 2);
    EXPECT_TRUE(capture->isCapturing());
}

TEST_F(SystemAudioCaptureFixture, BuffersReachTheDelegateInOrderUntilStop) {
    capture->startCapture({"org.example.Player"}, 48000, 2);
    for (int i = 0; i < 5; ++i) fake->push(10.0 + i * 0.01);
    ASSERT_TRUE(delegate->waitFor([&] { return delegate->pts.size() == 5; }));
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(delegate->pts[i], 10.0 + i * 0.01, 1e-9);
    EXPECT_EQ(delegate->buffers[0].format, (AudioFormat{48000, 2}));

    capture->stopCapture();
    EXPECT_FALSE(capture->isCapturing());
    EXPECT_FALSE(fake->running);
    EXPECT_EQ(fake->stops, 1);
    capture->stopCapture();  // idle: nothing happens
    EXPECT_EQ(fake->stops, 1);
    EXPECT_EQ(capture->currentSourceName(), "");
}

TEST_F(SystemAudioCaptureFixture, WithoutADelegateBuffersAreDroppedAndCaptureGoesOn) {
    {
        auto gone = std::make_shared<RecordingDelegate>();
        capture->setDelegate(gone);
    }
    capture->startCapture({}, 48000, 2);
    fake->push(1.0);
    capture->setDelegate(delegate);
    fake->push(2.0);
    ASSERT_TRUE(delegate->waitFor([&] { return !delegate->pts.empty() && delegate->pts.back() == 2.0; }));
    EXPECT_TRUE(capture->isCapturing());
}

TEST_F(SystemAudioCaptureFixture, AStreamThatEndsOnItsOwnMakesItIdleAndReportsTheErrorAsReceived) {
    capture->startCapture({}, 48000, 2);
    fake->endOnItsOwn(PulseError("The audio output speakers went away"));
    EXPECT_FALSE(capture->isCapturing());
    {
        std::lock_guard g(delegate->m);
        EXPECT_EQ(delegate->errors, std::vector<std::string>{"The audio output speakers went away"});
    }
    capture->startCapture({}, 48000, 2);  // a new start is accepted
    EXPECT_TRUE(capture->isCapturing());
    EXPECT_EQ(fake->starts, 2);
}

TEST_F(SystemAudioCaptureFixture, DestroyingTheCaptureStopsItsStream) {
    capture->startCapture({}, 48000, 2);
    capture.reset();
    EXPECT_FALSE(fake->running);
    fake->push(1.0);  // nothing to deliver to, nothing breaks
}

// MARK: the sound server

namespace {

// Plays a float sine into one sink through its own playback stream.
class TonePlayer {
public:
    TonePlayer(std::shared_ptr<PulseContext> context, const std::string& sink, double frequency,
               float amplitude)
        : context_(std::move(context)), frequency_(frequency), amplitude_(amplitude) {
        PulseContext::Lock lock(*context_);
        pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 48000, 1};
        stream_ = pa_stream_new(context_->context(), "Doziv test tone", &spec, nullptr);
        pa_stream_set_write_callback(stream_, &TonePlayer::write, this);
        pa_buffer_attr attr;
        std::memset(&attr, 0xff, sizeof attr);
        // A generous buffer: a loaded machine must not starve the tone into gaps.
        attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(400'000, &spec));
        pa_stream_connect_playback(stream_, sink.c_str(), &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr);
    }
    ~TonePlayer() {
        PulseContext::Lock lock(*context_);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }

private:
    static void write(pa_stream* s, size_t bytes, void* userdata) {
        auto* self = static_cast<TonePlayer*>(userdata);
        std::vector<float> samples(bytes / sizeof(float));
        for (auto& v : samples)
            v = self->amplitude_ *
                float(std::sin(2 * M_PI * self->frequency_ * double(self->frame_++) / 48000.0));
        pa_stream_write(s, samples.data(), samples.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
    }
    std::shared_ptr<PulseContext> context_;
    pa_stream* stream_ = nullptr;
    double frequency_;
    float amplitude_;
    uint64_t frame_ = 0;
};

struct PrivateSink {
    std::shared_ptr<PulseContext> context = PulseContext::shared();
    std::string name;
    uint32_t module = PA_INVALID_INDEX;
    explicit PrivateSink(const std::string& tag)
        : name("doziv_test_" + tag + "_" + std::to_string(getpid())) {
        module = context->loadModule("module-null-sink", "sink_name=" + name + " rate=48000 channels=2");
    }
    void unload() {
        if (module != PA_INVALID_INDEX) context->unloadModule(module);
        module = PA_INVALID_INDEX;
    }
    ~PrivateSink() { unload(); }
};

// Left channel as mono s16, for the shared level and frequency helpers.
std::string leftAsS16(const std::vector<AudioBuffer>& buffers, size_t skipFrames, size_t frames) {
    std::string bytes;
    size_t index = 0;
    for (const auto& b : buffers)
        for (size_t i = 0; i < b.frameCount(); ++i, ++index) {
            if (index < skipFrames || index >= skipFrames + frames) continue;
            const auto v = static_cast<int16_t>(
                std::lround(std::clamp(b.samples[i * b.format.channels], -1.0f, 1.0f) * 32767));
            bytes.append(reinterpret_cast<const char*>(&v), 2);
        }
    return bytes;
}

}  // namespace

TEST(SystemAudioCaptureDesktop, CapturesATonePlayedIntoANamedSink) {
    DOZIV_REQUIRE_PULSE();
    PrivateSink sink("tone");
    TonePlayer tone(sink.context, sink.name, 1000, 0.5f);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto capture = SystemAudioCapture::create();
    capture->setDelegate(delegate);
    capture->setSinkName(sink.name);
    capture->startCapture({}, 48000, 2);
    EXPECT_TRUE(capture->isCapturing());
    EXPECT_EQ(capture->currentSourceName(), sink.name + ".monitor");

    // The null sink may start rendering late; judge the audio from its first sound on.
    size_t firstSound = 0;
    const size_t wanted = 48000 * 3 / 2;
    const bool enough = delegate->waitFor([&] {
        size_t index = 0;
        firstSound = SIZE_MAX;
        for (const auto& b : delegate->buffers)
            for (size_t i = 0; i < b.frameCount(); ++i, ++index)
                if (firstSound == SIZE_MAX && std::abs(b.samples[i * 2]) > 0.01f) firstSound = index;
        return firstSound != SIZE_MAX && index >= firstSound + wanted;
    });
    capture->stopCapture();
    ASSERT_TRUE(enough) << "no second of tone arrived";
    std::lock_guard g(delegate->m);
    for (const auto& b : delegate->buffers) ASSERT_EQ(b.format, (AudioFormat{48000, 2}));
    // Stamps are host times, rising buffer by buffer.
    for (size_t i = 1; i < delegate->pts.size(); ++i) EXPECT_GE(delegate->pts[i], delegate->pts[i - 1]);
    EXPECT_NEAR(delegate->pts.back(), Clock::system()->seconds(), 3.0);
    // A quarter second past the first sound, one second of the tone: its level and its pitch.
    const auto bytes = leftAsS16(delegate->buffers, firstSound + 12000, 48000);
    EXPECT_NEAR(test::rmsOfS16(bytes), 0.3535, 0.02);
    EXPECT_NEAR(test::crossingsPerSecond(bytes, 48000), 1000, 10);
}

TEST(SystemAudioCaptureDesktop, ANamedSinkThatGoesAwayEndsTheCaptureWithAReport) {
    DOZIV_REQUIRE_PULSE();
    PrivateSink sink("vanish");
    auto delegate = std::make_shared<RecordingDelegate>();
    auto capture = SystemAudioCapture::create();
    capture->setDelegate(delegate);
    capture->setSinkName(sink.name);
    capture->startCapture({}, 48000, 2);
    sink.unload();
    ASSERT_TRUE(delegate->waitFor([&] { return !delegate->errors.empty(); }));
    EXPECT_FALSE(capture->isCapturing());
    {
        std::lock_guard g(delegate->m);
        EXPECT_EQ(delegate->errors, std::vector<std::string>{"The audio output " + sink.name + " went away"});
    }
    capture->stopCapture();  // idle already: nothing to do
}

TEST(SystemAudioCaptureDesktop, FollowsTheDefaultOutputAndRefusesAMissingOne) {
    DOZIV_REQUIRE_PULSE();
    auto context = PulseContext::shared();
    auto capture = SystemAudioCapture::create();
    capture->startCapture({}, 48000, 2);
    EXPECT_EQ(capture->currentSourceName(), context->serverInfo().defaultSinkName + ".monitor");
    capture->stopCapture();

    capture->setSinkName("doziv_no_such_sink");
    EXPECT_THROW(capture->startCapture({}, 48000, 2), Error);
    EXPECT_FALSE(capture->isCapturing());
}

// Following the default output without touching the shared server's default: the stream is told
// which sink is the default, and sink events make it look again.
TEST(SystemAudioCaptureDesktop, FollowingTheDefaultMovesWithItAndReportsItsLoss) {
    DOZIV_REQUIRE_PULSE();
    PrivateSink first("default_a"), second("default_b");
    auto defaultSink = std::make_shared<std::pair<std::mutex, std::string>>();
    defaultSink->second = first.name;
    auto stream = PulseSystemAudioStream::create(nullptr, [defaultSink](PulseContext&) {
        std::lock_guard g(defaultSink->first);
        return defaultSink->second;
    });
    auto delegate = std::make_shared<RecordingDelegate>();
    auto capture = SystemAudioCapture::create([stream] { return stream; });
    capture->setDelegate(delegate);
    capture->startCapture({}, 48000, 2);
    EXPECT_EQ(capture->currentSourceName(), first.name + ".monitor");

    {
        std::lock_guard g(defaultSink->first);
        defaultSink->second = second.name;
    }
    {
        PrivateSink nudge("nudge");  // its removal is a sink event: the stream looks again
    }
    for (int i = 0; i < 500 && capture->currentSourceName() != second.name + ".monitor"; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(capture->currentSourceName(), second.name + ".monitor");
    EXPECT_TRUE(capture->isCapturing());

    second.unload();  // the followed default goes, and the server names none we know
    ASSERT_TRUE(delegate->waitFor([&] { return !delegate->errors.empty(); }));
    EXPECT_FALSE(capture->isCapturing());
    std::lock_guard g(delegate->m);
    EXPECT_EQ(delegate->errors, std::vector<std::string>{"The audio output " + second.name + " went away"});
}
