#include "Audio/ApplicationAudioMixer.h"

#include <algorithm>
#include <cmath>

namespace doziv {

ApplicationAudioMixer::ApplicationAudioMixer(AudioFormat format, std::chrono::nanoseconds delay)
    : format_(format), delay_(delay) {}

int64_t ApplicationAudioMixer::frameAt(MediaTime hostTime) const {
    const double seconds = static_cast<double>(hostTime.convertScale(1'000'000'000).value - *anchorNs_) / 1e9;
    return static_cast<int64_t>(std::floor(seconds * format_.sampleRate + 0.5));
}

MediaTime ApplicationAudioMixer::timeOfFrame(int64_t frame) const {
    const auto offset =
        static_cast<int64_t>(std::llround(static_cast<double>(frame) * 1e9 / format_.sampleRate));
    return MediaTime(*anchorNs_ + offset, 1'000'000'000);
}

void ApplicationAudioMixer::feed(uint64_t streamId, const float* samples, size_t frames, MediaTime hostTime) {
    if (frames == 0 || !hostTime.isNumeric()) return;
    if (!anchorNs_) anchorNs_ = hostTime.convertScale(1'000'000'000).value;
    int64_t start = frameAt(hostTime);
    const auto tolerance = static_cast<int64_t>(continuityTolerance * format_.sampleRate);
    if (auto it = nextFrame_.find(streamId);
        it != nextFrame_.end() && std::llabs(start - it->second) <= tolerance)
        start = it->second;
    const auto count = static_cast<int64_t>(frames);
    nextFrame_[streamId] = start + count;

    const auto channels = static_cast<size_t>(format_.channels);
    int64_t skip = 0;
    if (start < emitted_) {
        skip = std::min(count, emitted_ - start);
        late_ += skip;
    }
    const auto limit = emitted_ + static_cast<int64_t>(maximumHeldSeconds * format_.sampleRate);
    const int64_t end = std::min(start + count, limit);
    if (end <= start + skip) return;
    const auto needed = static_cast<size_t>(end - emitted_) * channels;
    if (held_.size() < needed) held_.resize(needed, 0.0f);
    for (int64_t frame = start + skip; frame < end; ++frame) {
        const size_t into = static_cast<size_t>(frame - emitted_) * channels;
        const size_t from = static_cast<size_t>(frame - start) * channels;
        for (size_t c = 0; c < channels; ++c) held_[into + c] += samples[from + c];
    }
}

void ApplicationAudioMixer::removeStream(uint64_t streamId) {
    nextFrame_.erase(streamId);
}

std::optional<AudioBuffer> ApplicationAudioMixer::emitDue(MediaTime now) {
    if (!now.isNumeric()) return std::nullopt;
    const MediaTime due = now - MediaTime(delay_.count(), 1'000'000'000);
    if (!anchorNs_) anchorNs_ = due.convertScale(1'000'000'000).value;
    const int64_t target = frameAt(due);
    if (target <= emitted_) return std::nullopt;
    const auto channels = static_cast<size_t>(format_.channels);
    AudioBuffer buffer;
    buffer.format = format_;
    buffer.pts = timeOfFrame(emitted_);
    const auto values = static_cast<size_t>(target - emitted_) * channels;
    buffer.samples.assign(values, 0.0f);
    const size_t available = std::min(values, held_.size());
    std::copy_n(held_.begin(), available, buffer.samples.begin());
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(available));
    emitted_ = target;
    return buffer;
}

}  // namespace doziv
