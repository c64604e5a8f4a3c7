// System audio from the sink monitor: started with the sources, written or mixed, and stopped by every
// end of a session.
#include "CoordinatorFakes.h"

#include <future>

namespace doziv::test {
namespace {

using State = RecordingSessionState;
using namespace std::chrono_literals;

class CoordinatorSystemAudioTest : public CoordinatorFixture {
public:
    RecordingConfiguration systemAudioConfiguration(const std::string& name = "take.mp4") {
        auto config = configuration(name);
        config.captureSystemAudio = true;
        return config;
    }
    AudioBuffer monitorBuffer(int frames = 480) {
        AudioBuffer buffer;
        buffer.format = AudioFormat{48000, 2};
        buffer.samples.assign(static_cast<size_t>(frames) * 2, 0.25f);
        buffer.pts = clock->hostTime();
        return buffer;
    }
};

TEST_F(CoordinatorSystemAudioTest, StartsWithTheConfiguredFormatOnlyWhenAsked) {
    auto c = makeCoordinator();
    c->performStartRecording(configuration("without.mp4"));
    EXPECT_FALSE(systemAudio) << "no source is made for a take without system audio";
    c->performCancelRecording();

    auto config = systemAudioConfiguration("with.mp4");
    config.audioSampleRate = 44100;
    config.audioChannels = 1;
    c->performStartRecording(config);
    ASSERT_TRUE(systemAudio);
    EXPECT_EQ(systemAudio->starts, 1);
    EXPECT_EQ(systemAudio->sampleRate, 44100);
    EXPECT_EQ(systemAudio->channelCount, 1);
    EXPECT_TRUE(systemAudio->running);
}

TEST_F(CoordinatorSystemAudioTest, EveryEndOfASessionStopsIt) {
    struct Case {
        const char* name;
        std::function<void(CoordinatorSystemAudioTest&, RecordingCoordinator&)> end;
    };
    std::vector<Case> cases = {
        {"stop",
         [](auto&, RecordingCoordinator& c) {
             c.adjustStatusForTesting([](RecordingStatus& s) { s.videoFramesWritten = 10; });
             c.performStopRecording();
         }},
        {"graceful stop",
         [](auto&, RecordingCoordinator& c) {
             c.adjustStatusForTesting([](RecordingStatus& s) { s.videoFramesWritten = 10; });
             c.performStopRecordingGracefully();
         }},
        {"cancel", [](auto&, RecordingCoordinator& c) { c.performCancelRecording(); }},
        {"cancel while paused",
         [](auto&, RecordingCoordinator& c) {
             c.performPauseRecording();
             c.performCancelRecording();
         }},
        {"forced clean-up", [](auto&, RecordingCoordinator& c) { c.forceCleanup(); }},
        {"writer failure",
         [](auto& t, RecordingCoordinator& c) {
             t.lastWriter->status_ = AssetWriterStatus::failed;
             EXPECT_TRUE(c.pipeline().checkWriterFailed());
         }},
        {"stop of a failed writer",
         [](auto& t, RecordingCoordinator& c) {
             t.lastWriter->status_ = AssetWriterStatus::failed;
             EXPECT_TRUE(recordingErrorOf([&] { c.performStopRecording(); }));
         }},
        {"stop without frames",
         [](auto&, RecordingCoordinator& c) {
             EXPECT_EQ(recordingErrorOf([&] { c.performStopRecording(); }),
                       RecordingErrorCode::noFramesWritten);
         }},
        {"termination",
         [](auto&, RecordingCoordinator& c) {
             c.adjustStatusForTesting([](RecordingStatus& s) { s.videoFramesWritten = 10; });
             EXPECT_TRUE(c.performFinalizeForApplicationTermination());
         }},
    };
    int index = 0;
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto c = makeCoordinator();
        c->performStartRecording(systemAudioConfiguration("end" + std::to_string(index++) + ".mp4"));
        auto source = systemAudio;
        ASSERT_TRUE(source);
        ASSERT_TRUE(source->running);
        test.end(*this, *c);
        EXPECT_FALSE(source->running);
        EXPECT_EQ(source->stops, 1);
        // The termination loop keeps a reference until it has ended.
        while (coordinator.use_count() > 2) std::this_thread::yield();
        c.reset();
        coordinator.reset();
    }
}

TEST_F(CoordinatorSystemAudioTest, RestartStopsTheOldSourceAndStartsANewOne) {
    auto c = makeCoordinator();
    c->performStartRecording(systemAudioConfiguration("first.mp4"));
    auto first = systemAudio;
    c->performRestartRecording(systemAudioConfiguration("second.mp4"));
    EXPECT_FALSE(first->running);
    EXPECT_EQ(first->stops, 1);
    ASSERT_NE(systemAudio, first);
    EXPECT_TRUE(systemAudio->running);
}

TEST_F(CoordinatorSystemAudioTest, AFailedStartFailsTheRecordingAndLeavesNothingRunning) {
    systemAudioFailure = std::make_exception_ptr(Error("no monitor"));
    auto c = makeCoordinator();
    EXPECT_THROW(c->performStartRecording(systemAudioConfiguration()), Error);
    EXPECT_EQ(c->sessionState(), State::idle);
    EXPECT_FALSE(screen->capturing);
    EXPECT_FALSE(c->hasFinalizableWriter());
}

TEST_F(CoordinatorSystemAudioTest, BuffersReachTheSystemAudioTrackOrTheMixer) {
    struct Case {
        const char* name;
        bool microphone;
    };
    for (auto test : {Case{"system audio only", false}, Case{"with the microphone", true}}) {
        SCOPED_TRACE(test.name);
        auto c = makeCoordinator();
        auto config = systemAudioConfiguration(std::string(test.name) + ".mp4");
        config.captureMicrophone = test.microphone;
        c->performStartRecording(config);
        deliverScreenFrame();
        c->drainWriterQueue();
        // The clock stands still: no mix cycle falls due and takes from the mixer's input.
        for (int i = 0; i < 3; ++i) systemAudio->deliver(monitorBuffer());
        c->drainWriterQueue();
        EXPECT_EQ(c->systemAudioBuffersReceived(), 3);
        if (test.microphone) {
            EXPECT_TRUE(c->pipeline().mixer());
            EXPECT_FALSE(c->pipeline().tracks().systemAudio) << "mixed takes have one audio track";
        } else {
            EXPECT_EQ(c->status().audioSamplesWritten, 3);
        }
        c->performCancelRecording();
        c.reset();
        coordinator.reset();
    }
}

TEST_F(CoordinatorSystemAudioTest, NothingIsTakenWhilePaused) {
    auto c = makeCoordinator();
    c->performStartRecording(systemAudioConfiguration());
    deliverScreenFrame();
    c->drainWriterQueue();
    c->performPauseRecording();
    systemAudio->deliver(monitorBuffer());
    c->drainWriterQueue();
    EXPECT_EQ(c->status().audioSamplesWritten, 0);
}

}  // namespace
}  // namespace doziv::test
