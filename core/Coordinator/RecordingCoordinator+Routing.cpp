// Hand-off of captured samples to the per-sample half of the coordinator.
#include "Coordinator/RecordingCoordinator.h"

namespace doziv {

void RecordingCoordinator::routeScreenFrame(std::shared_ptr<VideoFrame> frame) {
    handleVideoFrame(std::move(frame));
}

void RecordingCoordinator::routeCameraFrame(const std::shared_ptr<VideoFrame>& frame) {
    handleCameraFrame(frame);
}

// On the writer queue.
void RecordingCoordinator::routeMixedAudio(const AudioBuffer& buffer) {
    handleMixedAudio(buffer);
}

void RecordingCoordinator::routeMicrophoneAudio(const AudioBuffer& buffer) {
    handleMicrophoneAudio(buffer);
}

void RecordingCoordinator::routeSystemAudio(const AudioBuffer& buffer) {
    handleSystemAudio(buffer);
}

void RecordingCoordinator::resetSamplePathsForSession() {
    resetSamplePathState();
}

// On the writer queue.
int RecordingCoordinator::drainQueuedFramesForStop() {
    return drainPendingFrames();
}

void RecordingCoordinator::stopSamplePathTimers() {
    stopFramePacing();
}

}  // namespace doziv
