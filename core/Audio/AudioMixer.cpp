#include "Audio/AudioMixer.h"

#include "Audio/AudioResampler.h"
#include "Utilities/Log.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace doziv {

namespace {
bool sameIdentifierAndTime(const AudioMixer::MixEntry& e, const std::string& id, MediaTime t) {
    return e.identifier == id && MediaTime::compare(e.timestamp, t) == 0;
}
}  // namespace

AudioMixer::AudioMixer(double sampleRate, int channels)
    : outputSampleRate_(sampleRate),
      outputChannels_(channels),
      timescale_(std::isfinite(sampleRate) && sampleRate >= 1 && sampleRate < 2147483648.0
                     ? static_cast<int32_t>(sampleRate)
                     : 0) {
    if (timescale_ <= 0 || channels <= 0)
        throw std::invalid_argument(
            fmt::format("No mixer output at {} Hz with {} channels", sampleRate, channels));
}

MediaTime AudioMixer::durationOf(const AudioBuffer& buffer) const {
    return MediaTime(static_cast<int64_t>(buffer.frameCount()), timescale_);
}

MediaTime AudioMixer::framesAsTime(double seconds) const {
    return MediaTime(static_cast<int64_t>(outputSampleRate_ * seconds), timescale_);
}

void AudioMixer::addInput(MixerInput input) {
    std::lock_guard g(lock_);
    inputs_[input.identifier] = std::move(input);
}

void AudioMixer::removeInput(const std::string& identifier) {
    std::lock_guard g(lock_);
    inputs_.erase(identifier);
    std::lock_guard b(bufferLock_);
    pendingBuffers_.erase(identifier);
}

