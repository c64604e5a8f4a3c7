#pragma once
#include "Utilities/Error.h"
#include "Utilities/MediaTime.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "Video/VideoFrame.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

class AssetWriter;
class AssetWriterInput;
class SerialQueue;
class TimestampSynchronizer;

// Writes the camera of a screen recording into its own file beside the master ("-camera.mp4") and
// keeps "-camera-sync.json" next to it, which lines the camera file's timeline up with the master's.
// A failing sidecar never stops the recording: start() throws and the caller goes on without it; a
// failure after start is logged and reported through onFailure.
//
// One instance per recording, always owned by a shared_ptr (make()). Everything but the accepting
// flag lives on the queue "com.doziv.camera-sidecar-writer".
class CameraSidecarWriter : public std::enable_shared_from_this<CameraSidecarWriter> {
public:
    using Path = std::filesystem::path;

    // The sync file's content. Key order on disk is the field order here.
    struct SyncMetadata {
        int64_t version = 1;
        double cameraSessionStartSeconds = 0;
        double masterSessionStartSeconds = 0;
        int64_t width = 0;
        int64_t height = 0;
        int64_t nominalFrameRate = 0;
        std::optional<bool> isProvisional;  // present (true) only while the master start is unknown

        SyncMetadata() = default;
        SyncMetadata(double masterSessionStartSeconds, int width, int height, int nominalFrameRate,
                     bool isProvisional);

        // Compact JSON in field order; a value that is not finite is written as 0.
        std::string encoded() const;
        // Every key but "isProvisional" is required. Throws JsonError.
        static SyncMetadata decode(std::string_view text);
        // What storage finalisation and recovery accept: version 1, not provisional, finite seconds,
        // and a size and rate of at least 1.
        bool isUsableFinal() const;
        bool operator==(const SyncMetadata&) const = default;
    };

    enum class State { idle, writing, finishing, finished, cancelled, failed };

    // A failure of the writer itself, carried inside RecordingError.
    class WriterError : public Error {
    public:
        WriterError(int code, const std::string& description) : Error(description), code_(code) {}
        static constexpr std::string_view domain = "CameraSidecarWriter";
        int code() const { return code_; }

    private:
        int code_;
    };

    struct Diagnostics {
        int64_t appended = 0;
        int64_t droppedNotReady = 0;
        int64_t droppedNonMonotonic = 0;
        int64_t droppedPaused = 0;
        bool isWriting = false;
    };

    struct Environment {
        // Runs `work` after `delay` (the finish time-out). Empty: the writer's own queue. Tests fire it
        // at once to decide the race deterministically.
        std::function<void(std::chrono::nanoseconds delay, std::function<void()> work)> scheduleAfter;
        // Offline use (re-encoding, tests): wait for the input instead of dropping a frame it cannot
        // take yet. Live recording never waits.
        bool waitsForInputReadiness = false;
    };

    static constexpr std::string_view queueLabel = "com.doziv.camera-sidecar-writer";
    static constexpr std::string_view leaseOperation = "Camera recording";

    static std::shared_ptr<CameraSidecarWriter> make(
        Path outputURL, int width, int height, int frameRate,
        std::shared_ptr<TimestampSynchronizer> synchronizer,
        std::optional<RecordingProjectStorage::Reference> expectedProject = std::nullopt);
    static std::shared_ptr<CameraSidecarWriter> make(
        Path outputURL, int width, int height, int frameRate,
        std::shared_ptr<TimestampSynchronizer> synchronizer,
        std::optional<RecordingProjectStorage::Reference> expectedProject, Environment environment);
    ~CameraSidecarWriter();
    CameraSidecarWriter(const CameraSidecarWriter&) = delete;
    CameraSidecarWriter& operator=(const CameraSidecarWriter&) = delete;

    // Called on the writer's queue when the sidecar fails after it started. Set before start().
    std::function<void()> onFailure;

