#pragma once
// Mixes microphone and system audio into one track: one ring buffer per source, a mix cycle per
// block of frames, output stamped on a gap-free timeline from the recording's epoch.
// Timestamped input is placed on that timeline by its capture time, not by when it arrived: a source
// that delivers in lumps (a high-latency server, Bluetooth) lands where it belongs. A block waits for
// every source that is delivering, at most maximumInputDelay past its end; a source that is missing
// then gets silence, and what it delivers later than that is dropped and counted.
#include "Audio/AudioResampler.h"
#include "Utilities/Clock.h"
#include "Utilities/MediaTime.h"
#include "Utilities/SerialQueue.h"
#include "Video/AudioBuffer.h"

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

    // How long a block waits for a delivering source, and how long a source may stay silent before
    // blocks stop waiting for it. Above the longest lump seen from a sound server (about 4 s from
    // capture to arrival with a 2 s server latency).
    static constexpr double maximumInputDelay = 5.0;
    // Per-source buffering: the wait plus the longest lump, with room to spare.
    static constexpr double inputCapacitySeconds = 12.0;
    // Timestamp jitter absorbed by placing a buffer right after its predecessor.
    static constexpr double continuityTolerance = 0.05;

    static std::shared_ptr<SimpleAudioMixer> create();
    static std::shared_ptr<SimpleAudioMixer> create(Configuration config,
                                                    std::shared_ptr<Clock> clock = Clock::system());
    ~SimpleAudioMixer();

    bool isMicrophoneMuted() const;
    void setMicrophoneMuted(bool muted);
    void setOnMixedAudio(std::function<void(const AudioBuffer&)> callback);
    void setOnLevelUpdate(std::function<void(float mic, float system)> callback);
    AudioFormat outputFormat() const { return {config_.sampleRate, config_.channels}; }
    const Configuration& config() const { return config_; }

    // The sources the recording captures: each is waited for (bounded) from the first block on, even
    // before it first delivers, so a source that starts with a late lump is not cut. Call before start.
    void expectInputs(bool microphone, bool systemAudio);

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
    // Input samples lost: an input buffer overflowed, or they arrived after their block was emitted.
    int64_t droppedMicrophoneSamples() const { return droppedMic_.load(); }
    int64_t droppedSystemSamples() const { return droppedSystem_.load(); }
    // The share of the above that arrived too late.
    int64_t lateMicrophoneSamples() const { return lateMic_.load(); }
    int64_t lateSystemSamples() const { return lateSystem_.load(); }
    // The longest a delivered sample took from its capture time to the mixer, in seconds.
    double longestInputDelay() const { return longestDelay_.load(); }
    float currentMicLevel() const { return currentMicLevel_.load(); }
    float currentSystemLevel() const { return currentSystemLevel_.load(); }
    AudioRingBuffer& micBuffer() { return micBuffer_; }
    AudioRingBuffer& systemBuffer() { return systemBuffer_; }

    // The longest burst one tick may emit when the clock ran ahead (e.g. after a stall).
    static constexpr int maximumCatchUpBlocks = 64;

private:
    // Where a source's buffered samples sit on the output timeline (frames from output frame 0).
    struct InputTimeline {
        std::mutex lock;
        int64_t startFrame = 0;  // frame of the ring's oldest sample
        bool hasData = false;    // startFrame + buffered frames is where the last buffer ended
        int64_t untimedEnd = 0;  // end of data placed by arrival (no usable time stamp)
        bool timed = false;      // delivered time-stamped audio
        bool expected = false;   // waited for from the start, before its first delivery
        std::chrono::nanoseconds lastArrival{0};
    };
    struct Timing {
        std::chrono::nanoseconds anchorTime;
        int64_t anchorFrame;
    };

    SimpleAudioMixer(Configuration config, std::shared_ptr<Clock> clock);
    void mixCycle();
    void runDueCyclesOnQueue();
    std::vector<float> toOutputLayout(const AudioBuffer& buffer) const;
    void noteArrival(const AudioBuffer& buffer, InputTimeline& input);
    void place(const AudioBuffer& buffer, std::vector<float> samples, AudioRingBuffer& ring,
               InputTimeline& input, bool isMic);
    void readBlock(AudioRingBuffer& ring, InputTimeline& input, int64_t firstFrame, std::vector<float>& into);
    bool blockReady(int64_t firstFrame, std::chrono::nanoseconds now, const Timing& timing);
    bool awaits(AudioRingBuffer& ring, InputTimeline& input, int64_t endFrame, std::chrono::nanoseconds now);
    int64_t dueFrames(std::chrono::nanoseconds now, const Timing& timing) const;
    int64_t flushUntil(int64_t targetFrame, int64_t maximumCycles);
    void resetInputs();
    void awaitExpectedInputs(std::chrono::nanoseconds from);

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
    std::atomic<int64_t> droppedMic_{0}, droppedSystem_{0}, lateMic_{0}, lateSystem_{0};
    std::atomic<double> longestDelay_{0};
    InputTimeline micInput_, systemInput_;
};

}  // namespace doziv
