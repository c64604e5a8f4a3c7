#include "Models/RecordingSessionEvent.h"

#include <array>

namespace doziv {

std::string_view rawValue(MicrophoneSilenceReason reason) {
    return reason == MicrophoneSilenceReason::noSamples ? "noSamples" : "digitalSilence";
}

std::optional<MicrophoneSilenceReason> microphoneSilenceReasonFromRawValue(std::string_view text) {
    if (text == "noSamples") return MicrophoneSilenceReason::noSamples;
    if (text == "digitalSilence") return MicrophoneSilenceReason::digitalSilence;
    return std::nullopt;
}

std::string_view RecordingSessionEvent::name() const {
    static constexpr std::array<std::string_view, std::variant_size_v<Payload>> kNames{
        "started",
        "frameWritten",
        "stateChanged",
        "warning",
        "error",
        "diskSpaceLow",
        "diskSpaceCriticalStopRequested",
        "driftDetected",
        "stopped",
        "finalized",
        "finalizedAfterTimeout",
        "zoomSidecarHeadGapAnomaly",
        "zoomSegmentsGenerated",
        "captureFailureStopRequested",
        "writerFailureStopRequested",
        "microphoneMuteChanged",
        "microphoneSilenceDetected",
        "microphoneAudioRecovered",
        "deviceConnected",
        "deviceDisconnected",
        "deviceReconnected",
        "deviceRecoveryFailed",
        "displayReconfigured",
        "captureInterrupted",
        "fragmentedMP4Disabled",
        "captureResumed",
        "paused",
        "resumed",
    };
    return kNames[payload.index()];
}

}  // namespace doziv