void AudioMixer::setVolume(float volume, const std::string& identifier) {
    std::lock_guard g(lock_);
    auto it = inputs_.find(identifier);
    if (it == inputs_.end()) return;
    it->second.volume = std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioMixer::setMuted(bool muted, const std::string& identifier) {
    std::lock_guard g(lock_);
    if (auto it = inputs_.find(identifier); it != inputs_.end()) it->second.isMuted = muted;
}

std::optional<AudioMixer::MixerInput> AudioMixer::getInput(const std::string& identifier) const {
    std::lock_guard g(lock_);
    auto it = inputs_.find(identifier);
    if (it == inputs_.end()) return std::nullopt;
    return it->second;
}

void AudioMixer::applyGain(AudioBuffer& buffer, float gain) {
    for (float& s : buffer.samples) s *= gain;
}

void AudioMixer::deliver(const AudioBuffer& buffer, MediaTime timestamp) {
    if (onMixedBuffer_) onMixedBuffer_(buffer, timestamp);
}

std::optional<AudioBuffer> AudioMixer::convertToOutputFormat(const AudioBuffer& buffer) const {
    if (buffer.format.sampleRate == outputSampleRate_ && buffer.format.channels == outputChannels_)
        return buffer;
    const int inChannels = buffer.format.channels;
    if (inChannels <= 0 || !(buffer.format.sampleRate > 0)) return std::nullopt;
    // Channels first: mono is spread, several are folded down to mono by their mean, else the first
    // channels are kept and missing ones are silent.
    const size_t frames = buffer.frameCount();
    std::vector<float> mapped(frames * static_cast<size_t>(outputChannels_), 0.0f);
    for (size_t f = 0; f < frames; ++f) {
        const float* in = &buffer.samples[f * static_cast<size_t>(inChannels)];
        float* out = &mapped[f * static_cast<size_t>(outputChannels_)];
        if (inChannels == 1) {
            std::fill(out, out + outputChannels_, in[0]);
        } else if (outputChannels_ == 1) {
            float sum = 0;
            for (int c = 0; c < inChannels; ++c) sum += in[c];
            out[0] = sum / static_cast<float>(inChannels);
        } else {
            for (int c = 0; c < std::min(inChannels, outputChannels_); ++c) out[c] = in[c];
        }
    }
    AudioBuffer converted;
    converted.format = outputFormat();
    converted.pts = buffer.pts;
    if (buffer.format.sampleRate == outputSampleRate_) {
        converted.samples = std::move(mapped);
        return converted;
    }
    AudioResampler resampler(buffer.format.sampleRate, outputSampleRate_, outputChannels_);
    if (!resampler.isValid()) return std::nullopt;
    resampler.convert(mapped.data(), frames, converted.samples);
    resampler.drain(converted.samples);
    const auto capacity =
        static_cast<size_t>(outputSampleRate_ / buffer.format.sampleRate * static_cast<double>(frames)) + 1;
    converted.samples.resize(
        std::min(converted.samples.size(), capacity * static_cast<size_t>(outputChannels_)));
    return converted;
}

void AudioMixer::processBuffer(const AudioBuffer& buffer, const std::string& identifier,
                               MediaTime timestamp) {
    std::lock_guard serial(processLock_);
    float volume = 1;
    size_t activeCount = 0;
    {
        std::lock_guard g(lock_);
        auto it = inputs_.find(identifier);
        if (it == inputs_.end() || it->second.isMuted) return;
        volume = it->second.volume;
        for (const auto& [id, input] : inputs_)
            if (!input.isMuted) ++activeCount;
    }
    auto converted = convertToOutputFormat(buffer);
    if (!converted) return;
    AudioBuffer current = std::move(*converted);
    const MediaTime end = timestamp + durationOf(current);

    std::map<std::string, std::vector<Pending>> snapshot;
    {
        std::lock_guard b(bufferLock_);
        auto& list = pendingBuffers_[identifier];
        if (list.size() >= maxQueueDepth) {
            list.erase(list.begin());
            logDebug("AudioMixer", "⚠️ Queue full for {}, dropping oldest buffer", identifier);
        }
        list.push_back({current, timestamp});
        snapshot = pendingBuffers_;
    }

    if (activeCount == 1) {
        if (volume != 1) applyGain(current, volume);
        deliver(current, timestamp);
        std::lock_guard b(bufferLock_);
        pendingBuffers_.erase(identifier);
        return;
    }

    std::vector<MixEntry> mix{{identifier, current, timestamp}};
    std::vector<std::pair<std::string, MediaTime>> consumed;
    const MediaTime tolerance = framesAsTime(maxTimeGap);
    for (const auto& [sourceID, list] : snapshot) {
        const std::string& id = sourceID;  // a plain reference, so the lambda below may capture it
        if (id == identifier) continue;
        for (const auto& entry : list) {
            const MediaTime entryEnd = entry.timestamp + durationOf(entry.buffer);
            const bool overlap = timestamp <= entryEnd && entry.timestamp <= end;
            const bool close = std::abs((timestamp - entry.timestamp).seconds()) <= maxTimeGap;
            const bool near = timestamp <= entryEnd + tolerance && entry.timestamp <= end + tolerance;
            if (!(overlap || close || near)) continue;
            if (std::any_of(mix.begin(), mix.end(),
                            [&](const MixEntry& e) { return sameIdentifierAndTime(e, id, entry.timestamp); }))
                continue;
            mix.push_back({id, entry.buffer, entry.timestamp});
            consumed.emplace_back(id, entry.timestamp);
        }
    }
    if (mix.size() < 2) {
        flushStaleBuffers(timestamp);
        return;
    }
    if (isLogEnabled(LogLevel::debug)) {
        std::vector<std::string> ids, gaps;
        for (const auto& e : mix) {
            ids.push_back(e.identifier);
            gaps.push_back(
                fmt::format("{}: {:.3f}s", e.identifier, std::abs((e.timestamp - timestamp).seconds())));
        }
        logDebug("AudioMixer", "🎵 Mixing {} buffers from sources: {}", mix.size(), fmt::join(ids, ", "));
        logDebug("AudioMixer", "📊 Time gaps from current buffer: {}", fmt::join(gaps, ", "));
    }
    auto mixed = mixBuffers(mix);
    const auto removeFromList = [&](const std::string& id, MediaTime t) {
        auto it = pendingBuffers_.find(id);
        if (it == pendingBuffers_.end()) return;
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Pending& p) { return MediaTime::compare(p.timestamp, t) == 0; }),
                   list.end());
        if (list.empty()) pendingBuffers_.erase(it);
    };
    if (!mixed) {
        logWarning("AudioMixer", "❌ Mixing failed, outputting single buffer");
        if (volume != 1) applyGain(current, volume);
        deliver(current, timestamp);
        std::lock_guard b(bufferLock_);
        removeFromList(identifier, timestamp);
        return;
    }
    logDebug("AudioMixer", "✅ Mixed buffer created: {} frames at timestamp {}s", mixed->first.frameCount(),
             mixed->second.seconds());
    deliver(mixed->first, mixed->second);
    std::lock_guard b(bufferLock_);
    removeFromList(identifier, timestamp);
    for (const auto& [id, t] : consumed) removeFromList(id, t);
}

