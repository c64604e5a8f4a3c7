#include "Audio/Linux/PulseAudioDeviceDirectory.h"

namespace doziv {

PulseAudioDeviceDirectory::PulseAudioDeviceDirectory(std::shared_ptr<PulseContext> context)
    : context_(std::move(context)) {}

std::optional<AudioTransportType> PulseAudioDeviceDirectory::transportOf(
    const PulseContext::SourceInfo& source) {
    auto prop = [&](const char* key) -> std::string {
        auto it = source.properties.find(key);
        return it == source.properties.end() ? std::string() : it->second;
    };
    const auto bus = prop("device.bus");
    const auto api = prop("device.api");
    if (bus == "bluetooth" || api.rfind("bluez", 0) == 0) return AudioTransportType::bluetooth;
    if (bus == "usb") return AudioTransportType::usb;
    if (prop("device.form_factor") == "internal" || bus == "pci" || bus == "platform")
        return AudioTransportType::builtIn;
    if (source.isMonitor) return AudioTransportType::virtualDevice;
    const auto cls = prop("device.class");
    if (cls == "abstract" || cls == "filter" || cls == "monitor") return AudioTransportType::virtualDevice;
    if (!bus.empty()) return AudioTransportType::other;
    return std::nullopt;
}

AudioInputDeviceRecord PulseAudioDeviceDirectory::recordOf(const PulseContext::SourceInfo& s) {
    AudioInputDeviceRecord r;
    r.id = s.index + 1;
    r.uid = s.name;
    r.name = s.description.empty() ? s.name : s.description;
    r.sampleRate = s.rate;
    r.streamChannels = {s.channels};
    r.transport = transportOf(s);
    r.isMonitor = s.isMonitor;
    return r;
}

std::vector<AudioInputDeviceRecord> PulseAudioDeviceDirectory::inputDevices() {
    std::vector<AudioInputDeviceRecord> out;
    try {
        for (const auto& s : context_->sources()) out.push_back(recordOf(s));
    } catch (const std::exception&) {
    }
    return out;
}

std::optional<std::string> PulseAudioDeviceDirectory::defaultInputDeviceUID() {
    try {
        auto name = context_->serverInfo().defaultSourceName;
        if (!name.empty()) return name;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace doziv
