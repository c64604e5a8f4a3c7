// The pipeline's state: the take's tracks, the counters, the per-take reset, the writer's session start,
// the writer facts and the drift check. The write paths themselves are in MasterWriterPipeline+*.cpp.
#include "Coordinator/MasterWriterPipeline.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/ScreenFramePacer.h"
#include "Utilities/Log.h"
#include "Utilities/MainThread.h"
#include "Utilities/NotificationCenter.h"
#include "Utilities/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace doziv {

MasterWriterPipeline::MasterWriterPipeline(RecordingCoordinator& coordinator)
    : coordinator_(coordinator),
      microphoneContinuity(std::make_unique<PCMAudioContinuityWriter>()),
      systemAudioContinuity(std::make_unique<PCMAudioContinuityWriter>()) {}

void MasterWriterPipeline::onQueueSync(const std::function<void()>& work) {
    if (writerQueue.isCurrent()) {
        work();
    } else {
        writerQueue.sync(work);
    }
}

// MARK: - Tracks

MasterWriterPipeline::Tracks MasterWriterPipeline::tracks() const {
    std::lock_guard guard(writerFieldsLock);
    return {assetWriter, videoInput, cameraInput, microphoneAudioInput, systemAudioInput, mixedAudioInput};
}

void MasterWriterPipeline::installTracks(Tracks tracks) {
    std::lock_guard guard(writerFieldsLock);
    assetWriter = std::move(tracks.writer);
    videoInput = std::move(tracks.video);
    cameraInput = std::move(tracks.camera);
    microphoneAudioInput = std::move(tracks.microphone);
    systemAudioInput = std::move(tracks.systemAudio);
    mixedAudioInput = std::move(tracks.mixedAudio);
}

std::shared_ptr<MasterWriter> MasterWriterPipeline::writer() const {
    std::lock_guard guard(writerFieldsLock);
    return assetWriter;
}

std::shared_ptr<SimpleAudioMixer> MasterWriterPipeline::mixer() const {
    std::lock_guard guard(writerFieldsLock);
    return simpleAudioMixer;
}

void MasterWriterPipeline::setMixer(std::shared_ptr<SimpleAudioMixer> mixer) {
    std::lock_guard guard(writerFieldsLock);
    simpleAudioMixer = std::move(mixer);
}

std::shared_ptr<SimpleAudioMixer> MasterWriterPipeline::releaseTracks() {
    std::lock_guard guard(writerFieldsLock);
    assetWriter.reset();
    videoInput.reset();
    cameraInput.reset();
    microphoneAudioInput.reset();
    systemAudioInput.reset();
    mixedAudioInput.reset();
    return std::exchange(simpleAudioMixer, nullptr);
}

std::shared_ptr<SimpleAudioMixer> MasterWriterPipeline::endTake() {
    std::shared_ptr<SimpleAudioMixer> mixer;
    onQueueSync([&] {
        stopFramePacing();
        mixer = releaseTracks();
        setSessionStartTime(std::nullopt);
        sessionStarted = false;
        lastVideoTime = lastCameraTime = lastMicAudioTime = lastSystemAudioTime = MediaTime::zero();
        firstVideoPTS.reset();
        isPausedState = false;
    });
    return mixer;
}

MasterWriterPipeline::Counters MasterWriterPipeline::counters() const {
    return {droppedFrameCount.load(),       pacedFrameCount.load(),      writerNotReadyCount.load(),
            pixelBufferFailureCount.load(), micFormatChangeCount.load(), cameraFormatChangeCount.load()};
}

MasterWriterPipeline::Timeline MasterWriterPipeline::timeline() {
    Timeline result;
    onQueueSync([&] {
        result = {sessionStarted,   sessionStartTime,    firstVideoPTS, lastVideoTime,
                  lastMicAudioTime, lastSystemAudioTime, lastCameraTime};
    });
    return result;
}

void MasterWriterPipeline::setSessionStartTime(std::optional<MediaTime> time) {
    std::lock_guard guard(sessionStartLock);
    sessionStartTime = time;
}

std::optional<MediaTime> MasterWriterPipeline::sessionStart() const {
    std::lock_guard guard(sessionStartLock);
    return sessionStartTime;
}

double MasterWriterPipeline::recordedDuration() const {
    const MediaTime latest = lastVideoTime > lastCameraTime ? lastVideoTime : lastCameraTime;
    if (latest != MediaTime::zero() && sessionStartTime) return (latest - *sessionStartTime).seconds();
    if (lastMicAudioTime != MediaTime::zero())
        return sessionStartTime ? (lastMicAudioTime - *sessionStartTime).seconds() : 0;
    return 0;
}

// MARK: - Pending frames

size_t MasterWriterPipeline::pendingFrameCount() {
    std::lock_guard guard(frameQueueLock);
    return pendingFrames.size();
}

std::vector<MediaTime> MasterWriterPipeline::pendingFrameTimes() {
    std::lock_guard guard(frameQueueLock);
    std::vector<MediaTime> times;
    for (const auto& pending : pendingFrames) times.push_back(pending.presentationTime);
    return times;
}

void MasterWriterPipeline::holdPendingFrameForTesting(PendingFrame frame) {
    std::lock_guard guard(frameQueueLock);
    pendingFrames.push_back(std::move(frame));
}

