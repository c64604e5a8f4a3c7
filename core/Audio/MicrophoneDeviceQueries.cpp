#include "Audio/MicrophoneDeviceQueries.h"

#include <fmt/format.h>

#include <numeric>

namespace doziv {

MicrophoneDeviceQueries::MicrophoneDeviceQueries(std::shared_ptr<AudioDeviceDirectory> directory)
    : directory_(std::move(directory)) {}

std::optional<AudioDeviceID> MicrophoneDeviceQueries::audioDeviceID(const std::string& uid) const {
    if (!directory_ || uid.empty()) return std::nullopt;
    for (const auto& d : directory_->inputDevices())
        if (d.uid == uid && d.id != 0) return d.id;
    return std::nullopt;
}

std::optional<AudioInputDeviceRecord> MicrophoneDeviceQueries::record(AudioDeviceID id) const {
    if (!directory_ || id == 0) return std::nullopt;
    for (auto& d : directory_->inputDevices())
        if (d.id == id) return d;
    return std::nullopt;
}

std::optional<std::string> MicrophoneDeviceQueries::deviceUID(AudioDeviceID id) const {
    auto r = record(id);
    if (!r || r->uid.empty()) return std::nullopt;
    return r->uid;
}

std::optional<AudioDeviceID> MicrophoneDeviceQueries::defaultInputDeviceID() const {
    if (!directory_) return std::nullopt;
    auto uid = directory_->defaultInputDeviceUID();
    if (!uid) return std::nullopt;
    return audioDeviceID(*uid);
}

int MicrophoneDeviceQueries::inputChannelCount(AudioDeviceID id) const {
    auto r = record(id);
    if (!r) return 0;
    return std::accumulate(r->streamChannels.begin(), r->streamChannels.end(), 0);
}

VoiceProcessingVerdict MicrophoneDeviceQueries::voiceProcessingEligibility(AudioDeviceID id) const {
    auto r = record(id);
    if (!r) return {false, "transport_type_unknown"};
    if (!r->transport) return {false, "transport_type_unknown"};
    if (*r->transport != AudioTransportType::builtIn) return eligibility(r->transport, 0);
    return eligibility(r->transport, std::accumulate(r->streamChannels.begin(), r->streamChannels.end(), 0));
}

VoiceProcessingVerdict MicrophoneDeviceQueries::eligibility(std::optional<AudioTransportType> transport,
                                                            int inputChannels) {
    if (!transport) return {false, "transport_type_unknown"};
    if (*transport == AudioTransportType::bluetooth || *transport == AudioTransportType::bluetoothLE)
        return {false, "bluetooth_device"};
    if (*transport != AudioTransportType::builtIn) return {false, "not_builtin_device"};
    if (inputChannels < 3) return {true, std::nullopt};
    return {false, fmt::format("multichannel_device_{}ch", inputChannels)};
}

VoiceProcessingVerdict MicrophoneDeviceQueries::busFormatVerdict(int busChannels, double busSampleRate,
                                                                 int deviceInputChannels) {
    if (busChannels <= 0 || !(busSampleRate > 0)) return {false, "vp_bus_no_input"};
    if (busChannels <= 2) return {true, std::nullopt};
    return {false, fmt::format("vp_bus_format_{}ch_device_{}ch", busChannels, deviceInputChannels)};
}

}  // namespace doziv
