#include "Audio/SimpleAudioMixer.h"

#include "Utilities/Log.h"
#include "Utilities/MainThread.h"

#include <algorithm>
#include <cmath>

namespace doziv {

// MARK: ring buffer

SimpleAudioMixer::AudioRingBuffer::AudioRingBuffer(int capacity)
    : buffer_(static_cast<size_t>(std::max(capacity, 1)), 0.0f), capacity_(std::max(capacity, 1)) {}

int64_t SimpleAudioMixer::AudioRingBuffer::write(const float* samples, int64_t n) {
    std::lock_guard guard(lock_);
    if (n <= 0) return 0;
    int64_t dropped = 0;
    const int64_t stored = std::min(n, capacity_);
    dropped += n - stored;  // the tail of an oversized write never fits
    if (availableSamples_ + stored > capacity_) {
        const int64_t excess = availableSamples_ + stored - capacity_;
        readIndex_ = (readIndex_ + excess) % capacity_;
        availableSamples_ -= excess;
        dropped += excess;
    }
    for (int64_t i = 0; i < stored; ++i) buffer_[static_cast<size_t>((writeIndex_ + i) % capacity_)] = samples[i];
    writeIndex_ = (writeIndex_ + stored) % capacity_;
    availableSamples_ = std::min(capacity_, availableSamples_ + stored);
    return dropped;
}

int64_t SimpleAudioMixer::AudioRingBuffer::read(float* into, int64_t n) {
    std::lock_guard guard(lock_);
    const int64_t copied = std::min(availableSamples_, n);
    for (int64_t i = 0; i < copied; ++i) into[i] = buffer_[static_cast<size_t>((readIndex_ + i) % capacity_)];
    std::fill(into + copied, into + n, 0.0f);
    readIndex_ = (readIndex_ + copied) % capacity_;
    availableSamples_ -= copied;
    return copied;
}

void SimpleAudioMixer::AudioRingBuffer::clear() {
    std::lock_guard guard(lock_);
    writeIndex_ = readIndex_ = availableSamples_ = 0;
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
}

int64_t SimpleAudioMixer::AudioRingBuffer::availableSamples() const {
    std::lock_guard guard(lock_);
    return availableSamples_;
}

// MARK: mixer

std::shared_ptr<SimpleAudioMixer> SimpleAudioMixer::create() { return create(Configuration{}); }

std::shared_ptr<SimpleAudioMixer> SimpleAudioMixer::create(Configuration config, std::shared_ptr<Clock> clock) {
    return std::shared_ptr<SimpleAudioMixer>(new SimpleAudioMixer(config, std::move(clock)));
}

SimpleAudioMixer::SimpleAudioMixer(Configuration config, std::shared_ptr<Clock> clock)
    : config_(config), clock_(std::move(clock)),
      micBuffer_(config.channels * static_cast<int>(std::floor(config.sampleRate * 0.5))),
      systemBuffer_(config.channels * static_cast<int>(std::floor(config.sampleRate * 0.5))) {
    const size_t n = static_cast<size_t>(config.framesPerBuffer) * static_cast<size_t>(config.channels);
    micSamples_.assign(n, 0.0f);
    sysSamples_.assign(n, 0.0f);
    mixedSamples_.assign(n, 0.0f);
    printLog("[SimpleAudioMixer] Initialized: {:.1f}Hz, {}ch, {} frames/buffer", config.sampleRate, config.channels,
             config.framesPerBuffer);
}

SimpleAudioMixer::~SimpleAudioMixer() {
    stop();
    std::lock_guard guard(callbackLock_);
    onMixedAudio_ = nullptr;
    onLevelUpdate_ = nullptr;
}

bool SimpleAudioMixer::isMicrophoneMuted() const {
    std::lock_guard guard(muteLock_);
    return micMuted_;
}
void SimpleAudioMixer::setMicrophoneMuted(bool muted) {
    std::lock_guard guard(muteLock_);
    micMuted_ = muted;
}
void SimpleAudioMixer::setOnMixedAudio(std::function<void(const AudioBuffer&)> callback) {
    std::lock_guard guard(callbackLock_);
    onMixedAudio_ = std::move(callback);
}
void SimpleAudioMixer::setOnLevelUpdate(std::function<void(float, float)> callback) {
    std::lock_guard guard(callbackLock_);
    onLevelUpdate_ = std::move(callback);
}

void SimpleAudioMixer::start() {
    {
        std::lock_guard guard(stateLock_);
        if (isRunning_) {
            printLog("[SimpleAudioMixer] Already running");
            return;
        }
        isRunning_ = true;
        outputSampleCount_ = 0;
        anchorTime_ = clock_->now();
        anchorBlocks_ = 0;
    }
    micBuffer_.clear();
    systemBuffer_.clear();
    {
        std::lock_guard guard(resamplerLock_);
        micResampler_.reset();
        systemResampler_.reset();
    }
    const auto interval = std::chrono::nanoseconds(
        static_cast<int64_t>(static_cast<double>(config_.framesPerBuffer) / config_.sampleRate * 1e9));
    std::weak_ptr<SimpleAudioMixer> weak = weak_from_this();
    mixTimer_ = std::make_unique<RepeatingTimer>(
        mixQueue_, interval,
        [weak] {
            if (auto self = weak.lock()) self->runDueCyclesOnQueue();
        },
        std::chrono::nanoseconds(0));
    printLog("[SimpleAudioMixer] ✅ Started (interval: {:.2f}ms)", static_cast<double>(interval.count()) / 1e6);
}

void SimpleAudioMixer::stop() {
    {
        std::lock_guard guard(stateLock_);
        if (!isRunning_) return;
        isRunning_ = false;
    }
    if (mixTimer_) {
        mixTimer_->cancel();
        mixTimer_.reset();
    }
    mixQueue_.sync([this] {
        int cycles = 0;
        while ((micBuffer_.availableSamples() > 0 || systemBuffer_.availableSamples() > 0) && cycles < 50) {
            mixCycle();
            ++cycles;
        }
        if (cycles > 0) printLog("[SimpleAudioMixer] 🧹 Flushed {} remaining buffers", cycles);
    });
    const auto dropped = droppedMic_.load() + droppedSystem_.load();
    if (dropped > 0)
        printLog("[SimpleAudioMixer] ⚠️ Input overflow dropped {} mic and {} system samples", droppedMic_.load(),
                 droppedSystem_.load());
    printLog("[SimpleAudioMixer] ⏹ Stopped (output {} samples)", outputSampleCount_.load());
}

void SimpleAudioMixer::setPaused(bool paused) {
    bool old;
    int64_t count;
    {
        std::lock_guard guard(stateLock_);
        old = isPausedState_;
        isPausedState_ = paused;
        count = outputSampleCount_.load();
        if (old != paused && !paused) {
            // Blocks fall due again from now: the paused time is not owed to the timeline.
            anchorTime_ = clock_->now();
            anchorBlocks_ = count / config_.framesPerBuffer;
        }
    }
    if (old == paused) return;
    if (paused) {
        micBuffer_.clear();
        systemBuffer_.clear();
    }
    printLog("[SimpleAudioMixer] {} (output frozen at {} samples)", paused ? "⏸ Paused" : "▶️ Resumed", count);
}

void SimpleAudioMixer::setEpochStartTime(MediaTime time) {
    {
        std::lock_guard guard(stateLock_);
        epochStartTime_ = time;
    }
    printLog("[SimpleAudioMixer] ✅ Epoch aligned: {:.3f}s", time.seconds());
}

void SimpleAudioMixer::feedMicrophoneAudio(const AudioBuffer& buffer) {
    {
        std::lock_guard guard(stateLock_);
        if (!isRunning_) return;
    }
    feedAudio(buffer, micBuffer_, "mic");
}

void SimpleAudioMixer::feedSystemAudio(const AudioBuffer& buffer) {
    {
        std::lock_guard guard(stateLock_);
        if (!isRunning_) return;
    }
    feedAudio(buffer, systemBuffer_, "system");
}

std::vector<float> SimpleAudioMixer::toOutputLayout(const AudioBuffer& b) const {
    const size_t f = b.frameCount();
    const int c = b.format.channels;
    const int C = config_.channels;
    std::vector<float> out(f * static_cast<size_t>(C), 0.0f);
    if (c == C) {
        std::copy_n(b.samples.begin(), std::min(out.size(), b.samples.size()), out.begin());
    } else if (c == 1) {
        for (size_t i = 0; i < f; ++i) out[i * C] = out[i * C + 1] = b.samples[i];
    } else {
        for (size_t i = 0; i < f; ++i) {
            out[i * C] = b.samples[i * c];
            out[i * C + 1] = b.samples[i * c + 1];
        }
    }
    return out;
}

void SimpleAudioMixer::feedAudio(const AudioBuffer& buffer, AudioRingBuffer& ring, std::string_view) {
    if (buffer.format.channels <= 0 || buffer.samples.empty() || !(buffer.format.sampleRate > 0)) return;
    auto samples = toOutputLayout(buffer);
    const bool isMic = &ring == &micBuffer_;
    if (std::fabs(buffer.format.sampleRate - config_.sampleRate) > 1.0) {
        // One converter per source, kept while its rate stays, so consecutive buffers join smoothly.
        std::lock_guard guard(resamplerLock_);
        auto& resampler = isMic ? micResampler_ : systemResampler_;
        if (!resampler || resampler->inputRate() != buffer.format.sampleRate)
            resampler = std::make_unique<AudioResampler>(buffer.format.sampleRate, config_.sampleRate, config_.channels);
        std::vector<float> converted;
        converted.reserve(samples.size() * 2);
        resampler->convert(samples.data(), samples.size() / static_cast<size_t>(config_.channels), converted);
        samples = std::move(converted);
    }
    const auto dropped = ring.write(samples.data(), static_cast<int64_t>(samples.size()));
    if (dropped > 0) (isMic ? droppedMic_ : droppedSystem_) += dropped;
}

void SimpleAudioMixer::runDueCycles() {
    mixQueue_.sync([this] { runDueCyclesOnQueue(); });
}

void SimpleAudioMixer::runDueCyclesOnQueue() {
    int64_t todo;
    {
        std::lock_guard guard(stateLock_);
        if (!isRunning_ || isPausedState_) return;
        const double interval = static_cast<double>(config_.framesPerBuffer) / config_.sampleRate;
        const double elapsed = std::chrono::duration<double>(clock_->now() - anchorTime_).count();
        const int64_t due = anchorBlocks_ + static_cast<int64_t>(std::floor(std::max(0.0, elapsed) / interval)) + 1;
        todo = std::min<int64_t>(due - outputSampleCount_.load() / config_.framesPerBuffer, maximumCatchUpBlocks);
    }
    for (int64_t i = 0; i < todo; ++i) mixCycle();
}

void SimpleAudioMixer::mixCycle() {
    MediaTime epoch;
    {
        std::lock_guard guard(stateLock_);
        if (isPausedState_) return;
        epoch = epochStartTime_;
    }
    const int64_t n = static_cast<int64_t>(micSamples_.size());
    micBuffer_.read(micSamples_.data(), n);
    systemBuffer_.read(sysSamples_.data(), n);

    auto rms = [n](const std::vector<float>& v) {
        if (n == 0) return 0.0f;
        double sum = 0;
        for (float s : v) sum += double(s) * s;
        const double r = std::sqrt(sum / static_cast<double>(n));
        return std::isnan(r) ? 0.0f : static_cast<float>(r);
    };
    const float micLevel = (1 - levelSmoothing) * currentMicLevel_.load() + levelSmoothing * std::min(rms(micSamples_), 1.0f);
    const float sysLevel =
        (1 - levelSmoothing) * currentSystemLevel_.load() + levelSmoothing * std::min(rms(sysSamples_), 1.0f);
    currentMicLevel_ = micLevel;
    currentSystemLevel_ = sysLevel;
    std::function<void(float, float)> onLevel;
    std::function<void(const AudioBuffer&)> onMixed;
    {
        std::lock_guard guard(callbackLock_);
        onLevel = onLevelUpdate_;
        onMixed = onMixedAudio_;
    }
    if (onLevel) MainThread::post([onLevel, micLevel, sysLevel] { onLevel(micLevel, sysLevel); });

    const float micGain = isMicrophoneMuted() ? 0.0f : config_.micGain();
    const float sysGain = config_.systemGain();
    for (int64_t i = 0; i < n; ++i)
        mixedSamples_[i] = std::clamp(micSamples_[i] * micGain + sysSamples_[i] * sysGain, -1.0f, 1.0f);

    const auto rate = static_cast<int32_t>(config_.sampleRate);
    AudioBuffer out;
    out.format = outputFormat();
    out.pts = MediaTime(outputSampleCount_.load(), rate) + epoch;
    outputSampleCount_ += config_.framesPerBuffer;
    out.samples = mixedSamples_;
    if (onMixed) onMixed(out);
}

}  // namespace doziv
