#pragma once
// Several displays captured at once, one stream per display, every frame handed on tagged with the id
// of the display it came from. The first display's stream may also carry system audio where the back
// end delivers it. Health is kept per display from the display change reports; the manager stops or
// restarts nothing on its own.
#include "Screen/DisplayCaptureContext.h"
#include "Screen/DisplayStreamHandle.h"
#include "Screen/ScreenStreamBackend.h"
#include "Utilities/SerialQueue.h"
#include "Video/TimestampSynchronizer.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace doziv {

class MultiDisplayCaptureManager : public std::enable_shared_from_this<MultiDisplayCaptureManager> {
public:
    // Over the screen back end the session offers (ScreenBackendRegistry), or the one given.
    static std::shared_ptr<MultiDisplayCaptureManager> make();
    static std::shared_ptr<MultiDisplayCaptureManager> make(std::shared_ptr<ScreenStreamBackend> backend);
    ~MultiDisplayCaptureManager();

    // Frames and audio of every display arrive one at a time on the manager's capture queue.
    std::function<void(std::shared_ptr<VideoFrame>, uint32_t displayId)> onVideoFrame;
    std::function<void(const AudioBuffer&, uint32_t displayId)> onSystemAudio;
    std::function<void(uint32_t displayId)> onDisplayDisconnected;
    std::function<void(uint32_t displayId)> onDisplayReconfigured;
    std::function<void(std::exception_ptr, std::optional<uint32_t> displayId)> onError;

    // One new context per display the back end offers; nothing is kept. Throws the back end's error.
    std::vector<std::shared_ptr<DisplayCaptureContext>> getAvailableDisplays();
    // Starts one stream per id, in order; a handle per id. An unknown id throws displayNotFound; the
    // displays started before it keep running (stopCapture() stops them). A frame rate below 1 is
    // refused as an invalid configuration.
    std::vector<DisplayStreamHandle> startCapture(const std::vector<uint32_t>& displays,
                                                  bool captureSystemAudio, int frameRate, bool showsCursor,
                                                  int64_t audioSampleRate, int64_t audioChannels);
    // Stop failures go to onError with the display's id; stopping goes on.
    void stopCapture();
    void stopCapture(uint32_t displayId);

    DeviceHealthState getDisplayHealth(uint32_t displayId) const;  // unknown when not captured
    void resetDisplayHealth(uint32_t displayId);
    void setTimestampSynchronizer(std::shared_ptr<TimestampSynchronizer> synchronizer);
    int activeDisplayCount() const;
    std::vector<DisplayStreamHandle> displayHandles() const;

    void handleDisplayReconfiguration(uint32_t displayId, uint32_t flags);

private:
    explicit MultiDisplayCaptureManager(std::shared_ptr<ScreenStreamBackend> backend);
    void deliver(const ScreenSample& sample, ScreenStreamOutputType type, uint32_t displayId,
                 const std::shared_ptr<TimestampSynchronizer>& synchronizer,
                 const std::weak_ptr<DisplayCaptureContext>& context);
    void stopStream(const std::shared_ptr<DisplayCaptureContext>& context);

    std::shared_ptr<ScreenStreamBackend> backend_;
    SerialQueue captureQueue_{"com.doziv.multidisplay"};
    mutable std::mutex contextLock_;
    std::map<uint32_t, std::shared_ptr<DisplayCaptureContext>> displayContexts_;
    std::shared_ptr<TimestampSynchronizer> timestampSynchronizer_;  // under contextLock_
    std::shared_ptr<void> displayCallbackToken_;
};

}  // namespace doziv
