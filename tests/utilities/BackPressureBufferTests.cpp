#include "Utilities/BackPressureBuffer.h"
#include "Video/FrameBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doziv {
namespace {

using Buffer = BackPressureBuffer<std::string>;

TEST(BackPressureBuffer, AFullQueueFollowsItsDropStrategy) {
    struct Case {
        Buffer::DropStrategy strategy;
        int64_t capacity;
        std::vector<bool> stored;  // the result of enqueueing a, b, c, d
        std::vector<std::string> held, dropped;
        int64_t backPressure;
    };
    const Case cases[] = {
        {Buffer::DropStrategy::dropOldest, 3, {true, true, true, true}, {"b", "c", "d"}, {"a"}, 1},
        {Buffer::DropStrategy::dropNewest, 3, {true, true, true, false}, {"a", "b", "c"}, {"d"}, 1},
        {Buffer::DropStrategy::dropNone, 3, {true, true, true, false}, {"a", "b", "c"}, {}, 1},
        // Capacity 0: every arrival finds the queue full; evicting keeps the newest one.
        {Buffer::DropStrategy::dropOldest, 0, {true, true, true, true}, {"d"}, {"a", "b", "c"}, 4},
        {Buffer::DropStrategy::dropNewest, 0, {false, false, false, false}, {}, {"a", "b", "c", "d"}, 4},
        {Buffer::DropStrategy::dropNone, -2, {false, false, false, false}, {}, {}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.strategy) * 10 + int(c.capacity));
        Buffer buffer(c.capacity, c.strategy);
        int pressure = 0;
        std::vector<std::string> dropped;
        buffer.onBackPressure = [&] { ++pressure; };
        buffer.onDrop = [&](const std::string& element) { dropped.push_back(element); };
        std::vector<bool> stored;
        for (const char* element : {"a", "b", "c", "d"}) stored.push_back(buffer.enqueue(element));
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(pressure, c.backPressure);
        auto statistics = buffer.statistics();
        EXPECT_EQ(statistics.totalEnqueued, 4);
        EXPECT_EQ(statistics.totalDropped, int64_t(c.dropped.size()));
        EXPECT_EQ(statistics.backPressureEvents, c.backPressure);
        EXPECT_EQ(statistics.maxQueueDepth, int64_t(c.held.size()));
        EXPECT_DOUBLE_EQ(statistics.dropRate, double(c.dropped.size()) / 4);
        std::vector<std::string> held;
        if (!c.held.empty()) {
            EXPECT_EQ(buffer.peek(), c.held.front());
        }
        while (auto element = buffer.dequeue()) held.push_back(*element);
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(buffer.statistics().totalDequeued, int64_t(c.held.size()));
        EXPECT_FALSE(buffer.dequeue());
        EXPECT_FALSE(buffer.peek());
        EXPECT_EQ(buffer.statistics().totalDequeued, int64_t(c.held.size()));
    }
}

TEST(BackPressureBuffer, ClearDropsOldestFirstAndResetKeepsTheDepthHeld) {
    Buffer buffer(5, Buffer::DropStrategy::dropOldest);
    std::vector<std::string> dropped;
    buffer.onDrop = [&](const std::string& element) { dropped.push_back(element); };
    for (const char* element : {"a", "b", "c"}) buffer.enqueue(element);
    buffer.dequeue();
    buffer.resetStatistics();
    auto reset = buffer.statistics();
    EXPECT_EQ(reset.maxQueueDepth, 2);
    EXPECT_EQ(reset.totalEnqueued + reset.totalDequeued + reset.totalDropped + reset.backPressureEvents, 0);
    buffer.clear();
    EXPECT_EQ(dropped, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(buffer.statistics().totalDropped, 2);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_FALSE(buffer.isFull());
}

TEST(BackPressureBuffer, StatisticsPassUnderOnePercentAndKeepTheirJsonKeys) {
    EXPECT_TRUE(BackPressureStatistics{}.passed());  // nothing enqueued
    BackPressureStatistics edge;
    edge.totalEnqueued = 100;
    edge.totalDropped = 1;
    edge.dropRate = 0.01;
    EXPECT_FALSE(edge.passed());
    const Json object = edge.toJson();
    EXPECT_EQ(object.size(), 6u);
    EXPECT_FALSE(object.contains("passed"));
    auto back = BackPressureStatistics::fromJson(object);
    EXPECT_EQ(back.totalDropped, 1);
    EXPECT_DOUBLE_EQ(back.dropRate, 0.01);
    Json missing = object;
    missing.erase("backPressureEvents");
    EXPECT_THROW(BackPressureStatistics::fromJson(missing), JsonError);
    Json wrongType = object;
    wrongType["totalEnqueued"] = "100";
    EXPECT_THROW(BackPressureStatistics::fromJson(wrongType), JsonError);
}

TEST(FrameBuffer, VideoAndAudioQueuesEvictTheOldestAndReportTogether) {
    auto buffer = FrameBuffer::make(100, 2);
    std::vector<MediaTime> droppedAudio;
    int audioPressure = 0;
    // Handlers set after construction take effect.
    buffer->onAudioBackPressure = [&] { ++audioPressure; };
    buffer->onAudioDrop = [&](const FrameBuffer::FrameWrapper& w) { droppedAudio.push_back(w.timestamp); };
    for (int i = 0; i < 3; ++i) {
        auto audio = std::make_shared<AudioBuffer>();
        audio->pts = MediaTime(i, 10);
        EXPECT_TRUE(buffer->enqueueAudio(audio, FrameBuffer::FrameWrapper::FrameSource::microphone));
    }
    EXPECT_EQ(audioPressure, 1);
    EXPECT_EQ(droppedAudio, std::vector<MediaTime>{MediaTime(0, 10)});
    auto frame = VideoFrame::make(PixelFormat::BGRA, 4, 4);
    frame->pts = MediaTime(7, 30);
    for (int i = 0; i < 100; ++i) buffer->enqueueVideo(frame, FrameBuffer::FrameWrapper::FrameSource::screen);
    auto first = buffer->dequeueVideo();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->timestamp, MediaTime(7, 30));
    EXPECT_EQ(first->source, FrameBuffer::FrameWrapper::FrameSource::screen);
    EXPECT_EQ(buffer->videoCount(), 99);
    EXPECT_EQ(buffer->audioCount(), 2);

    auto combined = buffer->combinedStatistics();
    EXPECT_DOUBLE_EQ(combined.overallDropRate, 1.0 / 103);
    EXPECT_FALSE(combined.passed);  // a third of the audio was dropped
    const Json object = combined.toJson();
    EXPECT_EQ(object.size(), 4u);
    EXPECT_EQ(FrameBuffer::CombinedStatistics::fromJson(object).audio.totalDropped, 1);

    std::weak_ptr<FrameBuffer> weak = buffer;
    buffer.reset();
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace doziv
