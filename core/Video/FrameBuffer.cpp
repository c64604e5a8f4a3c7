#include "Video/FrameBuffer.h"

namespace doziv {

std::shared_ptr<FrameBuffer> FrameBuffer::make(int64_t videoCapacity, int64_t audioCapacity) {
    std::shared_ptr<FrameBuffer> buffer(new FrameBuffer(videoCapacity, audioCapacity));
    buffer->relayHandlers();
    return buffer;
}

FrameBuffer::FrameBuffer(int64_t videoCapacity, int64_t audioCapacity)
    : videoBuffer_(videoCapacity, Queue::DropStrategy::dropOldest),
      audioBuffer_(audioCapacity, Queue::DropStrategy::dropOldest) {}

void FrameBuffer::relayHandlers() {
    // The relays read the handler when the event happens, and do nothing once the buffer is gone.
    std::weak_ptr<FrameBuffer> weak = weak_from_this();
    videoBuffer_.onBackPressure = [weak] {
        if (auto self = weak.lock(); self && self->onVideoBackPressure) self->onVideoBackPressure();
    };
    audioBuffer_.onBackPressure = [weak] {
        if (auto self = weak.lock(); self && self->onAudioBackPressure) self->onAudioBackPressure();
    };
    videoBuffer_.onDrop = [weak](const FrameWrapper& wrapper) {
        if (auto self = weak.lock(); self && self->onVideoDrop) self->onVideoDrop(wrapper);
    };
    audioBuffer_.onDrop = [weak](const FrameWrapper& wrapper) {
        if (auto self = weak.lock(); self && self->onAudioDrop) self->onAudioDrop(wrapper);
    };
}

bool FrameBuffer::enqueueVideo(std::shared_ptr<const VideoFrame> frame, FrameWrapper::FrameSource source) {
    const MediaTime time = frame ? frame->pts : MediaTime::invalid();
    return videoBuffer_.enqueue(FrameWrapper{std::move(frame), time, source});
}

bool FrameBuffer::enqueueAudio(std::shared_ptr<const AudioBuffer> buffer, FrameWrapper::FrameSource source) {
    const MediaTime time = buffer ? buffer->pts : MediaTime::invalid();
    return audioBuffer_.enqueue(FrameWrapper{std::move(buffer), time, source});
}

FrameBuffer::CombinedStatistics FrameBuffer::combinedStatistics() const {
    CombinedStatistics combined;
    combined.video = videoBuffer_.statistics();
    combined.audio = audioBuffer_.statistics();
    const int64_t enqueued = combined.video.totalEnqueued + combined.audio.totalEnqueued;
    combined.overallDropRate =
        enqueued <= 0 ? 0
                      : double(combined.video.totalDropped + combined.audio.totalDropped) / double(enqueued);
    combined.passed = combined.video.passed() && combined.audio.passed();
    return combined;
}

Json FrameBuffer::CombinedStatistics::toJson() const {
    Json object = Json::object();
    object["video"] = video.toJson();
    object["audio"] = audio.toJson();
    object["overallDropRate"] = overallDropRate;
    object["passed"] = passed;
    return object;
}

FrameBuffer::CombinedStatistics FrameBuffer::CombinedStatistics::fromJson(const Json& object) {
    constexpr std::string_view path = "combinedStatistics";
    json::requireObject(object, path);
    CombinedStatistics combined;
    auto part = [&](const char* key) {
        auto it = object.find(key);
        if (it == object.end()) throw JsonError(std::string(path) + "." + key + ": missing");
        return BackPressureStatistics::fromJson(*it);
    };
    combined.video = part("video");
    combined.audio = part("audio");
    combined.overallDropRate = json::requiredDouble(object, "overallDropRate", path);
    combined.passed = json::requiredBool(object, "passed", path);
    return combined;
}

}  // namespace doziv
