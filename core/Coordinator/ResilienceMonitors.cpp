// Writer failure: the full text of an error for the log, the check between samples, and the reaction
// of the first sample to meet a failed writer (events, status, sources stopped, the stop request). The
// error-state finalisation is the stop's.
#include "Coordinator/ResilienceMonitors.h"
#include "Audio/AudioCaptureManager.h"
#include "Camera/CameraSidecarWriter.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

namespace doziv {

namespace {

struct ErrorFacts {
    std::string description;
    std::string domain;
    int64_t code = -1;
    std::exception_ptr underlying;
};

ErrorFacts factsOf(const std::exception_ptr& error) {
    ErrorFacts facts;
    facts.description = describeError(error);
    facts.domain = RecordingCoordinator::EngineError::domain;
    try {
        std::rethrow_exception(error);
    } catch (const RecordingError& e) {
        facts.domain = "DozivRuvozodu.RecordingError";
        facts.code = static_cast<int64_t>(e.code());
        facts.underlying = e.underlying();
    } catch (const AudioCaptureDomainError& e) {
        facts.domain = std::string(AudioCaptureDomainError::domain);
        facts.code = e.code();
    } catch (const CameraSidecarWriter::WriterError& e) {
        facts.domain = std::string(CameraSidecarWriter::WriterError::domain);
        facts.code = e.code();
    } catch (...) {
    }
    return facts;
}

}  // namespace

std::string ResilienceMonitors::formatFullError(std::exception_ptr error) {
    if (!error) return "No error available";
    auto facts = factsOf(error);
    std::string text =
        fmt::format("Description: {} | Domain: {} | Code: {}", facts.description, facts.domain, facts.code);
    if (facts.underlying) {
        auto underlying = factsOf(facts.underlying);
        text += fmt::format(" | Underlying Error: {} code {} - {}", underlying.domain, underlying.code,
                            underlying.description);
    }
    return text;
}

void ResilienceMonitors::checkWriterHealth() {
    // The writer queue's own checks run on every append; this one is for the quiet stretches (a lost
    // display, a static screen without pacing) in which no append would meet a failed writer.
    if (!isLiveSession() || coordinator_.pipeline().queue().isCurrent()) return;
    (void)coordinator_.pipeline().checkWriterFailed();
}

// MARK: - Writer failure

void ResilienceMonitors::stopAllCaptureForWriterFailure() {
    if (coordinator_.audioCaptureManager) coordinator_.audioCaptureManager->stop();
    if (coordinator_.screenCaptureManager) coordinator_.screenCaptureManager->stop();
    coordinator_.stopSystemAudioCapture();
    if (coordinator_.cameraCaptureManager) coordinator_.cameraCaptureManager->stop();
    if (coordinator_.diskSpaceMonitor) coordinator_.diskSpaceMonitor->stopMonitoring();
}

void ResilienceMonitors::runWriterFailureShutdown(const WriterFailureSite& site,
                                                  const std::string& description) {
    // Every later sample meets the same failed writer: its lines are rate-limited per site.
    if (coordinator_.pipeline().shouldLogSample("writerFailure:" + site.name)) {
        for (const auto& line : site.logLines) logError("Coordinator", "{}", line);
    }
    if (site.recordsError) {
        coordinator_.session_.errorDetails = coordinator_.pipeline().writerFullErrorText();
        coordinator_.session_.error = description;
    }
    if (coordinator_.stateMachine.state() == RecordingSessionState::error)
        return;  // handled by an earlier sample

    coordinator_.sendEvent(RecordingSessionEvent::Error{"Recording failed: " + description, false});
    coordinator_.addStatusErrorOnce(site.statusErrorPrefix + description);
    coordinator_.stateMachine.forceState(RecordingSessionState::error);
    stopAllCaptureForWriterFailure();
    logWarning("Coordinator", "⚠️ Stopped all capture managers due to writer failure{}", site.stopSuffix);
    requestWriterFailureStop(site.name);
}

void ResilienceMonitors::handleWriterFailureOnWriterQueue(const std::string& site,
                                                          const std::optional<std::string>& diagnostics) {
    if (coordinator_.pipeline().shouldLogSample("writerFailure:" + site)) {
        logError("Coordinator", "❌ AssetWriter FAILED ({}) - {}", site,
                 coordinator_.pipeline().writerFullErrorText());
        if (diagnostics)
            logError("Coordinator", "❌ AssetWriter failure context ({}): {}", site, *diagnostics);
    }
    if (isActive(coordinator_.stateMachine.state())) {
        const std::string description = coordinator_.pipeline().writerErrorDescription();
        coordinator_.sendEvent(RecordingSessionEvent::Error{"Recording failed: " + description, false});
        coordinator_.addStatusErrorOnce("Writer failed (" + site + "): " + description);
        coordinator_.stateMachine.forceState(RecordingSessionState::error);
        stopAllCaptureForWriterFailure();
        logWarning("Coordinator", "⚠️ Stopped all capture managers due to writer failure ({})", site);
    }
    requestWriterFailureStop(site);
}

bool ResilienceMonitors::shouldRequestWriterFailureStop(RecordingSessionState state, bool alreadyRequested,
                                                        bool enabled) {
    return enabled && !alreadyRequested && state == RecordingSessionState::error;
}

void ResilienceMonitors::requestWriterFailureStop(const std::string& reason) {
    const bool enabled = coordinator_.defaults().isEnabledUnlessFalse("enableAutoFinalizeOnFailure");
    const auto state = coordinator_.stateMachine.state();
    {
        std::lock_guard guard(writerFailureStopLock);
        if (!shouldRequestWriterFailureStop(state, hasRequestedWriterFailureStop, enabled)) return;
        hasRequestedWriterFailureStop = true;
    }
    logWarning("Coordinator", "🛟 Writer failure ({}) - requesting app-layer auto-stop", reason);
    coordinator_.sendEvent(RecordingSessionEvent::WriterFailureStopRequested{reason});
}

void ResilienceMonitors::resetForNewRecording() {
    {
        std::lock_guard guard(diskWarningLock);
        announcedDiskWarningLevels.clear();
    }
    hasRequestedDiskCriticalStop = false;
    std::lock_guard guard(writerFailureStopLock);
    hasRequestedWriterFailureStop = false;
}

}  // namespace doziv
