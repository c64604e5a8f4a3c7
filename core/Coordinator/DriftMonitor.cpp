#include "Coordinator/DriftMonitor.h"

#include <cmath>

namespace doziv {

std::string DriftMonitor::DriftEvent::rawValue(DriftSeverity severity) {
    return severity == DriftSeverity::critical ? "critical" : "warning";
}

std::optional<DriftMonitor::DriftEvent::DriftSeverity> DriftMonitor::DriftEvent::fromRawValue(
    const std::string& raw) {
    if (raw == "warning") return DriftSeverity::warning;
    if (raw == "critical") return DriftSeverity::critical;
    return std::nullopt;
}

std::optional<DriftMonitor::DriftEvent> DriftMonitor::checkDrift() const {
    if (!hasReceivedAudio || !lastVideoTimestamp.isValid() || !lastAudioTimestamp.isValid())
        return std::nullopt;
    double video = lastVideoTimestamp.seconds();
    double audio = lastAudioTimestamp.seconds();
    double drift = std::fabs(video - audio);
    DriftEvent::DriftSeverity severity;
    if (drift > criticalThreshold) {
        severity = DriftEvent::DriftSeverity::critical;
    } else if (drift > warningThreshold) {
        severity = DriftEvent::DriftSeverity::warning;
    } else {
        return std::nullopt;
    }
    return DriftEvent{video, audio, drift, video < audio ? "video" : "audio", severity};
}

void DriftMonitor::reset() {
    lastVideoTimestamp = MediaTime::zero();
    lastAudioTimestamp = MediaTime::zero();
    hasReceivedAudio = false;
}

}  // namespace doziv
