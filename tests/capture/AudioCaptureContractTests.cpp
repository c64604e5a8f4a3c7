#include "Audio/Linux/PulseAudioDeviceDirectory.h"
#include "Audio/MicrophoneDeviceQueries.h"
#include "Models/NoiseSuppressionDefaults.h"
#include "Protocols/AudioCaptureService.h"
#include "Utilities/UserDefaults.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace doziv;

TEST(AudioCaptureError, DescriptionsAreTheUserTexts) {
    struct Case {
        AudioCaptureErrorCode code;
        const char* text;
    };
    const Case cases[] = {
        {AudioCaptureErrorCode::alreadyRecording, "Recording is already in progress"},
        {AudioCaptureErrorCode::notRecording, "No recording is currently active"},
        {AudioCaptureErrorCode::noInputAvailable, "No audio input device available"},
        {AudioCaptureErrorCode::permissionDenied, "Microphone permission denied"},
        {AudioCaptureErrorCode::deviceDisconnected, "Audio device was disconnected"},
        {AudioCaptureErrorCode::deviceReconfigured, "Audio device configuration changed"},
        {AudioCaptureErrorCode::deviceNotFound, "Specified audio device not found"},
        {AudioCaptureErrorCode::cannotAddInput, "Cannot add audio input to capture session"},
        {AudioCaptureErrorCode::cannotAddOutput, "Cannot add audio output to capture session"},
    };
    for (const auto& c : cases) EXPECT_EQ(AudioCaptureError(c.code).description(), c.text);
}

TEST(AudioCaptureError, EngineStartFailedCarriesTheUnderlyingText) {
    auto e = AudioCaptureError::engineStartFailed(Error("boom"));
    EXPECT_EQ(e.code(), AudioCaptureErrorCode::engineStartFailed);
    EXPECT_EQ(e.description(), "Failed to start audio engine: boom");
    EXPECT_EQ(AudioCaptureError::fileCreationFailed(Error("disk")).description(),
              "Failed to create audio file: disk");

    auto wrapped = AudioCaptureError::engineStartFailed(AudioCaptureDomainError::voiceProcessingNotActive());
    EXPECT_EQ(wrapped.description(),
              "Failed to start audio engine: Voice processing requested but not active after enable");
    try {
        std::rethrow_exception(wrapped.underlying());
    } catch (const AudioCaptureDomainError& d) {
        EXPECT_EQ(d.code(), 236);
    }
}

TEST(AudioCaptureDomainError, CodesAndTexts) {
    EXPECT_EQ(AudioCaptureDomainError::deviceOverrideFailed().code(), 235);
    EXPECT_EQ(AudioCaptureDomainError::deviceOverrideFailed().description(),
              "Failed to set input device override on voice-processing unit");
    EXPECT_EQ(AudioCaptureDomainError::busFormatRejected(std::nullopt).description(),
              "vp_bus_format_rejected");
    EXPECT_EQ(AudioCaptureDomainError::busFormatRejected("vp_bus_no_input").code(), -22);
    EXPECT_EQ(AudioCaptureDomainError::graphInvalidAfterInterruption().description(),
              "Audio graph invalid after interruption");
}

TEST(MicrophoneCaptureBackend, RawValuesRoundTripAndUnknownTextGivesNothing) {
    EXPECT_EQ(microphoneCaptureBackendFromRawValue("voice_processing_engine"),
              MicrophoneCaptureBackend::voiceProcessingEngine);
    EXPECT_EQ(microphoneCaptureBackendFromRawValue("engine"), std::nullopt);
    for (auto b : {MicrophoneCaptureBackend::none, MicrophoneCaptureBackend::captureSession,
                   MicrophoneCaptureBackend::audioEngine, MicrophoneCaptureBackend::voiceProcessingEngine})
        EXPECT_EQ(microphoneCaptureBackendFromRawValue(rawValue(b)), b);
    EXPECT_EQ(rawValue(MicrophoneCaptureBackend::captureSession), "capture_session");
    EXPECT_EQ(rawValue(MicrophoneCaptureBackend::audioEngine), "audio_engine");
}

TEST(NoiseSuppressionDefaults, RegistersFalse) {
    auto defaults = UserDefaults::inMemory();
    EXPECT_FALSE(defaults->object("noiseSuppressionEnabled").has_value());
    NoiseSuppressionDefaults::registerIn(*defaults);
    ASSERT_TRUE(defaults->object("noiseSuppressionEnabled").has_value());
    EXPECT_FALSE(defaults->boolean("noiseSuppressionEnabled", true));
}

