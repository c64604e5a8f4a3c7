#pragma once
// Decides from the bytes of microphone buffers when the microphone has been digitally silent long
// enough to say so, and when real signal has come back for long enough to withdraw that.
#include "Video/AudioBuffer.h"

#include <cstddef>
#include <mutex>
#include <string_view>

namespace doziv {

class UserDefaults;

class MicrophoneSilenceTracker {
public:
    enum class Verdict { none, silenceDetected, audioRecovered };
    static constexpr double defaultTriggerSeconds = 3.0;
    static constexpr double defaultRecoverySeconds = 2.0;
    static constexpr std::string_view killSwitchKey = "micSilenceDetectionDisabled";

    explicit MicrophoneSilenceTracker(double triggerSeconds = defaultTriggerSeconds,
                                      double recoverySeconds = defaultRecoverySeconds);

    void reset(const UserDefaults& defaults);
    Verdict observe(const AudioBuffer& buffer, bool muted);

    double observedSeconds() const;
    bool isSilent() const;
    bool didEverDetectSilence() const;

    static bool isAllZeroBytes(const AudioBuffer& buffer);
    static bool isAllZero(const void* bytes, std::ptrdiff_t length);

private:
    mutable std::mutex lock_;
    double consecutiveZeroSeconds_ = 0;
    double consecutiveSignalSeconds_ = 0;
    double observedSecondsTotal_ = 0;
    bool silent_ = false;
    bool everDetected_ = false;
    bool disabled_ = false;
    const double triggerSeconds_;
    const double recoverySeconds_;
};

}  // namespace doziv
