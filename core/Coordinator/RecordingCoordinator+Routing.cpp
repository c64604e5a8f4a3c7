// Hand-off of captured samples to the per-sample half of the coordinator.
#include "Coordinator/RecordingCoordinator.h"

namespace doziv {

void RecordingCoordinator::routeScreenFrame(std::shared_ptr<VideoFrame> frame) { (void)frame; }

void RecordingCoordinator::routeCameraFrame(const std::shared_ptr<VideoFrame>& frame) { (void)frame; }

void RecordingCoordinator::routeMixedAudio(const AudioBuffer& buffer) { (void)buffer; }

void RecordingCoordinator::resetSamplePathsForSession() {}

int RecordingCoordinator::drainQueuedFramesForStop() { return 0; }

void RecordingCoordinator::stopSamplePathTimers() {}

void RecordingCoordinator::routeMicrophoneAudio(const AudioBuffer& buffer) { (void)buffer; }

void RecordingCoordinator::routeSystemAudio(const AudioBuffer& buffer) { (void)buffer; }

}  // namespace doziv
