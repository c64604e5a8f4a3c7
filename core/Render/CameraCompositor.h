#pragma once
#include "Models/PIPConfiguration.h"
#include "Raster/GaussianBlur.h"
#include "Utilities/NotificationCenter.h"
#include "Video/VideoFrame.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace doziv {

// Draws the camera bubble into a screen frame while recording: the screen fitted into the output
// canvas (bands around it cleared to black), the camera picture fitted into a rounded bubble with an
// optional shadow around it and a border. The bubble's configuration can be replaced, supplied live by
// a provider, and is frozen while the user drags the bubble.
class CameraCompositor {
public:
    using ConfigProvider = std::function<std::optional<PIPConfiguration>()>;
    static constexpr const char* dragNotificationName = "cameraBubbleDragStateChanged";

    explicit CameraCompositor(PIPConfiguration configuration);
    ~CameraCompositor();
    CameraCompositor(const CameraCompositor&) = delete;
    CameraCompositor& operator=(const CameraCompositor&) = delete;

    void configure(const PIPConfiguration& configuration);
    PIPConfiguration getConfiguration() const;
    void setLiveConfigProvider(ConfigProvider provider);
    void updateScreenSize(Size size);

    // The drag notification carries {"isDragging": bool}; anything else is ignored.
    void startObservingDragState(NotificationCenter& center = NotificationCenter::defaultCenter());
    void stopObservingDragState();

    // A canvas-sized BGRA frame, or null when an input is empty or not BGRA, or the canvas size is not
    // a positive whole size.
    std::shared_ptr<VideoFrame> composite(const VideoFrame& screen, const VideoFrame& camera,
                                          Size canvasSize);

    struct Performance {
        double average = 0, minimum = 0, maximum = 0;  // milliseconds
    };
    Performance measurePerformance(const VideoFrame& screen, const VideoFrame& camera, Size canvasSize,
                                   int iterations);

private:
    PIPConfiguration chooseConfiguration();
    std::shared_ptr<FramePool> ensurePixelBufferPool(int width, int height);
    void drawShadow(VideoFrame& output, const Rect& bubble, double radius,
                    const PIPConfiguration& configuration);

    mutable std::mutex configLock_;
    PIPConfiguration currentConfiguration_;
    ConfigProvider liveConfigProvider_;
    bool isDragging_ = false;
    std::optional<PIPConfiguration> cachedDragConfig_;

    std::mutex poolLock_;
    std::shared_ptr<FramePool> pixelBufferPool_;

    std::mutex screenSizeLock_;
    Size cachedScreenSize_;

    std::mutex shadowLock_;
    GaussianBlur shadowBlur_;

    std::optional<NotificationCenter::ObserverToken> dragObserver_;
};

}  // namespace doziv