std::optional<std::pair<AudioBuffer, MediaTime>> AudioMixer::mixBuffers(
    const std::vector<MixEntry>& entries) const {
    if (entries.empty()) return std::nullopt;
    const auto inputOf = [&](const std::string& id) {
        std::lock_guard g(lock_);
        auto it = inputs_.find(id);
        return it == inputs_.end() ? std::optional<MixerInput>() : it->second;
    };
    if (entries.size() == 1) {
        const auto input = inputOf(entries[0].identifier);
        if (input && input->isMuted) return std::nullopt;
        auto converted = convertToOutputFormat(entries[0].buffer);
        if (!converted) return std::nullopt;
        if (input && input->volume != 1) applyGain(*converted, input->volume);
        return std::make_pair(std::move(*converted), entries[0].timestamp);
    }
    struct Kept {
        AudioBuffer buffer;
        float volume;
        MediaTime timestamp;
    };
    std::vector<Kept> kept;
    MediaTime earliest = entries[0].timestamp, latest = entries[0].timestamp;
    for (const auto& e : entries) {
        const auto input = inputOf(e.identifier);
        if (input && input->isMuted) continue;
        auto converted = convertToOutputFormat(e.buffer);
        if (!converted) continue;
        const MediaTime end = e.timestamp + durationOf(*converted);
        if (e.timestamp < earliest) earliest = e.timestamp;
        if (end > latest) latest = end;
        kept.push_back({std::move(*converted), input ? input->volume : 1.0f, e.timestamp});
    }
    if (kept.empty()) return std::nullopt;
    if (kept.size() == 1) {
        if (kept[0].volume != 1) applyGain(kept[0].buffer, kept[0].volume);
        return std::make_pair(std::move(kept[0].buffer), earliest);
    }
    const double span = (latest - earliest).seconds() * outputSampleRate_;
    size_t length = span > 0 && span < 4294967296.0 ? static_cast<uint32_t>(span) : 0;
    for (const auto& k : kept) length = std::max(length, k.buffer.frameCount());
    const auto channels = static_cast<size_t>(outputChannels_);
    AudioBuffer out;
    out.format = outputFormat();
    out.pts = earliest;
    out.samples.assign(length * channels, 0.0f);
    for (const auto& k : kept) {
        const double offset = std::round((k.timestamp - earliest).seconds() * outputSampleRate_);
        if (offset < 0) {
            logWarning("AudioMixer", "⚠️ Negative sample offset detected: {} for buffer at {}s, skipping",
                       offset, k.timestamp.seconds());
            continue;
        }
        const size_t start = std::min(static_cast<size_t>(offset), length - 1);
        const size_t count = std::min(length - start, k.buffer.frameCount());
        for (size_t f = 0; f < count; ++f)
            for (size_t c = 0; c < channels; ++c)
                out.samples[(start + f) * channels + c] += k.buffer.samples[f * channels + c] * k.volume;
    }
    // The ceiling looks at each channel's largest value (not its magnitude).
    for (size_t c = 0; c < channels; ++c) {
        float peak = -std::numeric_limits<float>::infinity();
        for (size_t f = 0; f < length; ++f) peak = std::max(peak, out.samples[f * channels + c]);
        if (peak > peakCeiling) {
            const float scale = peakCeiling / peak;
            for (size_t f = 0; f < length; ++f) out.samples[f * channels + c] *= scale;
        }
    }
    return std::make_pair(std::move(out), earliest);
}

