#pragma once
#include "Input/InputEventSource.h"
#include "Interaction/AutoPathIntentWindow.h"
#include "Interaction/CursorShapeClassifier.h"
#include "Interaction/RecordingCoordinateSpace.h"
#include "Interaction/ZoomTimelineRuvozodu.h"
#include "Video/TimestampSynchronizer.h"
#include "Video/ZoomMotionStyle.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace doziv {

// The interaction side of one studio-mode recording, owned by the recording coordinator: it feeds the
// recorder from the desktop's global input (clicks, drags, keys, scrolls, pointer images, the active
// window and the focused element), runs the cursor trace and the automatic path sampler, writes the
// crash-safety sidecar every few seconds and the authoritative one at the end.
class InteractionSession {
public:
    using Path = std::filesystem::path;

    struct Options {
        bool cursorTrace = true;
        bool overlayChannels = true;
        bool cursorShapes = true;
        bool periodicFlush = true;
        std::chrono::milliseconds flushInterval{5000};
        // The motion style of the zooms generated at the end of the take.
        ZoomMotionStyle zoomMotionStyle = ZoomMotionStyle::soft;
    };

    // Nothing unless the configuration is a studio-mode recording. `displayBounds`: the captured display
    // in root coordinates. `source` may be null (no desktop input): the recorder then only keeps what the
    // coordinator itself reports (pauses).
    static std::unique_ptr<InteractionSession> make(const RecordingConfiguration& configuration,
                                                    Rect displayBounds, uint32_t mainDisplayID,
                                                    ZoomTimelineRuvozodu::TimeSource timeSource,
                                                    std::unique_ptr<InputEventSource> source,
                                                    Options options);
    // The session of a recording that has just started, reading the time from the recording's clock (held
    // weakly: once the clock is gone, events are dropped); nothing for a recording that is not studio
    // mode. The desktop's input source is made here.
    static std::shared_ptr<InteractionSession> startForRecording(
        const RecordingConfiguration& configuration, const Path& videoURL,
        const std::optional<RecordingProjectStorage::Reference>& project,
        const std::shared_ptr<TimestampSynchronizer>& clock, bool periodicFlush = true);
    InteractionSession(ZoomCaptureInfo capture, RecordingCoordinateSpace space,
                       ZoomTimelineRuvozodu::TimeSource timeSource, std::unique_ptr<InputEventSource> source,
                       Options options);
    ~InteractionSession();
    InteractionSession(const InteractionSession&) = delete;
    InteractionSession& operator=(const InteractionSession&) = delete;

    // Starts the feeds and the periodic flush beside `videoURL`.
    void start(const Path& videoURL, std::optional<RecordingProjectStorage::Reference> project);
    void pause();
    void resume();
    // The authoritative write: stops every feed and the periodic flush (waiting for one that is writing),
    // finalises the document (storage origin, clock rebase by a start offset in (0, 86400] s, rewind cuts
    // and step marks, automatic zooms when it has none yet), hands it back to the recorder and writes the
    // sidecar. Throws the write's errors.
    Path finish(double sessionStartSeconds, std::optional<double> durationHint,
                bool clockRebaseEnabled = true);
    // Stops the feeds without writing anything more.
    void cancel();

    ZoomTimelineRuvozodu& recorder() { return *recorder_; }
    const RecordingCoordinateSpace& space() const { return space_; }
    AutoPathIntentWindow& autoPathWindow() { return window_; }
    // Called after each recorded click, right click, drag end and keystroke.
    void noteAutoPathInteraction();

private:
    void handleInput(const InputEvent& event);
    void handleActiveWindow(const ActiveWindowInfo& info);
    void handleFocus(const FocusedElementInfo& info);
    void tickLoop();
    void flushLoop();
    void cursorTraceTick();
    void autoPathTick();
    void stopFeeds();
    bool keystrokeIsSecure();
    double uptime() const;

    Options options_;
    RecordingCoordinateSpace space_;
    std::unique_ptr<ZoomTimelineRuvozodu> recorder_;
    std::unique_ptr<InputEventSource> source_;
    AutoPathIntentWindow window_;
    CursorShapeClassifier classifier_;
    Path videoURL_;
    std::optional<RecordingProjectStorage::Reference> project_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();

    // Input state, touched only on the source's thread.
    struct Press {
        Point root;
        double uptime = 0;
    };
    std::optional<Press> leftPress_;
    std::optional<ActiveWindowInfo> activeWindow_;
    bool sawFirstWindow_ = false;

    std::mutex stateMutex_;
    std::optional<CursorImageDescription> cursor_;
    bool focusSecure_ = false;
    std::optional<double> lastGrabProbe_;
    bool lastGrabProbeSecure_ = false;

    std::mutex loopMutex_;
    std::condition_variable loopWake_;
    bool stopping_ = false;
    bool flushStopping_ = false;
    bool started_feeds_ = false;
    std::thread tickThread_;
    std::thread flushThread_;
};

}  // namespace doziv