namespace {
class FakeDirectory : public AudioDeviceDirectory {
public:
    std::vector<AudioInputDeviceRecord> devices;
    std::optional<std::string> defaultUID;
    std::vector<AudioInputDeviceRecord> inputDevices() override { return devices; }
    std::optional<std::string> defaultInputDeviceUID() override { return defaultUID; }
};
}  // namespace

TEST(MicrophoneDeviceQueries, EligibilityTable) {
    using T = AudioTransportType;
    struct Case {
        std::optional<T> transport;
        std::vector<int> streams;
        bool eligible;
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        {T::usb, {2}, false, "not_builtin_device"},
        {T::bluetoothLE, {1}, false, "bluetooth_device"},
        {T::bluetooth, {1}, false, "bluetooth_device"},
        {T::virtualDevice, {1}, false, "not_builtin_device"},
        {std::nullopt, {1}, false, "transport_type_unknown"},
        {T::builtIn, {2}, true, std::nullopt},
        {T::builtIn, {2, 1}, false, "multichannel_device_3ch"},
    };
    auto dir = std::make_shared<FakeDirectory>();
    AudioDeviceID id = 10;
    for (const auto& c : cases)
        dir->devices.push_back({id++, "uid" + std::to_string(id), "n", 48000, c.streams, c.transport});
    MicrophoneDeviceQueries q(dir);
    id = 10;
    for (const auto& c : cases) {
        auto v = q.voiceProcessingEligibility(id++);
        EXPECT_EQ(v.eligible, c.eligible);
        EXPECT_EQ(v.reason, c.reason);
    }
}

TEST(MicrophoneDeviceQueries, BusFormatVerdictTable) {
    struct Case {
        int bus;
        double rate;
        int dev;
        bool ok;
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        {0, 48000, 1, false, "vp_bus_no_input"},
        {1, 0, 1, false, "vp_bus_no_input"},
        {2, 48000, 1, true, std::nullopt},
        {1, 44100, 1, true, std::nullopt},
        {4, 48000, 1, false, "vp_bus_format_4ch_device_1ch"},
        {9, 48000, 1, false, "vp_bus_format_9ch_device_1ch"},
    };
    for (const auto& c : cases) {
        auto v = MicrophoneDeviceQueries::busFormatVerdict(c.bus, c.rate, c.dev);
        EXPECT_EQ(v.eligible, c.ok) << c.bus << " " << c.rate;
        EXPECT_EQ(v.reason, c.reason);
    }
}

TEST(MicrophoneDeviceQueries, LookupsNeverReturnDeviceZero) {
    auto dir = std::make_shared<FakeDirectory>();
    dir->devices = {{0, "ghost", "", 48000, {1}, AudioTransportType::builtIn},
                    {3, "mic", "Mic", 48000, {2, 2}, AudioTransportType::usb}};
    dir->defaultUID = "mic";
    MicrophoneDeviceQueries q(dir);
    EXPECT_EQ(q.audioDeviceID("nobody"), std::nullopt);
    EXPECT_EQ(q.audioDeviceID("ghost"), std::nullopt);
    EXPECT_EQ(q.audioDeviceID("mic"), 3u);
    EXPECT_EQ(q.deviceUID(3), "mic");
    EXPECT_EQ(q.deviceUID(0), std::nullopt);
    EXPECT_EQ(q.defaultInputDeviceID(), 3u);
    EXPECT_EQ(q.inputChannelCount(3), 4);
    EXPECT_EQ(q.inputChannelCount(99), 0);
    dir->defaultUID.reset();
    EXPECT_EQ(q.defaultInputDeviceID(), std::nullopt);
}

TEST(PulseAudioDeviceDirectory, TransportFromSourceProperties) {
    using T = AudioTransportType;
    struct Case {
        std::map<std::string, std::string> props;
        bool monitor;
        std::optional<T> expected;
    };
    const Case cases[] = {
        {{{"device.bus", "usb"}}, false, T::usb},
        {{{"device.bus", "bluetooth"}}, false, T::bluetooth},
        {{{"device.api", "bluez5"}}, false, T::bluetooth},
        {{{"device.form_factor", "internal"}, {"device.bus", "pci"}}, false, T::builtIn},
        {{{"device.class", "abstract"}}, false, T::virtualDevice},
        {{}, true, T::virtualDevice},
        {{}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        PulseContext::SourceInfo s;
        s.index = 0;
        s.properties = c.props;
        s.isMonitor = c.monitor;
        EXPECT_EQ(PulseAudioDeviceDirectory::transportOf(s), c.expected);
        EXPECT_EQ(PulseAudioDeviceDirectory::recordOf(s).id, 1u);
    }
}