void AudioMixer::flushStaleBuffers(MediaTime current) {
    std::map<std::string, std::vector<Pending>> snapshot;
    {
        std::lock_guard b(bufferLock_);
        snapshot = pendingBuffers_;
    }
    const MediaTime staleAge = framesAsTime(maxTimeGap * 2);
    for (auto& [id, list] : snapshot) {
        if (list.empty()) continue;
        Pending& oldest = list.front();
        if (!(current - oldest.timestamp > staleAge)) continue;
        const auto input = getInput(id);
        if (!(input && input->isMuted)) {
            if (input && input->volume != 1) applyGain(oldest.buffer, input->volume);
            deliver(oldest.buffer, oldest.timestamp);
        }
        std::lock_guard b(bufferLock_);
        auto it = pendingBuffers_.find(id);
        if (it == pendingBuffers_.end() || it->second.empty()) continue;
        it->second.erase(it->second.begin());
        if (it->second.empty()) pendingBuffers_.erase(it);
    }
}

void AudioMixer::outputBuffer(AudioBuffer buffer, const std::string& identifier, MediaTime timestamp) {
    const auto input = getInput(identifier);
    if (input && input->isMuted) {
        logDebug("AudioMixer", "Skipping muted buffer from {}", identifier);
        return;
    }
    if (input && input->volume != 1) applyGain(buffer, input->volume);
    deliver(buffer, timestamp);
}

void AudioMixer::flushAllBuffers() {
    std::lock_guard serial(processLock_);
    std::map<std::string, std::vector<Pending>> taken;
    {
        std::lock_guard b(bufferLock_);
        taken.swap(pendingBuffers_);
    }
    std::vector<MixEntry> all;
    for (auto& [id, list] : taken)
        for (auto& p : list) all.push_back({id, std::move(p.buffer), p.timestamp});
    if (all.empty()) {
        logInfo("AudioMixer", "No pending buffers to flush");
        return;
    }
    logInfo("AudioMixer", "🧹 Flushing {} pending buffers from {} sources", all.size(), taken.size());
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
    std::vector<bool> used(all.size(), false);
    for (size_t i = 0; i < all.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        std::vector<MixEntry> group{all[i]};
        const MediaTime endI = all[i].timestamp + durationOf(all[i].buffer);
        for (size_t j = i + 1; j < all.size(); ++j) {
            if (used[j] || all[j].identifier == all[i].identifier) continue;
            const MediaTime endJ = all[j].timestamp + durationOf(all[j].buffer);
            const bool overlap = all[i].timestamp <= endJ && all[j].timestamp <= endI;
            const bool close = std::abs((all[i].timestamp - all[j].timestamp).seconds()) <= maxTimeGap;
            if (overlap || close) {
                group.push_back(all[j]);
                used[j] = true;
            }
        }
        if (group.size() == 1) {
            outputBuffer(std::move(group[0].buffer), group[0].identifier, group[0].timestamp);
            continue;
        }
        if (auto mixed = mixBuffers(group)) {
            logInfo("AudioMixer", "✅ Flushed mixed buffer: {} frames at {}s", mixed->first.frameCount(),
                    mixed->second.seconds());
            deliver(mixed->first, mixed->second);
        } else {
            logWarning("AudioMixer", "⚠️ Mixing failed during flush, outputting buffers individually");
            for (auto& e : group) outputBuffer(std::move(e.buffer), e.identifier, e.timestamp);
        }
    }
    logInfo("AudioMixer", "✅ Flushed all pending buffers");
}

}  // namespace doziv
