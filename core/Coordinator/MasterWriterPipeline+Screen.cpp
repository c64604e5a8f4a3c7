// Screen frames into the master's video input: intake, the short queue of frames the input could not
// take, and the pacing that repeats the last frame while a static screen delivers nothing.
#include "Coordinator/MasterWriterPipeline.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/SampleBufferRetiming.h"
#include "Coordinator/ScreenFramePacer.h"
#include "Utilities/Log.h"

namespace doziv {

// Colour: frames here are BGRA in sRGB or NV12 tagged BT.709 by convention, and the writer tags the
// master BT.709, so there are no per-frame colour attachments to fill in.

void MasterWriterPipeline::handleVideoFrame(std::shared_ptr<VideoFrame> frame) {
    std::weak_ptr<RecordingCoordinator> weak = coordinator_.weak_from_this();
    writerQueue.async([weak, frame = std::move(frame)] {
        if (auto self = weak.lock()) self->pipeline().processScreenFrame(frame);
    });
}

void MasterWriterPipeline::processScreenFrame(const std::shared_ptr<VideoFrame>& frame) {
    if (!isActive(coordinator_.stateMachine.state()) || !assetWriter || !videoInput || isPausedState) return;

    const auto status = assetWriter->status();
    if (status == AssetWriterStatus::failed) {
        const std::string description = writerErrorDescription();
        coordinator_.resilience().runWriterFailureShutdown({"screen early detection",
                                                            {"❌ AssetWriter FAILED - Error: " + description},
                                                            false,
                                                            "Writer failed: ",
                                                            " (early detection)"},
                                                           description);
        return;
    }
    if (status != AssetWriterStatus::writing) {
        if (assetWriter->status() == AssetWriterStatus::failed) {
            const std::string description = writerErrorDescription();
            coordinator_.resilience().runWriterFailureShutdown(
                {"screen guard check",
                 {"❌ AssetWriter FAILED (guard check) - Error: " + description},
                 false,
                 "Writer failed: ",
                 " (guard check)"},
                description);
        }
        return;
    }

    if (drainOnePendingFrame() == PendingDrainOutcome::stopIntake) return;
    writeLiveScreenFrame(frame);
}

std::shared_ptr<VideoFrame> MasterWriterPipeline::stampWatermark(const std::shared_ptr<VideoFrame>& frame) {
    if (!coordinator_.environment_.watermarkCompositor) return frame;
    return coordinator_.environment_.watermarkCompositor(frame);
}

bool MasterWriterPipeline::appendScreenFrame(const std::shared_ptr<VideoFrame>& frame,
                                             const MediaTime& time) {
    // The writer reads the time from the frame when it encodes it, so the frame carries its recording
    // time from here on.
    frame->pts = time;
    return videoInput->append(std::shared_ptr<const VideoFrame>(frame));
}

MasterWriterPipeline::PendingDrainOutcome MasterWriterPipeline::drainOnePendingFrame() {
    PendingFrame pending;
    {
        std::lock_guard guard(frameQueueLock);
        if (pendingFrames.empty()) return PendingDrainOutcome::empty;
        pending = std::move(pendingFrames.front());
        pendingFrames.pop_front();
    }
    if (!pending.sampleBuffer) return PendingDrainOutcome::discarded;

    if (lastVideoTime != MediaTime::zero() && !(pending.presentationTime > lastVideoTime)) {
        if (shouldLogSample("pendingNonMonotonic")) {
            logWarning("Coordinator",
                       "⚠️ Skipping pending frame with non-monotonic timestamp: {}s <= {}s",
                       pending.presentationTime.seconds(), lastVideoTime.seconds());
        }
        return PendingDrainOutcome::discarded;
    }

    auto putBack = [&] {
        if (assetWriter->status() != AssetWriterStatus::writing) return PendingDrainOutcome::discarded;
        std::lock_guard guard(frameQueueLock);
        pendingFrames.push_front(std::move(pending));
        return PendingDrainOutcome::kept;
    };

    if (!videoInput->isReadyForMoreMediaData()) return putBack();
    if (assetWriter->status() != AssetWriterStatus::writing) return PendingDrainOutcome::stopIntake;

    // The last waiting frame gets the slots before it (the input was busy starting, say); while frames
    // queue up the input is short of time, and repeats would take it from real frames.
    if (pendingFrameCount() == 0) fillSlotsBefore(pending.presentationTime);
    auto stamped = stampWatermark(pending.sampleBuffer);
    if (!stamped) {
        ++droppedFrameCount;
        return PendingDrainOutcome::stopIntake;
    }
    const MediaTime time = pending.presentationTime;
    if (!appendScreenFrame(stamped, time)) return putBack();
    didWriteScreenFrame(ScreenFrameKind::pending, time, pending.sampleBuffer);
    return PendingDrainOutcome::written;
}

void MasterWriterPipeline::queuePendingFrame(const std::shared_ptr<VideoFrame>& frame,
                                             const MediaTime& time) {
    std::lock_guard guard(frameQueueLock);
    if (pendingFrames.size() < maxPendingFrames) {
        pendingFrames.push_back({frame, time});
        return;
    }
    pendingFrames.pop_front();
    pendingFrames.push_back({frame, time});
    const int64_t dropped = ++droppedFrameCount;
    int64_t written = 0;
    {
        std::lock_guard statusGuard(coordinator_.statusLock);
        written = coordinator_.status_.videoFramesWritten;
    }
    const double rate = static_cast<double>(dropped) / static_cast<double>(written + dropped);
    coordinator_.session_.metrics.recordFrameDrop(rate);
}

void MasterWriterPipeline::writeLiveScreenFrame(const std::shared_ptr<VideoFrame>& frame) {
    if (!videoInput->isReadyForMoreMediaData()) {
        if (isActive(coordinator_.stateMachine.state()) &&
            assetWriter->status() == AssetWriterStatus::writing && frame) {
            ++writerNotReadyCount;
            queuePendingFrame(frame, coordinator_.timestampSynchronizer->presentationTime(*frame));
        }
        if (writerNotReadyCount >= maxWriterNotReadyBeforeWarning) {
            int64_t written = 0;
            {
                std::lock_guard guard(coordinator_.statusLock);
                written = coordinator_.status_.videoFramesWritten;
            }
            const int64_t dropped = droppedFrameCount;
            const int64_t total = written + dropped;
            if (total > 0) {
                const double rate = static_cast<double>(dropped) / static_cast<double>(total);
                if (rate > 0.1)
                    coordinator_.addStatusErrorOnce(
                        fmt::format("High frame drop rate: {:.1f}%", rate * 100.0));
            }
            writerNotReadyCount = 0;
        }
        return;
    }
    writerNotReadyCount = 0;

    if (!frame) {
        const int64_t failures = ++pixelBufferFailureCount;
        if (shouldLogSample("noPixelBuffer")) {
            logError("Coordinator", "❌ No pixel buffer - no format description, failures: {}", failures);
        }
        if (failures == 30) {
            logWarning("Coordinator",
                       "⚠️ WARNING: 30 consecutive pixel buffer failures - screen capture may be "
                       "returning "
                       "incompatible format");
        }
        return;
    }
    if (pixelBufferFailureCount > 0) pixelBufferFailureCount = 0;

    const MediaTime time = coordinator_.timestampSynchronizer->presentationTime(*frame);
    if (!startSessionIfNeeded(time)) return;

    if (frame->width() < 1 || frame->height() < 1) {
        logError("Coordinator", "❌ Invalid pixel buffer dimensions: {}x{}", frame->width(), frame->height());
        return;
    }
    if (lastVideoTime != MediaTime::zero() && !(time > lastVideoTime)) {
        if (shouldLogSample("liveNonMonotonic")) {
            logWarning("Coordinator", "⚠️ Skipping frame with non-monotonic timestamp: {}s <= {}s",
                       time.seconds(), lastVideoTime.seconds());
        }
        return;
    }
    // Queued real frames own the slots before this one.
    if (pendingFrameCount() == 0) fillSlotsBefore(time);
    auto stamped = stampWatermark(frame);
    if (!stamped) {
        ++droppedFrameCount;
        return;
    }
    if (appendScreenFrame(stamped, time)) {
        didWriteScreenFrame(ScreenFrameKind::live, time, frame);
        return;
    }
    if (assetWriter->status() == AssetWriterStatus::writing) {
        ++writerNotReadyCount;
        queuePendingFrame(frame, time);
        return;
    }
    const std::string description = writerErrorDescription();
    coordinator_.resilience().runWriterFailureShutdown(
        {"screen append",
         {fmt::format("❌ Writer failed during frame append (status: {})", writerStatusNumber()),
          "Full error details: " + writerFullErrorText(),
          fmt::format("Frame details: PTS={}s, bufferWidth={}, bufferHeight={}", time.seconds(),
                      frame->width(), frame->height())},
         true,
         "Frame append failed: ",
         ""},
        description);
}

void MasterWriterPipeline::didWriteScreenFrame(ScreenFrameKind kind, const MediaTime& time,
                                               const std::shared_ptr<VideoFrame>& captured) {
    if (framePacingPolicy)
        coordinator_.session_.metrics.missingFrameSlots +=
            framePacingPolicy->missingSlots(lastVideoTime, time);
    lastVideoTime = time;
    if (!firstVideoPTS && time.isValid()) firstVideoPTS = time;
    coordinator_.driftMonitor.updateVideoTimestamp(time);
    if (kind != ScreenFrameKind::duplicate) {
        lastScreenPixelBuffer = captured;
        startFramePacingIfNeeded();
        checkForDrift();
    }
    int64_t written = 0;
    double oldDuration = 0, newDuration = 0;
    bool durationKnown = false;
    coordinator_.updateStatus([&](RecordingStatus& s) {
        oldDuration = s.duration;
        s.videoFramesWritten += 1;
        if (sessionStartTime) {
            newDuration = (time - *sessionStartTime).seconds();
            s.duration = newDuration;
            durationKnown = true;
        }
        written = s.videoFramesWritten;
    });
    if (kind == ScreenFrameKind::live && durationKnown && oldDuration > 0 && newDuration - oldDuration > 1) {
        logWarning("Coordinator", "⚠️ DURATION JUMP: {:.2f}s → {:.2f}s (diff: {:.2f}s)", oldDuration,
                   newDuration, newDuration - oldDuration);
    }
    coordinator_.session_.metrics.recordFrameWritten();
    if (kind == ScreenFrameKind::live) reportPerformanceMetricsIfNeeded(written);
    if (kind == ScreenFrameKind::duplicate) ++pacedFrameCount;
}

// MARK: - Pending frames at stop

int MasterWriterPipeline::drainPendingFrames() {
    int written = 0;
    writerQueue.sync([&] {
        if (!assetWriter || !videoInput) return;
        while (true) {
            auto outcome = drainOnePendingFrame();
            if (outcome == PendingDrainOutcome::written) {
                ++written;
            } else if (outcome != PendingDrainOutcome::discarded) {
                break;  // empty, input busy, or the writer stopped writing
            }
        }
    });
    return written;
}

// MARK: - Frame pacing

void MasterWriterPipeline::startFramePacing() {
    writerQueue.sync([this] { startFramePacingIfNeeded(); });
}

void MasterWriterPipeline::startFramePacingIfNeeded() {
    if (framePacingTimer || !coordinator_.session_.configuration) return;
    const int fps = static_cast<int>(coordinator_.session_.configuration->frameRate);
    auto policy = std::make_shared<ScreenFramePacingPolicy>(fps, 2.0);
    framePacingPolicy = policy;
    pacedFrameCount = 0;
    const auto interval =
        std::chrono::nanoseconds(static_cast<int64_t>(policy->frameDuration.seconds() * 1e9));
    std::weak_ptr<RecordingCoordinator> weak = coordinator_.weak_from_this();
    auto tick = [weak] {
        if (auto self = weak.lock()) self->pipeline().framePacingTick();
    };
    if (coordinator_.environment_.makeFramePacingTimer) {
        framePacingTimer = coordinator_.environment_.makeFramePacingTimer(interval, std::move(tick));
    } else {
        framePacingTimer = std::make_shared<RepeatingTimer>(writerQueue, interval, std::move(tick), interval);
    }
    logInfo("Coordinator", "✅ Frame pacing armed @ {}fps (fills X11 capture idle gaps)", fps);
}

void MasterWriterPipeline::framePacingTick() {
    if (coordinator_.stateMachine.state() != RecordingSessionState::recording || isPausedState ||
        !sessionStarted)
        return;
    if (!framePacingPolicy || !lastScreenPixelBuffer || !assetWriter || !videoInput) return;

    const auto status = assetWriter->status();
    if (status == AssetWriterStatus::failed) {
        // A static screen sends no frames, so pacing may be the first to meet a failed writer.
        const std::string description = writerErrorDescription();
        coordinator_.resilience().runWriterFailureShutdown(
            {"screen pacing",
             {"❌ AssetWriter FAILED (frame pacing) - Error: " + description},
             true,
             "Writer failed: ",
             " (frame pacing)"},
            description);
        return;
    }
    if (status != AssetWriterStatus::writing || !videoInput->isReadyForMoreMediaData()) return;

    // Queued real frames go first; without new frames nothing else would ever drain them.
    if (pendingFrameCount() > 0) {
        drainOnePendingFrame();
        return;
    }

    const MediaTime now = coordinator_.timestampSynchronizer->currentPresentationClockTime();
    auto time = framePacingPolicy->syntheticPTS(lastVideoTime, now);
    if (!time) return;

    writePacingDuplicate(*time);
}

bool MasterWriterPipeline::writePacingDuplicate(const MediaTime& time) {
    auto stamped = stampWatermark(lastScreenPixelBuffer);
    if (!stamped) {
        ++droppedFrameCount;
        return false;
    }
    // A duplicate is its own frame: the previous append may still be waiting in the encoder with its time.
    const auto& source = *stamped;
    if (!duplicateFramePool || duplicateFramePool->format() != source.format() ||
        duplicateFramePool->width() != source.width() || duplicateFramePool->height() != source.height()) {
        duplicateFramePool = FramePool::make(source.format(), source.width(), source.height(), 4);
    }
    auto duplicate = SampleBufferRetiming::copy(source, time, duplicateFramePool);
    if (!duplicate) return false;
    if (!videoInput->append(std::shared_ptr<const VideoFrame>(duplicate))) return false;  // refused: ignored
    didWriteScreenFrame(ScreenFrameKind::duplicate, time, nullptr);
    return true;
}

void MasterWriterPipeline::fillSlotsBefore(const MediaTime& time) {
    if (!framePacingPolicy || !lastScreenPixelBuffer) return;
    // At most a quarter of a second of slots (the capture's longest quiet spell between complete
    // frames); a longer hole stays a hole and is counted as missing, as repeats cost the encoder what
    // real frames do.
    const int limit = std::max(1, static_cast<int>(framePacingPolicy->frameDuration.timescale) / 4);
    for (int i = 0; i < limit && videoInput->isReadyForMoreMediaData(); ++i) {
        auto fill = framePacingPolicy->catchUpPTS(lastVideoTime, time);
        if (!fill || !writePacingDuplicate(*fill)) return;
    }
}

void MasterWriterPipeline::stopFramePacing() {
    writerQueue.sync([this] {
        framePacingTimer.reset();
        framePacingPolicy.reset();
        lastScreenPixelBuffer.reset();
        duplicateFramePool.reset();
        const int64_t count = pacedFrameCount;
        if (count >= 1) logInfo("Coordinator", "Frame pacing inserted {} duplicate frames", count);
        pacedFrameCount = 0;
    });
}

}  // namespace doziv
