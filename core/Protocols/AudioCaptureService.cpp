#include "Protocols/AudioCaptureService.h"

namespace doziv {

namespace {
std::string descriptionFor(AudioCaptureErrorCode code) {
    switch (code) {
        case AudioCaptureErrorCode::engineStartFailed:
            return "Failed to start audio engine: ";
        case AudioCaptureErrorCode::fileCreationFailed:
            return "Failed to create audio file: ";
        case AudioCaptureErrorCode::alreadyRecording:
            return "Recording is already in progress";
        case AudioCaptureErrorCode::notRecording:
            return "No recording is currently active";
        case AudioCaptureErrorCode::noInputAvailable:
            return "No audio input device available";
        case AudioCaptureErrorCode::permissionDenied:
            return "Microphone permission denied";
        case AudioCaptureErrorCode::deviceDisconnected:
            return "Audio device was disconnected";
        case AudioCaptureErrorCode::deviceReconfigured:
            return "Audio device configuration changed";
        case AudioCaptureErrorCode::deviceNotFound:
            return "Specified audio device not found";
        case AudioCaptureErrorCode::cannotAddInput:
            return "Cannot add audio input to capture session";
        case AudioCaptureErrorCode::cannotAddOutput:
            return "Cannot add audio output to capture session";
    }
    return "";
}

std::string textOf(const std::exception& e) {
    if (auto* error = dynamic_cast<const Error*>(&e)) return error->description();
    return e.what();
}

std::exception_ptr copyOf(const std::exception& e) {
    if (auto* d = dynamic_cast<const AudioCaptureDomainError*>(&e)) return std::make_exception_ptr(*d);
    if (auto* a = dynamic_cast<const AudioCaptureError*>(&e)) return std::make_exception_ptr(*a);
    return std::make_exception_ptr(Error(textOf(e)));
}
}  // namespace

AudioCaptureError::AudioCaptureError(AudioCaptureErrorCode code) : TypedError(code, descriptionFor(code)) {}

AudioCaptureError::AudioCaptureError(AudioCaptureErrorCode code, std::string description,
                                     std::string underlying, std::exception_ptr ptr)
    : TypedError(code, description), underlying_(std::move(underlying)), underlyingPtr_(std::move(ptr)) {}

AudioCaptureError AudioCaptureError::engineStartFailed(const std::exception& underlying) {
    auto text = textOf(underlying);
    return AudioCaptureError(AudioCaptureErrorCode::engineStartFailed,
                             descriptionFor(AudioCaptureErrorCode::engineStartFailed) + text, text,
                             copyOf(underlying));
}

AudioCaptureError AudioCaptureError::fileCreationFailed(const std::exception& underlying) {
    auto text = textOf(underlying);
    return AudioCaptureError(AudioCaptureErrorCode::fileCreationFailed,
                             descriptionFor(AudioCaptureErrorCode::fileCreationFailed) + text, text,
                             copyOf(underlying));
}

AudioCaptureDomainError AudioCaptureDomainError::deviceOverrideFailed() {
    return {235, "Failed to set input device override on voice-processing unit"};
}
AudioCaptureDomainError AudioCaptureDomainError::voiceProcessingNotActive() {
    return {236, "Voice processing requested but not active after enable"};
}
AudioCaptureDomainError AudioCaptureDomainError::busFormatRejected(const std::optional<std::string>& reason) {
    return {-22, reason.value_or("vp_bus_format_rejected")};
}
AudioCaptureDomainError AudioCaptureDomainError::graphInvalidAfterInterruption() {
    return {-1, "Audio graph invalid after interruption"};
}

std::string_view rawValue(MicrophoneCaptureBackend backend) {
    switch (backend) {
        case MicrophoneCaptureBackend::none:
            return "none";
        case MicrophoneCaptureBackend::captureSession:
            return "capture_session";
        case MicrophoneCaptureBackend::audioEngine:
            return "audio_engine";
        case MicrophoneCaptureBackend::voiceProcessingEngine:
            return "voice_processing_engine";
    }
    return "none";
}

std::optional<MicrophoneCaptureBackend> microphoneCaptureBackendFromRawValue(std::string_view raw) {
    for (auto b : {MicrophoneCaptureBackend::none, MicrophoneCaptureBackend::captureSession,
                   MicrophoneCaptureBackend::audioEngine, MicrophoneCaptureBackend::voiceProcessingEngine}) {
        if (rawValue(b) == raw) return b;
    }
    return std::nullopt;
}

}  // namespace doziv
