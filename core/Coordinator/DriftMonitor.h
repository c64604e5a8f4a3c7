#pragma once
#include "Utilities/MediaTime.h"

#include <optional>
#include <string>

namespace doziv {

// Compares the last written video and audio times and classifies the gap. A plain value owned by the
// coordinator; not shared between threads.
struct DriftMonitor {
    struct DriftEvent {
        enum class DriftSeverity { warning, critical };
        static std::string rawValue(DriftSeverity severity);
        static std::optional<DriftSeverity> fromRawValue(const std::string& raw);

        double videoTimestamp = 0;
        double audioTimestamp = 0;
        double driftSeconds = 0;
        std::string sourceStream;  // "video" or "audio": the stream that is behind
        DriftSeverity severity = DriftSeverity::warning;
        friend bool operator==(const DriftEvent&, const DriftEvent&) = default;
    };

    MediaTime lastVideoTimestamp = MediaTime::zero();
    MediaTime lastAudioTimestamp = MediaTime::zero();
    double warningThreshold = 0.1;
    double criticalThreshold = 0.5;
    bool hasReceivedAudio = false;

    void updateVideoTimestamp(const MediaTime& time) { lastVideoTimestamp = time; }
    void updateAudioTimestamp(const MediaTime& time) {
        lastAudioTimestamp = time;
        hasReceivedAudio = true;
    }
    std::optional<DriftEvent> checkDrift() const;
    void reset();
};

}  // namespace doziv
