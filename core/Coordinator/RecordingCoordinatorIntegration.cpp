#include "Coordinator/RecordingCoordinatorIntegration.h"

namespace doziv {

void RecoveryContext::clear() {
    controller.reset();
    currentSegment.reset();
    isInRecovery = false;
    pendingVideoBuffers.clear();
    pendingAudioBuffers.clear();
}

void DriftContext::clear() {
    metricsStore.reset();
    lastCorrectionTime.reset();
}

bool DriftContext::canApplyCorrection(std::chrono::system_clock::time_point now) const {
    if (!autoCorrectionEnabled) return false;
    if (!lastCorrectionTime) return true;
    return std::chrono::duration<double>(now - *lastCorrectionTime).count() >= correctionCooldown;
}

void EpochAdjustment::adjust(MediaTime by) {
    value_ = value_ + by;
}

void EpochAdjustment::adjust(double seconds) {
    adjust(MediaTime::fromSeconds(seconds, 90000));
}

std::pair<std::shared_ptr<RecoveryController>, RecordingSegment>
RecordingCoordinatorIntegration::setupRecoveryController(const std::filesystem::path& outputURL,
                                                         const std::string& fileType, MediaTime startTime) {
    auto controller = std::make_shared<RecoveryController>(outputURL, fileType);
    auto segment = controller->createInitialSegment(startTime);
    return {controller, segment};
}

std::shared_ptr<DriftMetricsStore> RecordingCoordinatorIntegration::setupDriftMetrics(
    const std::string& sessionId, const std::filesystem::path& outputDirectory) {
    return std::make_shared<DriftMetricsStore>(sessionId, outputDirectory, 1000);
}

void RecordingCoordinatorIntegration::handleDriftEvent(
    const DriftMonitor::DriftEvent& event, DriftMetricsStore& metricsStore, double recordingDuration,
    const RecordingConfiguration& configuration,
    const std::function<void(const DriftCorrectionAction&)>& onCorrection) {
    metricsStore.recordDriftEvent(event, recordingDuration);
    if (!configuration.enableDriftCorrection || !onCorrection) return;
    using Kind = DriftCorrectionAction::Kind;
    onCorrection({event.severity == DriftMonitor::DriftEvent::DriftSeverity::critical
                      ? Kind::resynchronize
                      : Kind::adjustTimestampEpoch});
}

bool RecordingCoordinatorIntegration::applyDriftCorrection(const DriftCorrectionAction& action,
                                                           TimestampSynchronizer& synchronizer,
                                                           EpochAdjustment& adjustment,
                                                           DriftMetricsStore& metricsStore,
                                                           double recordingDuration, double driftAmount) {
    bool success = false;
    switch (action.kind) {
        case DriftCorrectionAction::Kind::adjustTimestampEpoch:
            adjustment.adjust(driftAmount);
            success = true;
            break;
        case DriftCorrectionAction::Kind::resynchronize:
            synchronizer.initializeEpoch();
            success = true;
            break;
        case DriftCorrectionAction::Kind::insertSilence:
        case DriftCorrectionAction::Kind::dropFrames:
        case DriftCorrectionAction::Kind::restartAudioPipeline:
            break;  // not carried out here: reported as such
    }
    metricsStore.recordCorrectionAction(recordingDuration, action.actionType(), driftAmount, success);
    return success;
}

MuxResult RecordingCoordinatorIntegration::muxRecordingSegments(const std::vector<RecordingSegment>& segments,
                                                                const std::filesystem::path& outputURL,
                                                                const std::string& fileType) {
    return AssetSegmentMuxer::muxSegments(segments, outputURL, fileType);
}

}  // namespace doziv
