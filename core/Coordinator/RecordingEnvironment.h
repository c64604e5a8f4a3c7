#pragma once
// What the recording coordinator takes from its platform: the master writer, the system-audio and
// camera-sidecar sources, the free-space watch, the clock and timers. Production fills in the Linux
// implementations; tests pass fakes.
#include "Models/RecordingError.h"
#include "Protocols/AudioCaptureService.h"
#include "Protocols/CameraCaptureService.h"
#include "Protocols/ScreenCaptureService.h"
#include "Utilities/Clock.h"
#include "Utilities/Geometry.h"
#include "Utilities/MediaTime.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "Video/AssetWriter.h"
#include "Video/AudioBuffer.h"
#include "Video/TimestampSynchronizer.h"
#include "Video/VideoEncoderSettings.h"
#include "Video/VideoFrame.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace doziv {

class MemoryPressureMonitor;
class PowerState;
class UserDefaults;

// One track of the master writer (AssetWriterInput in production, a fake in tests).
class MasterWriterInput {
public:
    virtual ~MasterWriterInput() = default;
    virtual AssetWriterInput::MediaType mediaType() const = 0;
    virtual bool isReadyForMoreMediaData() const = 0;
    virtual bool append(std::shared_ptr<const VideoFrame> frame) = 0;
    virtual bool append(const AudioBuffer& buffer) = 0;
    virtual void markAsFinished() = 0;
};

// The master writer (AssetWriter in production). finishWriting's completion may run on any thread.
class MasterWriter {
public:
    virtual ~MasterWriter() = default;
    virtual std::filesystem::path outputURL() const = 0;
    virtual std::shared_ptr<MasterWriterInput> makeVideoInput(const VideoOutputSettings& settings) = 0;
    virtual std::shared_ptr<MasterWriterInput> makeAudioInput(const AudioOutputSettings& settings) = 0;
    virtual bool canAdd(const std::shared_ptr<MasterWriterInput>& input) const = 0;
    virtual void add(const std::shared_ptr<MasterWriterInput>& input) = 0;
    virtual void setMovieFragmentInterval(MediaTime interval) = 0;
    virtual MediaTime movieFragmentInterval() const = 0;
    virtual bool startWriting() = 0;
    virtual void startSession(MediaTime sourceTime) = 0;
    virtual void endSession(MediaTime sourceTime) = 0;
    virtual void finishWriting(std::function<void()> completion) = 0;
    virtual void cancelWriting() = 0;
    virtual AssetWriterStatus status() const = 0;
    virtual std::optional<std::string> errorDescription() const = 0;
};

// The camera's own file beside the master.
class CameraSidecar {
public:
    virtual ~CameraSidecar() = default;
    virtual void start() = 0;  // throws
    virtual void append(const std::shared_ptr<VideoFrame>& frame) = 0;
    virtual bool finish(std::optional<MediaTime> masterSessionStart, std::chrono::seconds timeout) = 0;
    virtual void cancel() = 0;
    virtual void waitForQueuedWork() = 0;
    std::function<void()> onFailure;
};

// The computer's sound output (on Linux the monitor of the default sink).
class SystemAudioSource {
public:
    using BufferHandler = std::function<void(const AudioBuffer&)>;
    using StopHandler = std::function<void(const Error&)>;
    virtual ~SystemAudioSource() = default;
    // Buffers carry host-clock capture times and arrive on the source's own thread; `onStop`
    // hears a stream that ended on its own. Throws when the capture cannot start.
    virtual void start(int sampleRate, int channelCount, BufferHandler onBuffer, StopHandler onStop) = 0;
    // Idempotent; no buffer arrives after it returns.
    virtual void stop() = 0;
};

// Free space of the output's volume, with the thresholds the start and the monitor use.
class DiskSpace {
public:
    enum class Level { ok, warning, critical, insufficient };
    struct Check {
        bool canStart = false;
        Level level = Level::insufficient;
        std::string message;
    };
    virtual ~DiskSpace() = default;
    virtual Check canStartRecording(const std::optional<std::filesystem::path>& folder) = 0;
    virtual void startMonitoring(std::chrono::seconds interval,
                                 const std::optional<std::filesystem::path>& folder) = 0;
    virtual void stopMonitoring() = 0;
    // With 5, 2 and 1 GB (units of 2^30 bytes) and `available` bytes; nullopt is "unknown".
    static Check evaluate(std::optional<uint64_t> availableBytes, double warningGB = 5, double criticalGB = 2,
                          double minimumGB = 1);
};

// Everything the coordinator takes from its platform. Empty members get the Linux defaults.
struct RecordingEnvironment {
    std::shared_ptr<Clock> clock;  // lifecycle ages and the finish time-out's elapsed time
    // Runs `work` after `delay` (time-outs, the microphone watchdog). Tests fire it by hand.
    std::function<void(std::chrono::nanoseconds delay, std::function<void()> work)> scheduleAfter;
    // The fixed pauses of the stop (drain 0.5 s, input polls 50 ms, settle 0.3 s).
    std::function<void(std::chrono::nanoseconds)> sleep;
    std::function<std::shared_ptr<MasterWriter>(const std::filesystem::path& outputURL,
                                                const std::string& fileType)>
        makeWriter;
    std::function<std::shared_ptr<AudioCaptureService>(double sampleRate, uint32_t channels,
                                                       std::optional<std::string> deviceId)>
        makeAudioCaptureManager;
    std::shared_ptr<ScreenCaptureService> screenCaptureManager;
    // Made at each start that records system audio; a null result records none.
    std::function<std::shared_ptr<SystemAudioSource>()> makeSystemAudioSource;
    std::shared_ptr<CameraCaptureService> cameraCaptureManager;
    // Null result: no sidecar recording on this system.
    std::function<std::shared_ptr<CameraSidecar>(const std::filesystem::path& url, int width, int height,
                                                 int frameRate,
                                                 std::shared_ptr<TimestampSynchronizer> synchronizer,
                                                 std::optional<RecordingProjectStorage::Reference> expected)>
        makeCameraSidecar;
    std::shared_ptr<DiskSpace> diskSpace;
    // Whether the screen can be captured (the start's permission check).
    std::function<bool()> screenCapturePermission;
    std::shared_ptr<UserDefaults> defaults;  // null: the standard defaults
    // Moves a running screen stream's captured rectangle (when the stream is not the X11 manager).
    std::function<void(const Rect&)> updateSourceRect;
    // Makes the screen pacing timer: a repeating timer on the writer queue by default. Tests capture
    // the tick.
    std::function<std::shared_ptr<void>(std::chrono::nanoseconds interval, std::function<void()> tick)>
        makeFramePacingTimer;
    // Stamps a watermark into a copy of a frame; empty means no watermark. A null result is a failed
    // stamp (the frame is dropped and counted).
    std::function<std::shared_ptr<VideoFrame>(const std::shared_ptr<VideoFrame>&)> watermarkCompositor;
    // The memory sampler and power state of the resilience checks; null: the system's, made at the
    // first session.
    std::shared_ptr<MemoryPressureMonitor> memoryPressureMonitor;
    std::shared_ptr<PowerState> powerState;
};

}  // namespace doziv
