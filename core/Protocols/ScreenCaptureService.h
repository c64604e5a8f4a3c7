#pragma once
// The screen source as the recording coordinator drives it: the stream configuration, the capture
// mode, the screen-source errors and the abstract service.
#include "Utilities/Error.h"
#include "Utilities/Geometry.h"
#include "Video/AudioBuffer.h"
#include "Video/VideoFrame.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// What a stream captures: one window, a rectangle of a display (points) or a whole display.
struct ScreenCaptureMode {
    enum class Kind { window, region, display };
    Kind kind = Kind::display;
    uint32_t windowId = 0;                        // window
    int64_t x = 0, y = 0, width = 0, height = 0;  // region

    static ScreenCaptureMode window(uint32_t windowId) { return {Kind::window, windowId, 0, 0, 0, 0}; }
    static ScreenCaptureMode region(int64_t x, int64_t y, int64_t width, int64_t height) {
        return {Kind::region, 0, x, y, width, height};
    }
    static ScreenCaptureMode display() { return {}; }
};

struct ScreenCaptureConfiguration {
    std::optional<uint32_t> displayID;  // none: the first display listed
    bool captureSystemAudio = false;
    bool excludeCurrentApp = true;
    int64_t frameRate = 30;
    int64_t width = 1920;
    int64_t height = 1080;
    bool showsCursor = true;
    ScreenCaptureMode mode;
    std::optional<uint32_t> windowId;
    std::optional<Rect> cropRect;
    std::optional<Rect> sourceRect;
    std::optional<std::vector<uint32_t>> excludedWindowIDs;
    int64_t audioSampleRate = 48000;
    int64_t audioChannels = 2;

    ScreenCaptureConfiguration() = default;
    ScreenCaptureConfiguration(std::optional<uint32_t> displayID, bool captureSystemAudio,
                               bool excludeCurrentApp, int64_t frameRate, int64_t width, int64_t height,
                               bool showsCursor, ScreenCaptureMode mode, std::optional<uint32_t> windowId,
                               std::optional<Rect> cropRect, std::optional<Rect> sourceRect,
                               std::optional<std::vector<uint32_t>> excludedWindowIDs,
                               int64_t audioSampleRate, int64_t audioChannels);

    static ScreenCaptureConfiguration forDisplay(std::optional<uint32_t> displayID,
                                                 std::optional<Rect> sourceRect, bool captureSystemAudio,
                                                 int64_t frameRate, int64_t width, int64_t height,
                                                 bool showsCursor,
                                                 std::optional<std::vector<uint32_t>> excludedWindowIDs);
    static ScreenCaptureConfiguration forWindow(uint32_t windowId, bool captureSystemAudio, int64_t frameRate,
                                                bool showsCursor);
    static ScreenCaptureConfiguration forRegion(std::optional<uint32_t> displayID, int64_t x, int64_t y,
                                                int64_t width, int64_t height, bool captureSystemAudio,
                                                int64_t frameRate, bool showsCursor);
};

enum class ScreenCaptureErrorCode {
    streamConfigurationFailed,
    streamStartFailed,
    windowNotFound,
    displayNotFound,
    alreadyCapturing,
    notCapturing,
    noDisplaysAvailable,
    permissionDenied,
    unsupportedPlatform,
    invalidRegion,
    streamNotStarted,
    presentationExclusionTargetsNotFound,
    displayUnavailable,  // no display server, or it refused the connection
};

class ScreenCaptureError : public TypedError<ScreenCaptureErrorCode> {
public:
    static ScreenCaptureError streamConfigurationFailed(const std::string& underlyingDescription);
    static ScreenCaptureError streamStartFailed(const std::string& underlyingDescription);
    static ScreenCaptureError windowNotFound(uint32_t windowId);
    static ScreenCaptureError displayNotFound(uint32_t displayId);
    static ScreenCaptureError alreadyCapturing();
    static ScreenCaptureError notCapturing();
    static ScreenCaptureError noDisplaysAvailable();
    static ScreenCaptureError permissionDenied();
    static ScreenCaptureError unsupportedPlatform();
    static ScreenCaptureError invalidRegion();
    static ScreenCaptureError streamNotStarted();
    static ScreenCaptureError presentationExclusionTargetsNotFound();
    // `reason` says what is missing, e.g. "No X display: DISPLAY is not set".
    static ScreenCaptureError displayUnavailable(const std::string& reason);

    // The window or display number of windowNotFound / displayNotFound.
    uint32_t number() const { return number_; }
    // The wrapped error's description for the two wrapping cases, the reason for displayUnavailable.
    const std::string& underlyingDescription() const { return underlying_; }

private:
    ScreenCaptureError(ScreenCaptureErrorCode code, const std::string& description, uint32_t number = 0,
                       std::string underlying = {});
    uint32_t number_ = 0;
    std::string underlying_;
};

// The description of any error the screen source passes on.
std::string describeError(const std::exception_ptr& error);

// One screen source. Callbacks are installed before the first start; they are called on the source's
// own capture queue.
class ScreenCaptureService {
public:
    using ErrorHandler = std::function<void(std::exception_ptr)>;
    using VideoFrameHandler = std::function<void(std::shared_ptr<VideoFrame>)>;
    using AudioHandler = std::function<void(const AudioBuffer&)>;

    virtual ~ScreenCaptureService() = default;
    virtual bool isCapturing() const = 0;
    ErrorHandler onError;
    VideoFrameHandler onVideoFrame;  // every complete screen frame
    AudioHandler onSystemAudio;      // every system-audio buffer

    // Blocks until the stream runs; throws ScreenCaptureError or the back end's error.
    virtual void start(const ScreenCaptureConfiguration& configuration) = 0;
    // Returns at once; never fails.
    virtual void stop() = 0;
    // Whether screen content can be captured; false rather than a failure (no display server, or it
    // refused us). start() says which.
    virtual bool requestPermission() = 0;
    struct AvailableDisplay {
        uint32_t id = 0;
        std::string name;
    };
    virtual std::vector<AvailableDisplay> getAvailableDisplays() = 0;
};

}  // namespace doziv
