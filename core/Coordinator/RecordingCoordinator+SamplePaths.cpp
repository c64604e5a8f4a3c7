// The per-sample half of the coordinator: session start, writer failure, capture health and the
// per-recording reset. The write paths themselves are in RecordingCoordinator+SamplePaths-*.cpp.
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/ScreenFramePacer.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace doziv {

// MARK: - Reset

void RecordingCoordinator::resetSamplePathState() {
    writerQueue.sync([this] {
        if (framePacingTimer) stopFramePacing();
        framePacingTimer.reset();
        framePacingPolicy.reset();
        lastScreenPixelBuffer.reset();
        duplicateFramePool.reset();
        cameraOnlyCopyPool.reset();
        pacedFrameCount = 0;
        {
            std::lock_guard guard(frameQueueLock);
            pendingFrames.clear();
        }
        sessionStarted = false;
        sessionStartTime.reset();
        firstVideoPTS.reset();
        lastVideoTime = MediaTime::zero();
        lastMicAudioTime = MediaTime::zero();
        lastSystemAudioTime = MediaTime::zero();
        lastCameraTime = MediaTime::zero();
        lastMicFormatDescription.reset();
        micFormatChangeCount = 0;
        lastCameraFormatDescription.reset();
        cameraFormatChangeCount = 0;
        droppedFrameCount = 0;
        writerNotReadyCount = 0;
        pixelBufferFailureCount = 0;
        lastMetricsReportFrame = 0;
        lastMetricsWrittenCount = 0;
        lastMetricsDroppedCount = 0;
        driftMonitor.reset();
        sampleLogCounts.clear();
        microphoneContinuity = std::make_unique<PCMAudioContinuityWriter>();
        systemAudioContinuity = std::make_unique<PCMAudioContinuityWriter>();
        cameraOnlyCapture = currentConfiguration && currentConfiguration->mode == CaptureMode::camera;
        {
            std::lock_guard guard(statusLock);
            hasRequestedWriterFailureStop = false;
        }
    });
}

bool RecordingCoordinator::shouldLogSample(const std::string& key) {
    // Per-sample lines: the first few, then one in a hundred.
    int64_t count = ++sampleLogCounts[key];
    return count <= 3 || count % 100 == 0;
}

// MARK: - Session start

bool RecordingCoordinator::startSessionIfNeeded(const MediaTime& time) {
    if (sessionStarted) return true;
    if (!assetWriter) return false;
    const double seconds = time.seconds();
    if (time.isNumeric() && std::isfinite(seconds) && seconds >= 0 && seconds <= 86400) {
        assetWriter->startSession(time);
        sessionStartTime = time;
        sessionStarted = true;
        // The camera sidecar learns the master's session start when it is finished (finish()).
        return true;
    }
    if (shouldLogSample("refusedSessionStart")) {
        logError("Coordinator",
                 "❌ REFUSED session start at invalid source time: {}s — dropping sample, waiting "
                 "for a "
                 "sane timestamp",
                 seconds);
    }
    return false;
}

// MARK: - Writer facts

std::string RecordingCoordinator::writerErrorDescription() const {
    if (!assetWriter) return "Unknown error";
    return assetWriter->errorDescription().value_or("Unknown error");
}

std::string RecordingCoordinator::writerFullErrorText() const {
    if (!assetWriter) return "nil";
    auto description = assetWriter->errorDescription();
    if (!description) return "nil";
    return fmt::format("Error Domain={} Code={} \"{}\"", EngineError::domain, -1, *description);
}

int RecordingCoordinator::writerStatusNumber() const {
    return assetWriter ? static_cast<int>(assetWriter->status()) : 0;
}

// MARK: - Status errors

void RecordingCoordinator::addStatusErrorOnce(const std::string& text) {
    updateStatus([&](RecordingStatus& s) {
        if (std::find(s.errors.begin(), s.errors.end(), text) == s.errors.end()) s.errors.push_back(text);
    });
}

// MARK: - Writer failure

void RecordingCoordinator::stopAllCaptureForWriterFailure() {
    if (audioCaptureManager) audioCaptureManager->stop();
    if (screenCaptureManager) screenCaptureManager->stop();
    stopSystemAudioCapture();
    if (cameraCaptureManager) cameraCaptureManager->stop();
    if (diskSpaceMonitor) diskSpaceMonitor->stopMonitoring();
}

void RecordingCoordinator::runWriterFailureShutdown(const WriterFailureSite& site,
                                                    const std::string& description) {
    // Every later sample meets the same failed writer: its lines are rate-limited per site.
    if (shouldLogSample("writerFailure:" + site.name)) {
        for (const auto& line : site.logLines) logError("Coordinator", "{}", line);
    }
    if (site.recordsError) {
        recordingErrorDetails = writerFullErrorText();
        recordingError = description;
    }
    if (stateMachine.state() == RecordingSessionState::error) return;  // handled by an earlier sample

    sendEvent(RecordingSessionEvent::Error{"Recording failed: " + description, false});
    addStatusErrorOnce(site.statusErrorPrefix + description);
    stateMachine.forceState(RecordingSessionState::error);
    stopAllCaptureForWriterFailure();
    logWarning("Coordinator", "⚠️ Stopped all capture managers due to writer failure{}", site.stopSuffix);
    requestWriterFailureStop(site.name);
}

void RecordingCoordinator::handleWriterFailureOnWriterQueue(const std::string& site,
                                                            const std::optional<std::string>& diagnostics) {
    if (shouldLogSample("writerFailure:" + site)) {
        logError("Coordinator", "❌ AssetWriter FAILED ({}) - {}", site, writerFullErrorText());
        if (diagnostics)
            logError("Coordinator", "❌ AssetWriter failure context ({}): {}", site, *diagnostics);
    }
    if (isActive(stateMachine.state())) {
        const std::string description = writerErrorDescription();
        sendEvent(RecordingSessionEvent::Error{"Recording failed: " + description, false});
        addStatusErrorOnce("Writer failed (" + site + "): " + description);
        stateMachine.forceState(RecordingSessionState::error);
        stopAllCaptureForWriterFailure();
        logWarning("Coordinator", "⚠️ Stopped all capture managers due to writer failure ({})", site);
    }
    requestWriterFailureStop(site);
}

bool RecordingCoordinator::shouldRequestWriterFailureStop(RecordingSessionState state, bool alreadyRequested,
                                                          bool enabled) {
    return enabled && !alreadyRequested && state == RecordingSessionState::error;
}

void RecordingCoordinator::requestWriterFailureStop(const std::string& reason) {
    const bool enabled = defaults().isEnabledUnlessFalse("enableAutoFinalizeOnFailure");
    const auto state = stateMachine.state();
    {
        std::lock_guard guard(statusLock);
        if (!shouldRequestWriterFailureStop(state, hasRequestedWriterFailureStop, enabled)) return;
        hasRequestedWriterFailureStop = true;
    }
    logWarning("Coordinator", "🛟 Writer failure ({}) - requesting app-layer auto-stop", reason);
    sendEvent(RecordingSessionEvent::WriterFailureStopRequested{reason});
}

bool RecordingCoordinator::checkWriterFailed() {
    bool failed = false;
    writerQueue.sync([&] {
        if (!assetWriter || assetWriter->status() != AssetWriterStatus::failed) return;
        failed = true;
        const std::string description = writerErrorDescription();
        runWriterFailureShutdown({"writer status check",
                                  {"❌ AssetWriter FAILED (status check) - Error: " + description},
                                  true,
                                  "Writer failed: ",
                                  " (status check)"},
                                 description);
    });
    return failed;
}

// MARK: - Drift

void RecordingCoordinator::checkForDrift() {
    if (!isActive(stateMachine.state())) return;
    if (!effectiveCaptureMic && !effectiveCaptureSystemAudio) return;
    auto event = driftMonitor.checkDrift();
    if (!event) return;
    if (auto callback = onDriftWarning()) callback(*event);
    const double milliseconds = event->driftSeconds * 1000.0;
    addStatusErrorOnce(fmt::format("A/V drift detected: {:.0f}ms ({})", milliseconds,
                                   DriftMonitor::DriftEvent::rawValue(event->severity)));
    const double now = clock->seconds();
    if (event->driftSeconds > 0.1 && now - lastDriftLogTime >= driftLogMinInterval &&
        std::fabs(milliseconds - lastLoggedDriftMs) >= driftLogMinChange) {
        logWarning("Coordinator", "⚠️ Drift detected: {:.0f}ms (correction DISABLED)", milliseconds);
        lastDriftLogTime = now;
        lastLoggedDriftMs = milliseconds;
    }
}

}  // namespace doziv
