#pragma once
#include "Models/RecordingSessionState.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace doziv {

struct ZoomTimelineDocument;
struct RecordingSessionInfo;

// Why the microphone is considered silent. Exchanged as its raw text.
enum class MicrophoneSilenceReason { noSamples, digitalSilence };
std::string_view rawValue(MicrophoneSilenceReason reason);
std::optional<MicrophoneSilenceReason> microphoneSilenceReasonFromRawValue(std::string_view text);

// Everything the engine tells the application about a session. A value; the case is the type held
// in `payload`, in the engine's own order (kind() gives its index).
struct RecordingSessionEvent {
    enum class MediaType { video, microphoneAudio, systemAudio, cameraVideo };

    struct Started {
        std::string sessionId;
    };
    struct FrameWritten {
        MediaType type;
        double timestamp;
    };  // part of the vocabulary, never sent
    struct StateChanged {
        RecordingSessionState from;
        RecordingSessionState to;
    };
    struct Warning {
        std::string message;
    };
    struct Error {
        std::string message;
        bool recoverable;
    };
    struct DiskSpaceLow {
        double availableGB;
        std::optional<int64_t> minutesRemaining;
    };
    struct DiskSpaceCriticalStopRequested {
        double availableGB;
    };
    struct DriftDetected {
        double milliseconds;
        std::string severity;
    };  // never sent
    struct Stopped {
        double duration;
        uint64_t fileSize;
    };
    struct Finalized {
        std::filesystem::path outputURL;
    };
    struct FinalizedAfterTimeout {
        std::filesystem::path outputURL;
    };
    struct ZoomSidecarHeadGapAnomaly {
        double deltaSeconds;
        bool rebaseApplied;
    };
    struct ZoomSegmentsGenerated {
        std::shared_ptr<const ZoomTimelineDocument> document;
        std::optional<double> recordingDuration;
    };
    struct CaptureFailureStopRequested {
        std::string reason;
    };
    struct WriterFailureStopRequested {
        std::string reason;
    };
    struct MicrophoneMuteChanged {
        bool muted;
    };
    struct MicrophoneSilenceDetected {
        MicrophoneSilenceReason reason;
        std::string backend;
    };
    struct MicrophoneAudioRecovered {
        std::string backend;
    };
    struct DeviceConnected {
        std::string deviceType;
        std::string deviceId;
        std::string deviceName;
    };  // never sent
    struct DeviceDisconnected {
        std::string type;
        std::string deviceId;
    };
    struct DeviceReconnected {
        std::string type;
        std::string deviceId;
    };
    struct DeviceRecoveryFailed {
        std::string type;
        std::string deviceId;
        int64_t attempts;
    };
    struct DisplayReconfigured {
        std::string displayId;
    };
    struct CaptureInterrupted {
        std::string reason;
    };  // never sent
    struct FragmentedMP4Disabled {};
    struct CaptureResumed {};  // never sent
    struct Paused {};
    struct Resumed {};

    using Payload =
        std::variant<Started, FrameWritten, StateChanged, Warning, Error, DiskSpaceLow,
                     DiskSpaceCriticalStopRequested, DriftDetected, Stopped, Finalized, FinalizedAfterTimeout,
                     ZoomSidecarHeadGapAnomaly, ZoomSegmentsGenerated, CaptureFailureStopRequested,
                     WriterFailureStopRequested, MicrophoneMuteChanged, MicrophoneSilenceDetected,
                     MicrophoneAudioRecovered, DeviceConnected, DeviceDisconnected, DeviceReconnected,
                     DeviceRecoveryFailed, DisplayReconfigured, CaptureInterrupted, FragmentedMP4Disabled,
                     CaptureResumed, Paused, Resumed>;

    Payload payload;

    // Implicit so that an event reads as its case: `onSessionEvent(RecordingSessionEvent::Paused{})`.
    template <typename T>
    requires std::is_constructible_v<Payload, T&&> &&
        (!std::is_same_v<std::decay_t<T>, RecordingSessionEvent>)RecordingSessionEvent(T&& value)
        : payload(std::forward<T>(value)) {}

    size_t kind() const { return payload.index(); }
    // The case's name ("stateChanged"), for logs.
    std::string_view name() const;
    template <typename T>
    const T* as() const {
        return std::get_if<T>(&payload);
    }
};

// Observers of a session; the engine declares it and implements none.
class RecordingSessionDelegate {
public:
    virtual ~RecordingSessionDelegate() = default;
    virtual void recordingSession(const RecordingSessionInfo& session,
                                  const RecordingSessionEvent& event) = 0;
};

}  // namespace doziv
