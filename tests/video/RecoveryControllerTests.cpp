// The segment recovery controller: segment numbering and names, the attempt limit, the sample
// buffers, and the states it reports.
#include "Video/RecoveryController.h"

#include <gtest/gtest.h>

using namespace doziv;
using Kind = RecoveryState::Kind;

namespace {
struct Observed {
    std::vector<Kind> states;
    std::vector<std::string> stateErrors;
    std::vector<int64_t> created;
    std::vector<std::string> failures;
    void attach(RecoveryController& c) {
        c.setOnRecoveryStateChanged([this](const RecoveryState& s) {
            states.push_back(s.kind);
            stateErrors.push_back(s.errorDescription());
        });
        c.setOnSegmentCreated([this](const RecordingSegment& s) { created.push_back(s.segmentNumber()); });
        c.setOnRecoveryFailed([this](std::exception_ptr e) { failures.push_back(errorText(e, "none")); });
    }
};
std::shared_ptr<const AudioBuffer> audio(int tag) {
    auto b = std::make_shared<AudioBuffer>();
    b->pts = MediaTime(tag, 1);
    return b;
}
int64_t tagOf(const RecoveryController::Sample& s) {
    return std::get<std::shared_ptr<const AudioBuffer>>(s)->pts.value;
}
}  // namespace

TEST(RecoveryController, NumbersAndNamesSegmentsAndClosesTheCurrentOne) {
    struct Case {
        std::string base;
        int64_t number;
        std::string name;
    };
    const Case names[] = {{"/v/take.mov", 0, "/v/take.mov"},
                          {"/v/take.mov", 1, "/v/take_segment1.mov"},
                          {"/v/take.mov", 12, "/v/take_segment12.mov"},
                          {"/v/take", 2, "/v/take_segment2"}};  // no extension, no trailing dot
    for (const auto& c : names) EXPECT_EQ(RecoveryController(c.base, "mov").segmentURL(c.number), c.name);

    RecoveryController controller("/v/take.mov", "mov");
    Observed seen;
    seen.attach(controller);
    EXPECT_TRUE(controller.allSegments().empty());
    EXPECT_TRUE(controller.canRecover());
    const auto first = controller.createInitialSegment(MediaTime(0, 600));
    EXPECT_EQ(first.fileURL(), "/v/take.mov");
    EXPECT_EQ(first.status(), RecordingSegment::SegmentStatus::recording);
    controller.finalizeCurrentSegment(MediaTime(4800, 600), 240, 384000);
    const auto second = controller.createNewSegment(MediaTime(5400, 600));
    EXPECT_EQ(second.segmentNumber(), 1);
    EXPECT_EQ(second.fileURL(), "/v/take_segment1.mov");
    const auto all = controller.allSegments();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].status(), RecordingSegment::SegmentStatus::completed);
    EXPECT_DOUBLE_EQ(*all[0].duration(), 8.0);
    EXPECT_EQ(all[0].videoFramesWritten(), 240);
    EXPECT_FALSE(first.endTime());  // the copy handed out earlier keeps its values
    EXPECT_EQ(seen.created, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(seen.states, (std::vector<Kind>{Kind::finalizingSegment, Kind::creatingNewSegment}));

    // A fresh initial segment throws the old list away; without one, segment 1 sits at position 0
    // and finalising finds no record at position 1 (the state is still reported).
    controller.createInitialSegment(MediaTime::zero());
    EXPECT_EQ(controller.allSegments().size(), 1u);
    RecoveryController bare("/v/take.mov", "mov");
    EXPECT_EQ(bare.createNewSegment(MediaTime::zero()).segmentNumber(), 1);
    bare.finalizeCurrentSegment(MediaTime(1, 1), 1, 1);
    EXPECT_EQ(bare.allSegments()[0].status(), RecordingSegment::SegmentStatus::recording);
}

TEST(RecoveryController, AttemptsAreLimitedAndEachStepIsReported) {
    RecoveryController controller("/v/take.mp4", "mp4");
    Observed seen;
    seen.attach(controller);
    const RecoveryTrigger trigger{RecoveryTrigger::Kind::writerFailed, "",
                                  RecoveryTrigger::DeviceType::display,
                                  std::make_exception_ptr(Error("disk"))};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(controller.beginRecovery(trigger));
    EXPECT_FALSE(controller.canRecover());
    EXPECT_FALSE(controller.beginRecovery(trigger));
    EXPECT_EQ(seen.states.back(), Kind::failed);
    EXPECT_EQ(seen.stateErrors.back(), "Maximum recovery attempts exceeded");
    EXPECT_TRUE(seen.failures.empty());  // the limit is not a reported failure
    controller.markRecoveryComplete();
    EXPECT_FALSE(controller.canRecover());  // completing does not reset the count
    controller.resetRecoveryAttempts();
    EXPECT_TRUE(controller.beginRecovery(trigger));
    controller.markRecoveryFailed(
        std::make_exception_ptr(RecoveryError(RecoveryErrorCode::captureRestartFailed)));
    EXPECT_EQ(seen.states, (std::vector<Kind>{Kind::detectingFailure, Kind::detectingFailure,
                                              Kind::detectingFailure, Kind::failed, Kind::recovered,
                                              Kind::idle, Kind::detectingFailure, Kind::failed}));
    EXPECT_EQ(seen.stateErrors.back(), "Failed to restart capture");
    EXPECT_EQ(seen.failures, std::vector<std::string>{"Failed to restart capture"});
}

TEST(RecoveryController, BuffersKeepTheLatestThirtySamplesEach) {
    RecoveryController controller("/v/take.mp4", "mp4");
    for (int i = 0; i < 31; ++i) controller.bufferFrame(audio(i), true);
    controller.bufferFrame(audio(100), false);
    auto flushed = controller.flushBuffers();
    ASSERT_EQ(flushed.video.size(), 30u);
    EXPECT_EQ(tagOf(flushed.video.front()), 1);
    EXPECT_EQ(tagOf(flushed.video.back()), 30);
    ASSERT_EQ(flushed.audio.size(), 1u);
    EXPECT_EQ(tagOf(flushed.audio.front()), 100);
    flushed = controller.flushBuffers();
    EXPECT_TRUE(flushed.video.empty() && flushed.audio.empty());
}
