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
    for (int64_t i = 0; i < stored; ++i)
        buffer_[static_cast<size_t>((writeIndex_ + i) % capacity_)] = samples[i];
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

namespace {

int64_t framesIn(double seconds, double rate) {
    return static_cast<int64_t>(std::llround(seconds * rate));
}

double secondsOf(std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

std::shared_ptr<SimpleAudioMixer> SimpleAudioMixer::create() {
    return create(Configuration{});
}

std::shared_ptr<SimpleAudioMixer> SimpleAudioMixer::create(Configuration config,
                                                           std::shared_ptr<Clock> clock) {
    return std::shared_ptr<SimpleAudioMixer>(new SimpleAudioMixer(config, std::move(clock)));
}

SimpleAudioMixer::SimpleAudioMixer(Configuration config, std::shared_ptr<Clock> clock)
    : config_(config),
      clock_(std::move(clock)),
      micBuffer_(config.channels * static_cast<int>(std::floor(config.sampleRate * inputCapacitySeconds))),
      systemBuffer_(config.channels *
                    static_cast<int>(std::floor(config.sampleRate * inputCapacitySeconds))) {
    const size_t n = static_cast<size_t>(config.framesPerBuffer) * static_cast<size_t>(config.channels);
    micSamples_.assign(n, 0.0f);
    sysSamples_.assign(n, 0.0f);
    mixedSamples_.assign(n, 0.0f);
    logInfo("SimpleAudioMixer", "Initialized: {:.1f}Hz, {}ch, {} frames/buffer", config.sampleRate,
            config.channels, config.framesPerBuffer);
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

void SimpleAudioMixer::resetInputs() {
    for (auto [ring, input] :
         {std::pair{&micBuffer_, &micInput_}, std::pair{&systemBuffer_, &systemInput_}}) {
        std::lock_guard guard(input->lock);
        ring->clear();
        input->startFrame = 0;
        input->hasData = false;
        input->untimedEnd = 0;
    }
}

void SimpleAudioMixer::expectInputs(bool microphone, bool systemAudio) {
    for (auto [input, expected] :
         {std::pair{&micInput_, microphone}, std::pair{&systemInput_, systemAudio}}) {
        std::lock_guard guard(input->lock);
        input->expected = expected;
    }
}

void SimpleAudioMixer::awaitExpectedInputs(std::chrono::nanoseconds from) {
    // An expected source counts as delivering from here: blocks wait for it as for one that just
    // delivered, and stop waiting once it has stayed silent for maximumInputDelay.
    for (auto* input : {&micInput_, &systemInput_}) {
        std::lock_guard guard(input->lock);
        if (!input->expected) continue;
        input->timed = true;
        input->lastArrival = std::max(input->lastArrival, from);
    }
}

void SimpleAudioMixer::start() {
    {
        std::lock_guard guard(stateLock_);
        if (isRunning_) {
            logInfo("SimpleAudioMixer", "Already running");
            return;
        }
        isRunning_ = true;
        outputSampleCount_ = 0;
        anchorTime_ = clock_->now();
        anchorBlocks_ = 0;
    }
    resetInputs();
    awaitExpectedInputs(clock_->now());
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
    logInfo("SimpleAudioMixer", "✅ Started (interval: {:.2f}ms)",
            static_cast<double>(interval.count()) / 1e6);
}

int64_t SimpleAudioMixer::flushUntil(int64_t targetFrame, int64_t maximumCycles) {
    {
        std::lock_guard guard(stateLock_);
        if (isPausedState_) return 0;
    }
    int64_t cycles = 0;
    while (outputSampleCount_.load() < targetFrame && cycles < maximumCycles) {
        mixCycle();
        ++cycles;
    }
    return cycles;
}

void SimpleAudioMixer::stop() {
    Timing timing;
    {
        std::lock_guard guard(stateLock_);
        if (!isRunning_) return;
        isRunning_ = false;
        timing = {anchorTime_, anchorBlocks_ * config_.framesPerBuffer};
    }
    if (mixTimer_) {
        mixTimer_->cancel();
        mixTimer_.reset();
    }
    // Only what was due by now: audio stamped after the stop belongs to no frame of the recording.
    // Untimed input has no capture time; it arrived before the stop, so it is kept.
    const int64_t dueNow = dueFrames(clock_->now(), timing);
    mixQueue_.sync([this, dueNow] {
        int64_t untimedEnd = 0;
        for (auto* input : {&micInput_, &systemInput_}) {
            std::lock_guard guard(input->lock);
            untimedEnd = std::max(untimedEnd, input->untimedEnd);
        }
        const int64_t B = config_.framesPerBuffer;
        const int64_t target = std::max(dueNow, (untimedEnd + B - 1) / B * B);
        const int64_t limit = micBuffer_.capacity() / config_.channels / B + 2;
        const auto cycles = flushUntil(target, limit);
        if (cycles > 0) logInfo("SimpleAudioMixer", "🧹 Flushed {} remaining buffers", cycles);
    });
    const auto lateMic = lateMic_.load(), lateSystem = lateSystem_.load();
    const auto overflowMic = droppedMic_.load() - lateMic,
               overflowSystem = droppedSystem_.load() - lateSystem;
    if (overflowMic + overflowSystem > 0)
        logWarning("SimpleAudioMixer", "⚠️ Input overflow dropped {} mic and {} system samples",
                   overflowMic, overflowSystem);
    if (lateMic + lateSystem > 0)
        logWarning("SimpleAudioMixer", "⚠️ Late input dropped {} mic and {} system samples", lateMic,
                   lateSystem);
    if (longestDelay_.load() > 0)
        logInfo("SimpleAudioMixer", "Longest input delay: {:.3f}s", longestDelay_.load());
    logInfo("SimpleAudioMixer", "⏹ Stopped (output {} samples)", outputSampleCount_.load());
}

void SimpleAudioMixer::setPaused(bool paused) {
    Timing timing;
    bool old, running;
    {
        std::lock_guard guard(stateLock_);
        old = isPausedState_;
        running = isRunning_;
        timing = {anchorTime_, anchorBlocks_ * config_.framesPerBuffer};
    }
    if (old == paused) return;
    if (paused && running) {
        // The output may lag the clock while it waits for a source: emit what is due now, so the
        // timeline freezes at the pause and not before it.
        const int64_t dueNow = dueFrames(clock_->now(), timing);
        const int64_t limit = micBuffer_.capacity() / config_.channels / config_.framesPerBuffer + 2;
        mixQueue_.sync([this, dueNow, limit] { flushUntil(dueNow, limit); });
    }
    int64_t count;
    {
        std::lock_guard guard(stateLock_);
        isPausedState_ = paused;
        count = outputSampleCount_.load();
        if (!paused) {
            // Blocks fall due again from now: the paused time is not owed to the timeline.
            anchorTime_ = clock_->now();
            anchorBlocks_ = count / config_.framesPerBuffer;
        }
    }
    if (paused) resetInputs();
    // After a resume a source may again take a lump's latency to deliver.
    else if (running)
        awaitExpectedInputs(clock_->now());
    logInfo("SimpleAudioMixer", "{} (output frozen at {} samples)", paused ? "⏸ Paused" : "▶️ Resumed",
            count);
}

void SimpleAudioMixer::setEpochStartTime(MediaTime time) {
    {
        std::lock_guard guard(stateLock_);
        epochStartTime_ = time;
    }
    logInfo("SimpleAudioMixer", "✅ Epoch aligned: {:.3f}s", time.seconds());
}

void SimpleAudioMixer::noteArrival(const AudioBuffer& buffer, InputTimeline& input) {
    if (!buffer.pts.isNumeric()) return;
    std::lock_guard guard(input.lock);
    input.timed = true;
    input.lastArrival = clock_->now();
}

void SimpleAudioMixer::feedMicrophoneAudio(const AudioBuffer& buffer) {
    bool running, paused;
    {
        std::lock_guard guard(stateLock_);
        running = isRunning_;
        paused = isPausedState_;
    }
    // A source seen just before the start is waited for from the first block on.
    if (!running) return noteArrival(buffer, micInput_);
    if (paused) return;  // paused audio belongs to no part of the timeline
    feedAudio(buffer, micBuffer_, "mic");
}

void SimpleAudioMixer::feedSystemAudio(const AudioBuffer& buffer) {
    bool running, paused;
    {
        std::lock_guard guard(stateLock_);
        running = isRunning_;
        paused = isPausedState_;
    }
    if (!running) return noteArrival(buffer, systemInput_);
    if (paused) return;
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
            resampler = std::make_unique<AudioResampler>(buffer.format.sampleRate, config_.sampleRate,
                                                         config_.channels);
        std::vector<float> converted;
        converted.reserve(samples.size() * 2);
        resampler->convert(samples.data(), samples.size() / static_cast<size_t>(config_.channels), converted);
        samples = std::move(converted);
    }
    place(buffer, std::move(samples), ring, isMic ? micInput_ : systemInput_, isMic);
}

void SimpleAudioMixer::place(const AudioBuffer& buffer, std::vector<float> samples, AudioRingBuffer& ring,
                             InputTimeline& input, bool isMic) {
    const int64_t C = config_.channels;
    const int64_t B = config_.framesPerBuffer;
    const double rate = config_.sampleRate;
    int64_t n = static_cast<int64_t>(samples.size()) / C;
    if (n <= 0) return;
    Timing timing;
    {
        std::lock_guard guard(stateLock_);
        timing = {anchorTime_, anchorBlocks_ * B};
    }
    const auto now = clock_->now();
    auto& dropped = isMic ? droppedMic_ : droppedSystem_;
    auto& late = isMic ? lateMic_ : lateSystem_;
    const int64_t tolerance = framesIn(continuityTolerance, rate);

    std::lock_guard guard(input.lock);
    const int64_t frontier = outputSampleCount_.load();  // first frame not yet emitted
    const int64_t buffered = ring.availableSamples() / C;
    const int64_t end = input.startFrame + buffered;
    const bool timed = buffer.pts.isNumeric();
    int64_t p;
    if (timed) {
        const double sinceAnchor =
            (buffer.pts - MediaTime(timing.anchorTime.count(), 1'000'000'000)).seconds();
        const double elapsed = secondsOf(now - timing.anchorTime);
        const double delay = elapsed - sinceAnchor;
        if (std::isfinite(delay) && delay > longestDelay_.load()) longestDelay_ = delay;
        // Captured no later than now, whatever the stamp says.
        p = timing.anchorFrame + std::min(framesIn(sinceAnchor, rate), framesIn(elapsed, rate));
        // Jitter and overlaps are absorbed by following on from the previous buffer; a real gap
        // stays a gap, filled with silence.
        if (input.hasData && p <= end + tolerance) p = end;
        input.timed = true;
        input.lastArrival = now;
    } else {
        p = input.hasData ? end : frontier;
    }
    if (p < frontier) {
        if (frontier - p <= B + tolerance) {
            // Within about a block of the output: a hair late rather than lost.
            p = frontier;
        } else {
            // Its blocks are gone: the rest keeps its true time. Audio from before the start (or the
            // resume) was never owed to the timeline and is not counted.
            const int64_t cut = std::min(n, frontier - p);
            const int64_t owed = std::max<int64_t>(0, p + cut - std::max(p, timing.anchorFrame));
            dropped += owed * C;
            late += owed * C;
            samples.erase(samples.begin(), samples.begin() + cut * C);
            p += cut;
            n -= cut;
            if (n == 0) return;
        }
    }
    if (!timed) input.untimedEnd = std::max(input.untimedEnd, p + n);

    const int64_t capacity = ring.capacity();
    int64_t writeAt = p;
    if (buffered > 0 && p > end) {
        const int64_t gap = p - end;
        if ((gap + n) * C > capacity) {
            // The gap alone outgrows the buffer: what it holds cannot stay.
            dropped += buffered * C;
            ring.clear();
        } else {
            const std::vector<float> silence(static_cast<size_t>(gap * C), 0.0f);
            dropped += ring.write(silence.data(), gap * C);
        }
    }
    dropped += ring.write(samples.data(), n * C);
    const int64_t stored = std::min(n * C, capacity) / C;
    input.startFrame = writeAt + stored - ring.availableSamples() / C;
    input.hasData = true;
}

void SimpleAudioMixer::readBlock(AudioRingBuffer& ring, InputTimeline& input, int64_t firstFrame,
                                 std::vector<float>& into) {
    const int64_t C = config_.channels;
    const int64_t B = config_.framesPerBuffer;
    std::fill(into.begin(), into.end(), 0.0f);
    std::lock_guard guard(input.lock);
    int64_t available = ring.availableSamples() / C;
    if (available == 0) return;
    if (input.startFrame < firstFrame) {
        // Behind the output (only when the ring was read from outside): skip to the block.
        const int64_t skip = std::min(available, firstFrame - input.startFrame);
        std::vector<float> discard(static_cast<size_t>(skip * C));
        ring.read(discard.data(), skip * C);
        input.startFrame += skip;
        available -= skip;
        if (available == 0) return;
    }
    const int64_t lead = input.startFrame - firstFrame;
    if (lead >= B) return;
    const int64_t count = std::min(available, B - lead);
    ring.read(into.data() + lead * C, count * C);
    input.startFrame += count;
}

bool SimpleAudioMixer::awaits(AudioRingBuffer& ring, InputTimeline& input, int64_t endFrame,
                              std::chrono::nanoseconds now) {
    std::lock_guard guard(input.lock);
    // Only a source that delivers time-stamped audio, and has lately, is worth waiting for.
    if (!input.timed || secondsOf(now - input.lastArrival) > maximumInputDelay) return false;
    const int64_t end = input.hasData ? input.startFrame + ring.availableSamples() / config_.channels : 0;
    return end < endFrame;
}

bool SimpleAudioMixer::blockReady(int64_t firstFrame, std::chrono::nanoseconds now, const Timing& timing) {
    const int64_t endFrame = firstFrame + config_.framesPerBuffer;
    const double blockEnd = static_cast<double>(endFrame - timing.anchorFrame) / config_.sampleRate;
    if (secondsOf(now - timing.anchorTime) >= blockEnd + maximumInputDelay) return true;
    return !awaits(micBuffer_, micInput_, endFrame, now) &&
           !awaits(systemBuffer_, systemInput_, endFrame, now);
}

int64_t SimpleAudioMixer::dueFrames(std::chrono::nanoseconds now, const Timing& timing) const {
    const double interval = static_cast<double>(config_.framesPerBuffer) / config_.sampleRate;
    const double elapsed = std::max(0.0, secondsOf(now - timing.anchorTime));
    return timing.anchorFrame +
           (static_cast<int64_t>(std::floor(elapsed / interval)) + 1) * config_.framesPerBuffer;
}

void SimpleAudioMixer::runDueCycles() {
    mixQueue_.sync([this] { runDueCyclesOnQueue(); });
}

void SimpleAudioMixer::runDueCyclesOnQueue() {
    Timing timing;
    {
        std::lock_guard guard(stateLock_);
        if (!isRunning_ || isPausedState_) return;
        timing = {anchorTime_, anchorBlocks_ * config_.framesPerBuffer};
    }
    const auto now = clock_->now();
    const int64_t due = dueFrames(now, timing);
    for (int i = 0; i < maximumCatchUpBlocks; ++i) {
        const int64_t first = outputSampleCount_.load();
        if (first >= due || !blockReady(first, now, timing)) break;
        mixCycle();
    }
}

void SimpleAudioMixer::mixCycle() {
    MediaTime epoch;
    {
        std::lock_guard guard(stateLock_);
        if (isPausedState_) return;
        epoch = epochStartTime_;
    }
    const int64_t n = static_cast<int64_t>(micSamples_.size());
    const int64_t first = outputSampleCount_.load();
    readBlock(micBuffer_, micInput_, first, micSamples_);
    readBlock(systemBuffer_, systemInput_, first, sysSamples_);

    auto rms = [n](const std::vector<float>& v) {
        if (n == 0) return 0.0f;
        double sum = 0;
        for (float s : v) sum += double(s) * s;
        const double r = std::sqrt(sum / static_cast<double>(n));
        return std::isnan(r) ? 0.0f : static_cast<float>(r);
    };
    const float micLevel =
        (1 - levelSmoothing) * currentMicLevel_.load() + levelSmoothing * std::min(rms(micSamples_), 1.0f);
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
