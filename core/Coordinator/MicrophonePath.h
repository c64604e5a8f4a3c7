#pragma once
// The microphone and system-audio entry of a take: counting for the no-samples watchdog, the
// digital-silence check, the recording mute and the microphone gain where no mixer applies them, then
// the mixer or the master writer pipeline. The recording coordinator owns one, tells it when a take
// begins and ends, and hears back through the operations it hands over at construction.
#include "Audio/MicrophoneSilenceTracker.h"
#include "Models/RecordingSessionEvent.h"
#include "Models/RecordingStatus.h"
#include "Video/AudioBuffer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace doziv {

class MasterWriterPipeline;
class UserDefaults;

class MicrophonePath {
public:
    // What the path needs from its owner.
    struct Host {
        std::function<void(const RecordingSessionEvent&)> sendEvent;
        std::function<void(const std::function<void(RecordingStatus&)>&)> updateStatus;
        // The microphone's capture back end and why voice processing fell back, for the reports.
        std::function<std::string()> backend;
        std::function<std::string()> fallbackReason;
        // Whether a take is recording or paused now.
        std::function<bool()> takeIsRunning;
        // The take's microphone volume, applied where no mixer does it.
        std::function<float()> microphoneVolume;
        std::function<void(std::chrono::nanoseconds, std::function<void()>)> scheduleAfter;
    };

    MicrophonePath(MasterWriterPipeline& pipeline, Host host);
    MicrophonePath(const MicrophonePath&) = delete;
    MicrophonePath& operator=(const MicrophonePath&) = delete;

    // A new take and the sources it captures: counts and silence checks start afresh.
    void beginTake(bool microphone, bool systemAudio, UserDefaults& defaults);
    // The take is over: no buffer is taken until the next one begins.
    void endTake(UserDefaults& defaults);
    bool capturesMicrophone() const { return captureMicrophone_.load(); }
    bool capturesSystemAudio() const { return captureSystemAudio_.load(); }

    void receiveMicrophoneAudio(const AudioBuffer& buffer);
    void receiveSystemAudio(const AudioBuffer& buffer);

    // Reports, once, a microphone that has delivered nothing 5 s into the take. `owner` keeps the
    // path alive: the check is skipped once it has gone.
    void scheduleSilenceWatchdog(std::weak_ptr<void> owner);
    // Reports a take that ends without a single microphone buffer.
    void reportSilenceAtStopIfNeeded();

    int64_t microphoneBuffersReceived() const;
    int64_t systemAudioBuffersReceived() const { return systemBuffers_.load(); }

    // The recording mute; true when it changed.
    bool setMuted(bool muted);
    bool isMuted() const;

private:
    void addStatusLine(const std::string& line);
    void removeStatusLines(const std::string& prefix);

    MasterWriterPipeline& pipeline_;
    Host host_;
    std::atomic<bool> captureMicrophone_{false};
    std::atomic<bool> captureSystemAudio_{false};
    MicrophoneSilenceTracker silenceTracker_{3.0, 2.0};
    mutable std::mutex countLock_;
    int64_t microphoneBuffers_ = 0;  // under countLock_
    int64_t watchdogGeneration_ = 0;
    bool watchdogReportedNoSamples_ = false;
    std::atomic<int64_t> systemBuffers_{0};
    mutable std::mutex muteLock_;
    bool muted_ = false;
};

}  // namespace doziv
