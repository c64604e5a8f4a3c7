#pragma once
// Two back-pressure queues side by side, one for video and one for audio samples, each evicting its
// oldest sample when full, with their figures reported together.
#include "Utilities/BackPressureBuffer.h"
#include "Video/AudioBuffer.h"
#include "Video/VideoFrame.h"

#include <functional>
#include <memory>
#include <variant>

namespace doziv {

class FrameBuffer : public std::enable_shared_from_this<FrameBuffer> {
public:
    struct FrameWrapper {
        enum class FrameSource { screen, camera, microphone, systemAudio };
        std::variant<std::shared_ptr<const VideoFrame>, std::shared_ptr<const AudioBuffer>> sampleBuffer;
        MediaTime timestamp;  // the sample's presentation time when it was wrapped
        FrameSource source = FrameSource::screen;
    };
    using Queue = BackPressureBuffer<FrameWrapper>;

    struct CombinedStatistics {
        BackPressureStatistics video, audio;
        double overallDropRate = 0;
        bool passed = true;  // both queues under 1 % dropped when the record was made
        Json toJson() const;
        static CombinedStatistics fromJson(const Json& object);
    };

    // Handlers relayed from the queues; they run with that queue's lock held (see BackPressureBuffer).
    std::function<void()> onVideoBackPressure;
    std::function<void()> onAudioBackPressure;
    std::function<void(const FrameWrapper&)> onVideoDrop;
    std::function<void(const FrameWrapper&)> onAudioDrop;

    static std::shared_ptr<FrameBuffer> make(int64_t videoCapacity, int64_t audioCapacity);

    bool enqueueVideo(std::shared_ptr<const VideoFrame> frame, FrameWrapper::FrameSource source);
    bool enqueueAudio(std::shared_ptr<const AudioBuffer> buffer, FrameWrapper::FrameSource source);
    std::optional<FrameWrapper> dequeueVideo() { return videoBuffer_.dequeue(); }
    std::optional<FrameWrapper> dequeueAudio() { return audioBuffer_.dequeue(); }
    int64_t videoCount() const { return videoBuffer_.count(); }
    int64_t audioCount() const { return audioBuffer_.count(); }
    BackPressureStatistics videoStatistics() const { return videoBuffer_.statistics(); }
    BackPressureStatistics audioStatistics() const { return audioBuffer_.statistics(); }
    CombinedStatistics combinedStatistics() const;

private:
    FrameBuffer(int64_t videoCapacity, int64_t audioCapacity);
    void relayHandlers();
    Queue videoBuffer_;
    Queue audioBuffer_;
};

}  // namespace doziv
