#pragma once
// Mixes microphone and system audio into one track: one ring buffer per source, a mix cycle per
// block of frames, output stamped on a gap-free timeline from the recording's epoch.
#include "Audio/AudioBuffer.h"
#include "Audio/AudioResampler.h"
#include "Utilities/Clock.h"
#include "Utilities/MediaTime.h"
#include "Utilities/SerialQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace doziv {

class SimpleAudioMixer : public std::enable_shared_from_this<SimpleAudioMixer> {
public:
    struct Configuration {
        double sampleRate = 48000;
        int channels = 2;
        int framesPerBuffer = 1024;
        float microphoneVolume = 1.0f;
        float systemAudioVolume = 0.5f;
        static constexpr float micBoost = 1.0f;
        static constexpr float systemBoost = 1.0f;
        float micGain() const { return microphoneVolume; }
        float systemGain() const { return systemAudioVolume; }
        static Configuration defaultConfiguration() { return {}; }
    };

    class AudioRingBuffer {
    public:
        explicit AudioRingBuffer(int capacity);
        // Returns the samples that had to be dropped to make room (oldest first).
        int64_t write(const float* samples, int64_t count);
        int64_t read(float* into, int64_t count);
        void clear();
        int64_t availableSamples() const;
        int64_t capacity() const { return capacity_; }

    private:
        mutable std::mutex lock_;
        std::vector<float> buffer_;
        int64_t writeIndex_ = 0, readIndex_ = 0, availableSamples_ = 0;
        const int64_t capacity_;
    };

    static std::shared_ptr<SimpleAudioMixer> create();
    static std::shared_ptr<SimpleAudioMixer> create(Configuration config, std::shared_ptr<Clock> clock = Clock::system());
    ~SimpleAudioMixer();

    bool isMicrophoneMuted() const;
    void setMicrophoneMuted(bool muted);
    void setOnMixedAudio(std::function<void(const AudioBuffer&)> callback);
    void setOnLevelUpdate(std::function<void(float mic, float system)> callback);
    AudioFormat outputFormat() const { return {config_.sampleRate, config_.channels}; }
    const Configuration& config() const { return config_; }

    void start();
    void stop();  // not on the mix queue
    void setPaused(bool paused);
    void setEpochStartTime(MediaTime time);

    void feedMicrophoneAudio(const AudioBuffer& buffer);
    void feedSystemAudio(const AudioBuffer& buffer);
    void feedAudio(const AudioBuffer& buffer, AudioRingBuffer& ring, std::string_view name);

    // Runs on the mix queue every cycle the clock says is due (the timer calls it); tests drive it
    // with a manual clock.
    void runDueCycles();

    int64_t outputSampleCount() const { return outputSampleCount_.load(); }
    // Input frames lost because a ring buffer overflowed, and blocks emitted late in catch-up.
    int64_t droppedMicrophoneSamples() const { return droppedMic_.load(); }
    int64_t droppedSystemSamples() const { return droppedSystem_.load(); }
    float currentMicLevel() const { return currentMicLevel_.load(); }
    float currentSystemLevel() const { return currentSystemLevel_.load(); }
    AudioRingBuffer& micBuffer() { return micBuffer_; }
    AudioRingBuffer& systemBuffer() { return systemBuffer_; }

    // The longest burst one tick may emit when the clock ran ahead (e.g. after a stall).
    static constexpr int maximumCatchUpBlocks = 64;

private:
    SimpleAudioMixer(Configuration config, std::shared_ptr<Clock> clock);
    void mixCycle();
    void runDueCyclesOnQueue();
    std::vector<float> toOutputLayout(const AudioBuffer& buffer) const;

    const Configuration config_;
    std::shared_ptr<Clock> clock_;
    AudioRingBuffer micBuffer_;
    AudioRingBuffer systemBuffer_;
    std::unique_ptr<RepeatingTimer> mixTimer_;
    SerialQueue mixQueue_{"com.doziv.simpleaudiomixer"};
    std::atomic<int64_t> outputSampleCount_{0};
    mutable std::mutex stateLock_;
    bool isRunning_ = false;
    bool isPausedState_ = false;
    MediaTime epochStartTime_ = MediaTime::zero();
    std::chrono::nanoseconds anchorTime_{0};  // clock time from which blocks fall due
    int64_t anchorBlocks_ = 0;
    int64_t emittedBlocks_ = 0;
    mutable std::mutex muteLock_;
    bool micMuted_ = false;
    std::mutex callbackLock_;
    std::function<void(const AudioBuffer&)> onMixedAudio_;
    std::function<void(float, float)> onLevelUpdate_;
    std::vector<float> micSamples_, sysSamples_, mixedSamples_;
    std::atomic<float> currentMicLevel_{0}, currentSystemLevel_{0};
    static constexpr float levelSmoothing = 0.3f;
    std::mutex resamplerLock_;
    std::unique_ptr<AudioResampler> micResampler_, systemResampler_;
    std::atomic<int64_t> droppedMic_{0}, droppedSystem_{0};
};

}  // namespace doziv
