#pragma once
// How a take ends once a stop has been accepted: the sources stopped, the waiting frames drained, the
// inputs closed, the camera sidecar finished, then the writer finish under a size-scaled time-out and
// the settlement of the master, the project and the session. The normal stop reports every failure;
// the graceful stop never throws and leaves a timed-out finish to its late completion or to recovery.
// The recording coordinator owns one and runs it under its lifecycle flag.
#include "Coordinator/RecordingEnvironment.h"
#include "Coordinator/RecordingSession.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace doziv {

class RecordingCoordinator;

class StopSequence {
public:
    using Path = std::filesystem::path;

    explicit StopSequence(RecordingCoordinator& coordinator) : coordinator_(coordinator) {}
    StopSequence(const StopSequence&) = delete;
    StopSequence& operator=(const StopSequence&) = delete;

    // The stop of a take that is recording or paused; the finished master.
    Path runNormalStop();
    // The stop of a take whose writer failed: finalises what the writer still holds, or fails.
    Path runErrorStateStop();
    // Never throws: the finished master, or nullopt.
    std::optional<Path> runGracefulStop();
    std::optional<Path> runGracefulErrorStateStop();

    void stopSourcesForStop();
    // Flushes what the mixer still holds (due by now) into the writer queue.
    void stopMixerForStop();
    // Runs every block queued on the writer queue, writes the waiting screen frames and fills the
    // microphone track to the stop; returns how many frames were written.
    int drainWriterQueueForStop();
    // Seconds from the writer's session start to the latest written sample.
    double recordedDuration() const;
    void markInputsFinished();
    // Ends the writer's session at the recording clock's now: what the sources and the mixer's flush
    // still deliver, timed after it, is not written.
    void endWriterSessionAtStop();
    // A finish completion whose session the coordinator no longer holds settles only its own project:
    // nullopt while `session` is still the current one, else whether its master was kept as ready
    // (false: the project was marked for recovery).
    std::optional<bool> settleCompletionOfReplacedSession(
        const std::shared_ptr<MasterWriter>& writer, const Path& outputURL,
        const std::optional<RecordingStorageSession>& session, bool timedOut);

private:
    Path finishWriter(const std::shared_ptr<MasterWriter>& writer, const Path& outputURL,
                      const std::optional<RecordingStorageSession>& session);
    enum class ErrorStateFinalizeOutcomeKind { finalized, notAttempted, failed, timedOut };
    struct ErrorStateFinalizeOutcome {
        ErrorStateFinalizeOutcomeKind kind;
        Path url;
    };
    ErrorStateFinalizeOutcome finalizeStillWritingWriterAfterError();
    [[noreturn]] void failStop(const std::string& underlying, const Path& outputURL, const char* logLine,
                               bool removePartial);
    bool anyInputReadyForMoreMediaData() const;
    // Ends a take that wrote no frame: writer cancelled, session released, nothing kept for recovery.
    void abandonEmptyTake(const Path& outputURL);

    RecordingCoordinator& coordinator_;
};

}  // namespace doziv
