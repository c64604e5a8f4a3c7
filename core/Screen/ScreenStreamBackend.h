#pragma once
// The platform side of the screen source: shareable content, content filters, stream configurations,
// running streams and display reconfiguration reports. The X11 back end implements it today; a
// PipeWire portal back end can be added beside it.
#include "Device/DevicePlatform.h"
#include "Device/DisplayReconfiguration.h"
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

class SerialQueue;

// A failure of the platform stream: a domain and a code, like the platform errors the manager reasons
// about. Codes -3801…-3803 of kDomain are the recoverable ones.
class ScreenStreamBackendError : public Error {
public:
    static constexpr const char* kDomain = "com.doziv.screenstream";
    static constexpr int kUserDeclined = -3801;
    static constexpr int kFailedToStart = -3802;
    static constexpr int kMissingEntitlements = -3803;
    static constexpr int kUnsupported = -3810;         // a request the back end cannot honour
    static constexpr int kDisplayUnavailable = -3811;  // no display server, or it refused us
    static constexpr int kSystemStoppedStream = -3821;
    ScreenStreamBackendError(std::string domain, int code, const std::string& description)
        : Error(description), domain_(std::move(domain)), code_(code) {}
    const std::string& domain() const { return domain_; }
    int code() const { return code_; }

private:
    std::string domain_;
    int code_;
};

struct ShareableDisplay {
    uint32_t displayID = 0;
    int64_t width = 0, height = 0;  // points
    Rect frame;                     // global points
};
struct ShareableApplication {
    std::string bundleIdentifier;  // WM_CLASS class on X11
    std::string applicationName;
    uint32_t processID = 0;
};
struct ShareableWindow {
    uint32_t windowID = 0;
    std::optional<ShareableApplication> owningApplication;
    int64_t windowLayer = 0;
    Rect frame;
    std::string title;
    bool isOnScreen = false;
    WindowRole role = WindowRole::normal;
};
struct ShareableContent {
    std::vector<ShareableDisplay> displays;
    std::vector<ShareableWindow> windows;
    std::vector<ShareableApplication> applications;
};

struct ContentFilter {
    enum class Kind { display, desktopIndependentWindow };
    Kind kind = Kind::display;
    uint32_t displayID = 0;
    uint32_t windowID = 0;
    std::vector<ShareableApplication> excludedApplications;
    std::vector<uint32_t> excludedWindows;  // kept out of the captured frames
    Rect contentRect;                       // window filters: the window's size in points
    double pointPixelScale = 1;
};

struct StreamConfiguration {
    int64_t width = 0, height = 0;
    int32_t frameRate = 30;  // minimum frame interval 1/frameRate
    bool showsCursor = true;
    uint32_t pixelFormat = 0x42475241;  // 'BGRA'
    int queueDepth = 3;
    std::optional<Rect> sourceRect;  // points, relative to the display
    bool ignoreShadowsSingleWindow = false;
    bool capturesAudio = false;
    int64_t sampleRate = 48000, channelCount = 2;
};

enum class ScreenStreamOutputType { screen = 0, audio = 1 };
// The frame status of a screen sample: complete frames carry new content.
enum class ScreenFrameStatus { complete = 0, idle = 1, blank = 2, suspended = 3, started = 4, stopped = 5 };

struct ScreenSample {
    bool isValid = true;
    std::shared_ptr<VideoFrame> frame;        // screen samples
    std::optional<ScreenFrameStatus> status;  // none: no status attachment
    std::optional<AudioBuffer> audio;         // audio samples
};

class ScreenStream {
public:
    using SampleHandler = std::function<void(const ScreenSample&, ScreenStreamOutputType)>;
    virtual ~ScreenStream() = default;
    // Samples of `type` are delivered on `queue`. Throws ScreenStreamBackendError when refused.
    virtual void addStreamOutput(ScreenStreamOutputType type, SampleHandler handler, SerialQueue& queue) = 0;
    virtual void startCapture() = 0;
    virtual void stopCapture() = 0;
    virtual void updateConfiguration(const StreamConfiguration& configuration) = 0;
    virtual void updateContentFilter(const ContentFilter& filter) = 0;
};

class ScreenStreamBackend {
public:
    using StopHandler = std::function<void(std::exception_ptr error)>;
    using DisplayReconfigurationHandler = std::function<void(uint32_t displayID, uint32_t flags)>;
    virtual ~ScreenStreamBackend() = default;
    // Throws when the content is not available: kDisplayUnavailable when there is no display server to
    // talk to, kUserDeclined when the user refused.
    virtual ShareableContent shareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly) = 0;
    // `onStop` is the stream delegate's stop report; it may run on any thread.
    virtual std::shared_ptr<ScreenStream> makeStream(const ContentFilter& filter,
                                                     const StreamConfiguration& configuration,
                                                     StopHandler onStop) = 0;
    // Reports display changes until the returned token is released.
    virtual std::shared_ptr<void> registerDisplayReconfiguration(DisplayReconfigurationHandler handler) = 0;
};

}  // namespace doziv
