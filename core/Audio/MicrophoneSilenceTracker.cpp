#include "Audio/MicrophoneSilenceTracker.h"

#include "Utilities/UserDefaults.h"

#include <cstdint>
#include <cstring>

namespace doziv {

MicrophoneSilenceTracker::MicrophoneSilenceTracker(double triggerSeconds, double recoverySeconds)
    : triggerSeconds_(triggerSeconds), recoverySeconds_(recoverySeconds) {}

void MicrophoneSilenceTracker::reset(const UserDefaults& defaults) {
    const bool disabled = defaults.boolean(std::string(killSwitchKey), false);
    std::lock_guard guard(lock_);
    consecutiveZeroSeconds_ = consecutiveSignalSeconds_ = observedSecondsTotal_ = 0;
    silent_ = everDetected_ = false;
    disabled_ = disabled;
}

MicrophoneSilenceTracker::Verdict MicrophoneSilenceTracker::observe(const AudioBuffer& buffer, bool muted) {
    // Muted buffers say nothing about the device.
    if (muted) return Verdict::none;
    {
        std::lock_guard guard(lock_);
        if (disabled_) return Verdict::none;
    }
    const double rate = buffer.format.sampleRate > 0 ? buffer.format.sampleRate : 48000.0;
    const double d = static_cast<double>(buffer.frameCount()) / rate;
    const bool zero = isAllZeroBytes(buffer);

    std::lock_guard guard(lock_);
    observedSecondsTotal_ += d;
    if (zero) {
        consecutiveSignalSeconds_ = 0;
        consecutiveZeroSeconds_ += d;
        if (!silent_ && consecutiveZeroSeconds_ >= triggerSeconds_) {
            silent_ = everDetected_ = true;
            return Verdict::silenceDetected;
        }
        return Verdict::none;
    }
    consecutiveZeroSeconds_ = 0;
    if (silent_) {
        consecutiveSignalSeconds_ += d;
        if (consecutiveSignalSeconds_ >= recoverySeconds_) {
            silent_ = false;
            consecutiveSignalSeconds_ = 0;
            return Verdict::audioRecovered;
        }
    }
    return Verdict::none;
}

double MicrophoneSilenceTracker::observedSeconds() const {
    std::lock_guard guard(lock_);
    return observedSecondsTotal_;
}
bool MicrophoneSilenceTracker::isSilent() const {
    std::lock_guard guard(lock_);
    return silent_;
}
bool MicrophoneSilenceTracker::didEverDetectSilence() const {
    std::lock_guard guard(lock_);
    return everDetected_;
}

bool MicrophoneSilenceTracker::isAllZeroBytes(const AudioBuffer& buffer) {
    if (buffer.samples.empty()) return false;
    return isAllZero(buffer.samples.data(),
                     static_cast<std::ptrdiff_t>(buffer.samples.size() * sizeof(float)));
}

bool MicrophoneSilenceTracker::isAllZero(const void* bytes, std::ptrdiff_t length) {
    if (!bytes || length <= 0) return false;
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::ptrdiff_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word != 0) return false;
    }
    for (; i < length; ++i)
        if (p[i] != 0) return false;
    return true;
}

}  // namespace doziv