    // Throws StorageError, a lease error, or RecordingError (writerSetupFailed / writerStartFailed).
    void start();
    // On the thread delivering camera frames: the frame is stamped with the recording clock now.
    void append(const std::shared_ptr<const VideoFrame>& frame);
    void updateMasterSessionStart(MediaTime masterSessionStart);
    // True when the sidecar was finalised. The future is fulfilled on the writer's queue.
    std::future<bool> finish(std::optional<MediaTime> masterSessionStart, double timeoutSeconds);
    void cancel();
    // Returns when everything queued before the call has run. Never from the writer's queue.
    void waitForQueuedWork();
    Diagnostics diagnostics();

    const Path& outputURL() const { return outputURL_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int frameRate() const { return frameRate_; }
    State state();

    static Path sidecarURL(const Path& masterURL);
    static Path syncMetadataURL(const Path& masterURL);
    // The master a camera file belongs to: its path without extension, less a trailing "-camera", + ".mp4".
    static Path masterURLGuess(const Path& outputURL);
    // Average bit rate of the sidecar at a width.
    static int64_t bitrate(int width) { return width < 1920 ? 5'000'000 : 8'000'000; }

    // Switches, read from the standard user defaults at every access.
    static constexpr const char* featureFlagKey = "enableCameraSidecarRecording";
    static constexpr const char* bubbleExclusionFlagKey = "enableCameraBubbleCaptureExclusion";
    static constexpr const char* windowModeCompositeFlagKey = "enableWindowModeCameraComposite";
    static constexpr const char* windowCameraFollowsBubbleFlagKey = "windowCameraCompositeFollowsBubble";
    static constexpr const char* fragmentedMP4Key = "enableFragmentedMP4";
    static bool isEnabled();
    static bool isBubbleExclusionEnabled();
    static bool isWindowModeCompositeEnabled();
    static bool isWindowCameraFollowingBubble();

private:
    struct FrameFitter;
    CameraSidecarWriter(Path outputURL, int width, int height, int frameRate,
                        std::shared_ptr<TimestampSynchronizer> synchronizer,
                        std::optional<RecordingProjectStorage::Reference> expectedProject,
                        Environment environment);

    Path syncURL() const { return syncMetadataURL(masterURLGuess(outputURL_)); }
    bool isAccepting();
    void setAccepting(bool value);

    // On the queue.
    void startOnQueue();
    void writeFrame(const std::shared_ptr<const VideoFrame>& frame, MediaTime time);
    void persistSyncMetadata(std::optional<MediaTime> masterSessionStart, bool provisional);
    void validateStorageOwnership();
    void validateProjectRules(const Path& file);
    void removeOwnedPartialFiles();
    void markFailed(const std::string& reason);
    bool finishStepOne();
    bool finishStepThree(bool result, std::optional<MediaTime> masterSessionStart);
    void cancelOnQueue();
    void dropWriter();
    void callOnFailure();

    // Set at construction, read anywhere.
    std::shared_ptr<TimestampSynchronizer> synchronizer_;
    Path outputURL_;
    int width_, height_, frameRate_;
    std::optional<RecordingProjectStorage::Reference> expectedProject_;
    Environment environment_;

    // Queue-owned.
    std::optional<RecordingProjectStorage::LocationIdentity> outputParentIdentity_;
    RecordingProjectOperations::LeaseHandle storageLease_;
    State state_ = State::idle;
    std::shared_ptr<AssetWriter> writer_;
    std::shared_ptr<AssetWriterInput> input_;
    MediaTime lastAppendedPTS_ = MediaTime::invalid();
    int64_t appendedFrameCount_ = 0;
    int64_t droppedNotReadyCount_ = 0;
    int64_t droppedMonotonicityCount_ = 0;
    int64_t droppedPausedCount_ = 0;
    std::unique_ptr<FrameFitter> fitter_;

    std::mutex acceptLock_;
    bool isAccepting_ = false;

    // Last: destroyed first, so queued work still sees the fields above.
    std::unique_ptr<SerialQueue> queue_;
};

std::string_view rawValue(CameraSidecarWriter::State state);

}  // namespace doziv
