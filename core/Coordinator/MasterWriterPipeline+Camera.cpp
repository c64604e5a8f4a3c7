// Camera frames: the master video in camera-only capture, else the camera sidecar.
#include "Coordinator/MasterWriterPipeline.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/SampleBufferRetiming.h"
#include "Utilities/Log.h"

namespace doziv {

namespace {

std::string pixelFormatCode(const VideoFrame* frame) {
    if (!frame) return "0";
    return frame->format() == PixelFormat::BGRA ? "BGRA" : "420v";
}

std::string describeCameraFormat(const std::optional<MasterWriterPipeline::CameraFormat>& format) {
    if (!format) return "nil";
    return fmt::format("'{}' {}x{}", format->format == PixelFormat::BGRA ? "BGRA" : "420v", format->width,
                       format->height);
}

}  // namespace

void MasterWriterPipeline::handleCameraFrame(std::shared_ptr<VideoFrame> frame) {
    if (!coordinator_.effectiveCaptureCamera) {
        // Per frame on the camera thread: rate-limited by its own counter.
        const int64_t count = ++cameraRefusedLogCount;
        if (count <= 3 || count % 300 == 0) {
            logDebug("Coordinator", "handleCameraFrame: effectiveCaptureCamera=false, returning");
        }
        return;
    }
    if (isPausedState || !coordinator_.isCameraCaptureEnabled() || !frame) return;

    if (cameraOnlyCapture) {
        // The arrival time is the frame's time in the master.
        MediaTime time;
        {
            std::lock_guard guard(coordinator_.timestampSynchronizer->lock());
            time = coordinator_.timestampSynchronizer->currentRecordingTimeLocked();
        }
        std::weak_ptr<RecordingCoordinator> weak = coordinator_.weak_from_this();
        writerQueue.async([weak, frame = std::move(frame), time] {
            if (auto self = weak.lock()) self->pipeline().writeCameraOnlyFrame(frame, time);
        });
        return;
    }

    std::shared_ptr<CameraSidecar> sidecar;
    {
        std::lock_guard guard(coordinator_.cameraSidecarLock);
        sidecar = coordinator_.cameraSidecarWriter_;
    }
    if (sidecar) sidecar->append(frame);
    const uint64_t count = ++coordinator_.session_.cameraFrameCounter;
    if (count <= 5 || count % 300 == 0) {
        logDebug("Coordinator", "📹 Camera frame received (window capture mode - {})",
                 sidecar ? "sidecar recording" : "no action needed");
    }
}

void MasterWriterPipeline::writeCameraOnlyFrame(const std::shared_ptr<VideoFrame>& frame,
                                                const MediaTime& time) {
    if (!isActive(coordinator_.stateMachine.state()) || !assetWriter) return;
    const auto status = assetWriter->status();
    if (status != AssetWriterStatus::writing) {
        if (status == AssetWriterStatus::failed || status == AssetWriterStatus::cancelled) {
            coordinator_.resilience().handleWriterFailureOnWriterQueue("camera-only guard", std::nullopt);
        }
        return;
    }
    if (!cameraInput || !cameraInput->isReadyForMoreMediaData() || !frame) return;
    if (!startSessionIfNeeded(time)) return;
    if (!sessionStartTime || time < *sessionStartTime) return;

    // The camera's frame may still be in use elsewhere (overlay, preview): the master gets its own copy.
    if (!cameraOnlyCopyPool || cameraOnlyCopyPool->format() != frame->format() ||
        cameraOnlyCopyPool->width() != frame->width() || cameraOnlyCopyPool->height() != frame->height()) {
        cameraOnlyCopyPool = FramePool::make(frame->format(), frame->width(), frame->height(), 4);
    }
    auto copy = SampleBufferRetiming::copy(*frame, time, cameraOnlyCopyPool);
    if (!copy) return;

    const CameraFormat format{copy->format(), copy->width(), copy->height()};
    const bool formatChanged = lastCameraFormatDescription && !(*lastCameraFormatDescription == format);
    if (formatChanged) {
        ++cameraFormatChangeCount;
        if (cameraFormatChangeCount <= 3) {
            int64_t written = 0;
            {
                std::lock_guard guard(coordinator_.statusLock);
                written = coordinator_.status_.videoFramesWritten;
            }
            logWarning("Coordinator", "⚠️ Camera-only format description changed at frame {}: {} -> {}",
                       written, describeCameraFormat(lastCameraFormatDescription),
                       describeCameraFormat(format));
        }
    }

    if (cameraInput->append(std::shared_ptr<const VideoFrame>(copy))) {
        lastCameraFormatDescription = format;
        lastCameraTime = time;
        lastVideoTime = time;
        if (!firstVideoPTS && time.isValid()) firstVideoPTS = time;
        coordinator_.driftMonitor.updateVideoTimestamp(time);
        checkForDrift();
        coordinator_.updateStatus([&](RecordingStatus& s) {
            s.videoFramesWritten += 1;
            if (sessionStartTime) s.duration = (time - *sessionStartTime).seconds();
        });
        coordinator_.session_.metrics.recordFrameWritten();
        return;
    }

    int64_t written = 0;
    {
        std::lock_guard guard(coordinator_.statusLock);
        written = coordinator_.status_.videoFramesWritten;
    }
    const std::string diagnostics = fmt::format(
        "pixelFormat={} dims={}x{} ioSurface=false formatChangedThisFrame={} formatChangesSoFar={} format={} "
        "pts={:.4f} lastCameraPTS={:.4f} readyForMore={} framesWritten={} writerStatus={}",
        pixelFormatCode(copy.get()), copy->width(), copy->height(), formatChanged ? "true" : "false",
        cameraFormatChangeCount.load(), describeCameraFormat(format), time.seconds(),
        lastCameraTime.seconds(), cameraInput->isReadyForMoreMediaData() ? "true" : "false", written,
        writerStatusNumber());
    if (assetWriter->status() == AssetWriterStatus::writing) {
        if (shouldLogSample("cameraAppendRefused")) {
            logWarning("Coordinator",
                       "⚠️ Camera-only append returned false with writer still writing — {}",
                       diagnostics);
        }
        return;
    }
    coordinator_.resilience().handleWriterFailureOnWriterQueue("camera-only append", diagnostics);
}

}  // namespace doziv