int64_t MasterWriterPipeline::trimPendingFrames(size_t keep) {
    std::lock_guard guard(frameQueueLock);
    if (pendingFrames.size() <= keep) return 0;
    const auto removed = static_cast<int64_t>(pendingFrames.size() - keep);
    pendingFrames.erase(pendingFrames.begin(), pendingFrames.begin() + removed);
    droppedFrameCount += removed;
    return removed;
}

size_t MasterWriterPipeline::clearPendingFrames() {
    std::lock_guard guard(frameQueueLock);
    const size_t cleared = pendingFrames.size();
    pendingFrames.clear();
    return cleared;
}

void MasterWriterPipeline::reportPerformanceMetricsIfNeeded(int64_t currentFrameCount) {
    if (currentFrameCount - lastMetricsReportFrame < metricsReportInterval) return;
    int64_t written = currentFrameCount - lastMetricsWrittenCount;
    int64_t dropped = droppedFrameCount.load() - lastMetricsDroppedCount;
    lastMetricsReportFrame = currentFrameCount;
    lastMetricsWrittenCount = currentFrameCount;
    lastMetricsDroppedCount = droppedFrameCount.load();
    MainThread::post([written, dropped] {
        NotificationCenter::defaultCenter().post(
            "recordingPerformanceMetrics", NotificationCenter::Payload{{"writtenSinceLastReport", written},
                                                                       {"droppedSinceLastReport", dropped}});
    });
}

// MARK: - Reset

void MasterWriterPipeline::resetForNewRecording() {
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
        setSessionStartTime(std::nullopt);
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
        coordinator_.driftMonitor.reset();
        sampleLogCounts.clear();
        microphoneContinuity = std::make_unique<PCMAudioContinuityWriter>();
        audioStopTime_.reset();
        {
            std::lock_guard guard(pauseMarkLock);
            pauseMark_.reset();
        }
        systemAudioContinuity = std::make_unique<PCMAudioContinuityWriter>();
        cameraOnlyCapture = coordinator_.session_.configuration &&
                            coordinator_.session_.configuration->mode == CaptureMode::camera;
    });
}

void MasterWriterPipeline::setPaused(bool paused, std::optional<PauseMark> mark) {
    {
        std::lock_guard guard(pauseMarkLock);
        pauseMark_ = paused ? mark : std::nullopt;
    }
    isPausedState = paused;
}

std::optional<MasterWriterPipeline::PauseMark> MasterWriterPipeline::pauseMark() const {
    std::lock_guard guard(pauseMarkLock);
    return pauseMark_;
}

bool MasterWriterPipeline::shouldLogSample(const std::string& key) {
    // Per-sample lines: the first few, then one in a hundred.
    int64_t count = ++sampleLogCounts[key];
    return count <= 3 || count % 100 == 0;
}

// MARK: - Session start

bool MasterWriterPipeline::startSessionIfNeeded(const MediaTime& time) {
    if (sessionStarted) return true;
    if (!assetWriter) return false;
    const double seconds = time.seconds();
    if (time.isNumeric() && std::isfinite(seconds) && seconds >= 0 && seconds <= 86400) {
        assetWriter->startSession(time);
        setSessionStartTime(time);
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

std::string MasterWriterPipeline::writerErrorDescription() const {
    if (!assetWriter) return "Unknown error";
    return assetWriter->errorDescription().value_or("Unknown error");
}

std::string MasterWriterPipeline::writerFullErrorText() const {
    if (!assetWriter) return "nil";
    auto description = assetWriter->errorDescription();
    if (!description) return "nil";
    return fmt::format("Error Domain={} Code={} \"{}\"", RecordingCoordinator::EngineError::domain, -1,
                       *description);
}

int MasterWriterPipeline::writerStatusNumber() const {
    return assetWriter ? static_cast<int>(assetWriter->status()) : 0;
}

// MARK: - Writer failure

bool MasterWriterPipeline::checkWriterFailed() {
    bool failed = false;
    writerQueue.sync([&] {
        if (!assetWriter || assetWriter->status() != AssetWriterStatus::failed) return;
        failed = true;
        const std::string description = writerErrorDescription();
        coordinator_.resilience().runWriterFailureShutdown(
            {"writer status check",
             {"❌ AssetWriter FAILED (status check) - Error: " + description},
             true,
             "Writer failed: ",
             " (status check)"},
            description);
    });
    return failed;
}

// MARK: - Drift

void MasterWriterPipeline::checkForDrift() {
    if (!isActive(coordinator_.stateMachine.state())) return;
    if (!coordinator_.microphone_->capturesMicrophone() && !coordinator_.microphone_->capturesSystemAudio())
        return;
    auto event = coordinator_.driftMonitor.checkDrift();
    if (!event) return;
    if (auto callback = coordinator_.onDriftWarning()) callback(*event);
    const double milliseconds = event->driftSeconds * 1000.0;
    coordinator_.addStatusErrorOnce(fmt::format("A/V drift detected: {:.0f}ms ({})", milliseconds,
                                                DriftMonitor::DriftEvent::rawValue(event->severity)));
    const double now = coordinator_.clock->seconds();
    if (event->driftSeconds > 0.1 && now - lastDriftLogTime >= driftLogMinInterval &&
        std::fabs(milliseconds - lastLoggedDriftMs) >= driftLogMinChange) {
        logWarning("Coordinator", "⚠️ Drift detected: {:.0f}ms (correction DISABLED)", milliseconds);
        lastDriftLogTime = now;
        lastLoggedDriftMs = milliseconds;
    }
}

}  // namespace doziv
