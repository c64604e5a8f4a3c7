#pragma once
// Mixes float PCM of several named sources (a microphone, the system audio) into one stream in a
// fixed format. Buffers of different sources whose time ranges lie close together are placed against
// each other by their time stamps, sample-accurately, each scaled by its source's volume, summed, held
// under a peak ceiling and handed to one callback with the mix's time stamp. A buffer that finds no
// partner waits in a short per-source queue and goes on alone once it is stale, or at the final flush.
#include "Video/AudioBuffer.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace doziv {

class AudioMixer {
public:
    struct MixerInput {
        std::string identifier;
        float volume = 1;  // linear gain
        bool isMuted = false;
    };
    struct MixEntry {
        std::string identifier;
        AudioBuffer buffer;
        MediaTime timestamp;
    };
    using MixedBufferHandler = std::function<void(const AudioBuffer&, MediaTime)>;

    static constexpr size_t maxQueueDepth = 10;
    static constexpr double maxTimeGap = 0.3;  // seconds: the matching tolerance
    static constexpr float peakCeiling = 0.9f;

    // The rate must be finite and its integer part a positive 32-bit number, the channel count
    // positive; otherwise throws std::invalid_argument.
    AudioMixer(double sampleRate, int channels);

    double outputSampleRate() const { return outputSampleRate_; }
    int outputChannels() const { return outputChannels_; }
    AudioFormat outputFormat() const { return {outputSampleRate_, outputChannels_}; }
    // Set before buffers are fed, cleared after; called on the feeding thread with no lock held.
    void setOnMixedBuffer(MixedBufferHandler handler) { onMixedBuffer_ = std::move(handler); }

    void addInput(MixerInput input);                  // stored as given, replacing one of the same identifier
    void removeInput(const std::string& identifier);  // its pending buffers are discarded
    void setVolume(float volume, const std::string& identifier);  // clamped to 0...1; NaN becomes 1
    void setMuted(bool muted, const std::string& identifier);
    std::optional<MixerInput> getInput(const std::string& identifier) const;

    // Takes one buffer of one source; delivers at most one buffer before it returns. Calls are
    // serialised, so a pending buffer is never taken by two mixes.
    void processBuffer(const AudioBuffer& buffer, const std::string& identifier, MediaTime timestamp);
    std::optional<std::pair<AudioBuffer, MediaTime>> mixBuffers(const std::vector<MixEntry>& entries) const;
    // Delivers everything pending and leaves the mixer empty.
    void flushAllBuffers();

    // The buffer in the output format: itself when it already is, else converted; none on failure.
    std::optional<AudioBuffer> convertToOutputFormat(const AudioBuffer& buffer) const;

private:
    struct Pending {
        AudioBuffer buffer;
        MediaTime timestamp;
    };
    MediaTime durationOf(const AudioBuffer& buffer) const;
    MediaTime framesAsTime(double seconds) const;
    void flushStaleBuffers(MediaTime current);
    void outputBuffer(AudioBuffer buffer, const std::string& identifier, MediaTime timestamp);
    static void applyGain(AudioBuffer& buffer, float gain);
    void deliver(const AudioBuffer& buffer, MediaTime timestamp);

    mutable std::mutex lock_;  // guards inputs_
    std::map<std::string, MixerInput> inputs_;
    const double outputSampleRate_;
    const int outputChannels_;
    const int32_t timescale_;
    std::mutex bufferLock_;  // guards pendingBuffers_
    std::map<std::string, std::vector<Pending>> pendingBuffers_;
    std::mutex processLock_;  // serialises processing and flushing
    MixedBufferHandler onMixedBuffer_;
};

}  // namespace doziv
