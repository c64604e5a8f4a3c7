#pragma once
// Ties segmented recording and drift handling to a recording: the per-recording state a host keeps
// for each, and the steps it takes — set up the recovery controller with its first segment, keep a
// drift metrics store, turn drift events into corrections and apply them, join the segments.
#include "Coordinator/DriftMetricsStore.h"
#include "Models/RecordingConfiguration.h"
#include "Video/AssetSegmentMuxer.h"
#include "Video/RecoveryController.h"
#include "Video/TimestampSynchronizer.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace doziv {

class RecordingCoordinator;

// Notices about recovery and drift for whoever hosts a segmented recording; each has an empty default.
class RecordingCoordinatorDelegate {
public:
    virtual ~RecordingCoordinatorDelegate() = default;
    virtual void coordinatorDidStartRecovery(RecordingCoordinator&, const RecoveryTrigger&) {}
    virtual void coordinatorDidCompleteRecovery(RecordingCoordinator&, const RecordingSegment&) {}
    virtual void coordinatorRecoveryFailed(RecordingCoordinator&, std::exception_ptr) {}
    virtual void coordinatorDriftDetected(RecordingCoordinator&, const DriftMonitor::DriftEvent&) {}
    virtual void coordinatorDriftCorrected(RecordingCoordinator&, const DriftCorrectionAction&) {}
};

struct RecoveryContext {
    std::shared_ptr<RecoveryController> controller;
    std::optional<RecordingSegment> currentSegment;
    bool isInRecovery = false;
    std::vector<RecoveryController::Sample> pendingVideoBuffers;
    std::vector<RecoveryController::Sample> pendingAudioBuffers;
    void clear();
};

struct DriftContext {
    std::shared_ptr<DriftMetricsStore> metricsStore;
    std::optional<std::chrono::system_clock::time_point> lastCorrectionTime;
    double correctionCooldown = 5;  // seconds
    bool autoCorrectionEnabled = false;
    void clear();  // keeps the cooldown and the switch
    bool canApplyCorrection(
        std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;
};

// An epoch adjustment kept beside a synchronizer: the sum of the drift corrections applied to it.
class EpochAdjustment {
public:
    void adjust(MediaTime by);
    void adjust(double seconds);  // on the 90 kHz scale, rounded
    MediaTime value() const { return value_; }

private:
    MediaTime value_ = MediaTime::zero();
};

class RecordingCoordinatorIntegration {
public:
    static std::pair<std::shared_ptr<RecoveryController>, RecordingSegment> setupRecoveryController(
        const std::filesystem::path& outputURL, const std::string& fileType, MediaTime startTime);
    static std::shared_ptr<DriftMetricsStore> setupDriftMetrics(const std::string& sessionId,
                                                                const std::filesystem::path& outputDirectory);
    // Records the event; with drift correction on, asks for an epoch adjustment (warning) or a
    // resynchronisation (critical).
    static void handleDriftEvent(const DriftMonitor::DriftEvent& event, DriftMetricsStore& metricsStore,
                                 double recordingDuration, const RecordingConfiguration& configuration,
                                 const std::function<void(const DriftCorrectionAction&)>& onCorrection);
    // Carries out what can be carried out here, records the correction with its outcome and returns it.
    static bool applyDriftCorrection(const DriftCorrectionAction& action, TimestampSynchronizer& synchronizer,
                                     EpochAdjustment& adjustment, DriftMetricsStore& metricsStore,
                                     double recordingDuration, double driftAmount);
    static MuxResult muxRecordingSegments(const std::vector<RecordingSegment>& segments,
                                          const std::filesystem::path& outputURL,
                                          const std::string& fileType);
};

}  // namespace doziv
