#include "Screen/ScreenCaptureManager.h"

#include "Screen/ScreenBackendRegistry.h"
#include "Utilities/Log.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>

namespace doziv {

namespace {

std::string boolText(bool value) {
    return value ? "true" : "false";
}

// Half of the value rounded (floor / ceil / nearest), then doubled.
double evenFloor(double v) {
    return std::floor(v / 2) * 2;
}
double evenCeil(double v) {
    return std::ceil(v / 2) * 2;
}
double evenNearest(double v) {
    return std::round(v / 2) * 2;
}

Rect evenSourceRect(const Rect& r) {
    return Rect(evenFloor(r.origin.x), evenFloor(r.origin.y), evenCeil(r.size.width),
                evenCeil(r.size.height));
}

// Runs `work` on `queue` and waits for it, passing its failure on.
void runAndWait(SerialQueue& queue, const std::function<void()>& work) {
    if (queue.isCurrent()) return work();
    std::promise<void> done;
    auto future = done.get_future();
    queue.async([&] {
        try {
            work();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    future.get();
}

}  // namespace

std::shared_ptr<ScreenCaptureManager> ScreenCaptureManager::make() {
    return make(ScreenBackendRegistry::make());
}

std::shared_ptr<ScreenCaptureManager> ScreenCaptureManager::make(
    std::shared_ptr<ScreenStreamBackend> backend) {
    std::shared_ptr<ScreenCaptureManager> manager(new ScreenCaptureManager(std::move(backend)));
    manager->registerDisplayCallback();
    return manager;
}

ScreenCaptureManager::ScreenCaptureManager(std::shared_ptr<ScreenStreamBackend> backend)
    : backend_(std::move(backend)) {}

ScreenCaptureManager::~ScreenCaptureManager() {
    if (displayCallbackRegistered_) {
        displayCallbackToken_.reset();
        displayCallbackRegistered_ = false;
    }
    std::shared_ptr<ScreenStream> stream;
    {
        std::lock_guard lock(stateMutex_);
        stream = std::move(stream_);
    }
    if (stream) {
        try {
            stream->stopCapture();
        } catch (...) {
        }
    }
}

void ScreenCaptureManager::registerDisplayCallback() {
    std::weak_ptr<ScreenCaptureManager> weak = weak_from_this();
    displayCallbackToken_ =
        backend_->registerDisplayReconfiguration([weak](uint32_t displayId, uint32_t flags) {
            if (auto self = weak.lock()) self->handleDisplayReconfiguration(displayId, flags);
        });
    displayCallbackRegistered_ = displayCallbackToken_ != nullptr;
}

bool ScreenCaptureManager::isCapturing() const {
    std::lock_guard lock(capturingLock_);
    return isCapturing_;
}

std::pair<int64_t, int64_t> ScreenCaptureManager::outputDimensions() const {
    std::lock_guard lock(stateMutex_);
    return {originalWidth_, originalHeight_};
}
DeviceHealthState ScreenCaptureManager::healthState() const {
    std::lock_guard lock(stateMutex_);
    return healthState_;
}
void ScreenCaptureManager::resetHealth() {
    std::lock_guard lock(stateMutex_);
    healthState_ = DeviceHealthState::healthy;
}
std::optional<ScreenCaptureConfiguration> ScreenCaptureManager::currentConfiguration() const {
    std::lock_guard lock(stateMutex_);
    return currentConfiguration_;
}
std::optional<uint32_t> ScreenCaptureManager::currentDisplayId() const {
    std::lock_guard lock(stateMutex_);
    return currentDisplayId_;
}
int ScreenCaptureManager::recoveryAttempts() const {
    std::lock_guard lock(stateMutex_);
    return recoveryAttempts_;
}
void ScreenCaptureManager::setTimestampSynchronizer(std::shared_ptr<TimestampSynchronizer> synchronizer) {
    std::lock_guard lock(stateMutex_);
    timestampSynchronizer_ = std::move(synchronizer);
}
bool ScreenCaptureManager::isCursorCaptureEnabled() const {
    std::lock_guard lock(stateMutex_);
    return currentConfiguration_ ? currentConfiguration_->showsCursor : true;
}
bool ScreenCaptureManager::isPresentationExclusionEnabled() const {
    std::lock_guard lock(stateMutex_);
    return presentationExclusionEnabled_;
}
std::set<uint32_t> ScreenCaptureManager::additionalExcludedWindowIDs() const {
    std::lock_guard lock(stateMutex_);
    return additionalExcludedWindowIDs_;
}
bool ScreenCaptureManager::overlayCompositionSessionActive() const {
    std::lock_guard lock(stateMutex_);
    return overlayCompositionSessionActive_;
}

// MARK: - Type-level rules

std::vector<ShareableApplication> ScreenCaptureManager::notificationCenterApps(
    const ShareableContent& content) {
    std::vector<ShareableApplication> apps;
    for (const auto& window : content.windows) {
        if (window.role != WindowRole::notification || !window.owningApplication) continue;
        const auto& app = *window.owningApplication;
        if (std::none_of(apps.begin(), apps.end(), [&](const ShareableApplication& a) {
                return a.bundleIdentifier == app.bundleIdentifier && a.processID == app.processID;
            }))
            apps.push_back(app);
    }
    return apps;
}

std::pair<int64_t, int64_t> ScreenCaptureManager::regionCaptureOutputSize(const Rect& rect,
                                                                          int64_t configuredWidth,
                                                                          int64_t configuredHeight) {
    const int64_t evenWidth = int64_t(evenCeil(rect.size.width));
    const int64_t evenHeight = int64_t(evenCeil(rect.size.height));
    if (evenWidth <= configuredWidth && evenHeight <= configuredHeight && rect.size.height > 0 &&
        configuredHeight >= 1) {
        const double rectRatio = rect.size.width / rect.size.height;
        const double canvasRatio = double(configuredWidth) / double(configuredHeight);
        if (std::fabs(rectRatio - canvasRatio) <= 0.05)
            return {configuredWidth + (configuredWidth % 2 != 0),
                    configuredHeight + (configuredHeight % 2 != 0)};
    }
    return {evenWidth, evenHeight};
}

bool ScreenCaptureManager::isPresentationExcludedWindow(WindowRole role, bool includePanels) {
    switch (role) {
        case WindowRole::desktop:
        case WindowRole::notification:
            return true;
        case WindowRole::dock:
            return includePanels;
        case WindowRole::normal:
        case WindowRole::other:
            return false;
    }
    return false;
}

std::vector<ShareableWindow> ScreenCaptureManager::presentationExcludedWindows(
    const ShareableContent& content, bool includePanels) {
    std::vector<ShareableWindow> windows;
    for (const auto& w : content.windows)
        if (isPresentationExcludedWindow(w.role, includePanels)) windows.push_back(w);
    return windows;
}

bool ScreenCaptureManager::isCompleteScreenFrame(const ScreenSample& sample) {
    return !sample.status || *sample.status == ScreenFrameStatus::complete;
}

bool ScreenCaptureManager::isRecoverableError(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const ScreenStreamBackendError& e) {
        return e.domain() == ScreenStreamBackendError::kDomain &&
               (e.code() == -3801 || e.code() == -3802 || e.code() == -3803);
    } catch (const ScreenCaptureError& e) {
        return e.code() == ScreenCaptureErrorCode::streamStartFailed ||
               e.code() == ScreenCaptureErrorCode::displayNotFound;
    } catch (...) {
        return false;
    }
}

// MARK: - Start

void ScreenCaptureManager::start(const ScreenCaptureConfiguration& configuration) {
    startStream(configuration, false);
}

StreamConfiguration ScreenCaptureManager::baseStreamConfiguration(int64_t width, int64_t height,
                                                                  int64_t frameRate, bool showsCursor) const {
    StreamConfiguration c;
    c.width = width;
    c.height = height;
    c.frameRate = int32_t(std::clamp<int64_t>(frameRate, 1, std::numeric_limits<int32_t>::max()));
    c.showsCursor = showsCursor;
    c.pixelFormat = 0x42475241;
    c.queueDepth = 3;
    return c;
}

void ScreenCaptureManager::startStream(const ScreenCaptureConfiguration& configuration,
                                       bool isRecoveryRestart) {
    {
        std::lock_guard lock(capturingLock_);
        if (isCapturing_) throw ScreenCaptureError::alreadyCapturing();
    }
    {
        std::lock_guard lock(stateMutex_);
        currentConfiguration_ = configuration;
        additionalExcludedWindowIDs_.clear();
        overlayCompositionSessionActive_ = false;
        presentationExclusionEnabled_ = false;
        if (!isRecoveryRestart) {
            recoveryAttempts_ = 0;
            isRecovering_ = false;
        }
    }
    const bool wantsAudio = configuration.captureSystemAudio;
    if (configuration.frameRate < 1 || configuration.frameRate > std::numeric_limits<int32_t>::max())
        throw ScreenCaptureError::streamConfigurationFailed("Invalid frame rate " +
                                                            std::to_string(configuration.frameRate));

    ShareableContent content;
    try {
        content = backend_->shareableContent(false, false);
    } catch (const ScreenStreamBackendError& error) {
        if (error.code() == ScreenStreamBackendError::kDisplayUnavailable)
            throw ScreenCaptureError::displayUnavailable(error.description());
        throw ScreenCaptureError::permissionDenied();
    } catch (...) {
        throw ScreenCaptureError::permissionDenied();
    }
    if (content.displays.empty()) throw ScreenCaptureError::noDisplaysAvailable();

    const pid_t ownPid = getpid();
    auto chooseDisplay = [&](const char* prefix) -> ShareableDisplay {
        if (!configuration.displayID) return content.displays.front();
        for (const auto& d : content.displays)
            if (d.displayID == *configuration.displayID) return d;
        std::string available;
        for (size_t i = 0; i < content.displays.size(); ++i)
            available += (i ? ", " : "") + std::to_string(content.displays[i].displayID);
        logError("ScreenCaptureManager", "❌ {}{} not found. Available: [{}]", prefix,
                 *configuration.displayID, available);
        throw ScreenCaptureError::displayNotFound(*configuration.displayID);
    };
    auto displayFilter = [&](const ShareableDisplay& display, bool printExclusions) {
        ContentFilter filter;
        filter.kind = ContentFilter::Kind::display;
        filter.displayID = display.displayID;
        filter.contentRect = Rect(0, 0, double(display.width), double(display.height));
        if (configuration.excludeCurrentApp)
            for (const auto& app : content.applications)
                if (app.processID == uint32_t(ownPid)) filter.excludedApplications.push_back(app);
        for (const auto& app : notificationCenterApps(content)) filter.excludedApplications.push_back(app);
        if (configuration.excludedWindowIDs && !configuration.excludedWindowIDs->empty()) {
            for (const auto& w : content.windows)
                if (std::find(configuration.excludedWindowIDs->begin(),
                              configuration.excludedWindowIDs->end(),
                              w.windowID) != configuration.excludedWindowIDs->end())
                    filter.excludedWindows.push_back(w.windowID);
            if (printExclusions && !filter.excludedWindows.empty())
                logInfo("ScreenCaptureManager", "🎬 Excluding {} window(s) from capture",
                        filter.excludedWindows.size());
        }
        return filter;
    };

    ContentFilter filter;
    int64_t outputWidth = 0, outputHeight = 0;
    std::optional<Rect> sourceRect;
    const auto& mode = configuration.mode;
    switch (mode.kind) {
        case ScreenCaptureMode::Kind::window: {
            auto it = std::find_if(content.windows.begin(), content.windows.end(),
                                   [&](auto& w) { return w.windowID == mode.windowId; });
            if (it == content.windows.end()) throw ScreenCaptureError::windowNotFound(mode.windowId);
            filter.kind = ContentFilter::Kind::desktopIndependentWindow;
            filter.windowID = mode.windowId;
            filter.contentRect = Rect(0, 0, it->frame.size.width, it->frame.size.height);
            outputWidth = std::max<int64_t>(2, configuration.width / 2 * 2);
            outputHeight = std::max<int64_t>(2, configuration.height / 2 * 2);
            break;
        }
        case ScreenCaptureMode::Kind::region: {
            if (mode.width < 1 || mode.height < 1) throw ScreenCaptureError::invalidRegion();
            ShareableDisplay display = chooseDisplay("Requested region display ");
            filter = displayFilter(display, false);
            outputWidth = mode.width + (mode.width % 2 != 0);
            outputHeight = mode.height + (mode.height % 2 != 0);
            std::lock_guard lock(stateMutex_);
            currentDisplayId_ = display.displayID;
            break;
        }
        case ScreenCaptureMode::Kind::display: {
            ShareableDisplay display = chooseDisplay("Requested display ");
            filter = displayFilter(display, true);
            if (configuration.sourceRect) {
                const Rect& r = *configuration.sourceRect;
                const bool finite = std::isfinite(r.origin.x) && std::isfinite(r.origin.y) &&
                                    std::isfinite(r.size.width) && std::isfinite(r.size.height);
                const bool inside = finite && r.origin.x >= 0 && r.origin.y >= 0 &&
                                    r.origin.x + r.size.width <= double(display.width) &&
                                    r.origin.y + r.size.height <= double(display.height);
                if (!inside || r.size.width < 50 || r.size.height < 50)
                    throw ScreenCaptureError::invalidRegion();
                std::tie(outputWidth, outputHeight) =
                    regionCaptureOutputSize(r, configuration.width, configuration.height);
            } else {
                outputWidth = configuration.width;
                outputHeight = configuration.height;
            }
            std::lock_guard lock(stateMutex_);
            currentDisplayId_ = display.displayID;
            break;
        }
    }

    StreamConfiguration streamConfiguration = baseStreamConfiguration(
        outputWidth, outputHeight, configuration.frameRate, configuration.showsCursor);
    if (mode.kind == ScreenCaptureMode::Kind::window) {
        logInfo("ScreenCaptureManager", "Window source: ({:.1f}, {:.1f}) points @ {:.1f}x; output {}x{}",
                filter.contentRect.size.width, filter.contentRect.size.height, filter.pointPixelScale,
                outputWidth, outputHeight);
        logInfo("ScreenCaptureManager",
                "✅ Window capture: {}x{} using desktopIndependentWindow (auto-follows)", outputWidth,
                outputHeight);
    }
    if (outputWidth == configuration.width && outputHeight == configuration.height) {
        logInfo("ScreenCaptureManager", "✅ Stream configured: {}x{} @ {}fps", outputWidth, outputHeight,
                configuration.frameRate);
        logInfo(
            "ScreenCaptureManager", "✅ Target display: {}",
            configuration.displayID ? std::to_string(*configuration.displayID) : std::string("default[0]"));
        logInfo("ScreenCaptureManager", "✅ Matches canvas size - ready for 1:1 pixel mapping");
        logInfo("ScreenCaptureManager", "✅ showsCursor: {}", boolText(configuration.showsCursor));
    } else {
        logWarning("ScreenCaptureManager", "❌ CONFIGURATION ERROR:");
        logWarning("ScreenCaptureManager", "❌   Requested: {}x{}", configuration.width, configuration.height);
        logWarning("ScreenCaptureManager", "❌   Actual: {}x{}", outputWidth, outputHeight);
        logWarning("ScreenCaptureManager", "❌   This will cause camera PIP positioning errors");
    }
    if (configuration.sourceRect)
        sourceRect = evenSourceRect(*configuration.sourceRect);
    else if (mode.kind == ScreenCaptureMode::Kind::region)
        sourceRect = Rect(double(mode.x), double(mode.y), double(outputWidth), double(outputHeight));
    streamConfiguration.sourceRect = sourceRect;
    if (mode.kind == ScreenCaptureMode::Kind::window) streamConfiguration.ignoreShadowsSingleWindow = true;
    if (wantsAudio) {
        streamConfiguration.capturesAudio = true;
        streamConfiguration.sampleRate = configuration.audioSampleRate;
        streamConfiguration.channelCount = configuration.audioChannels;
        logInfo("ScreenCaptureManager", "✅ System audio configured: {} Hz, {} channels",
                configuration.audioSampleRate, configuration.audioChannels);
    }

    std::shared_ptr<TimestampSynchronizer> synchronizer;
    {
        std::lock_guard lock(stateMutex_);
        originalWidth_ = streamConfiguration.width;
        originalHeight_ = streamConfiguration.height;
        originalFrameRate_ = configuration.frameRate;
        originalShowsCursor_ = configuration.showsCursor;
        originalPixelFormat_ = streamConfiguration.pixelFormat;
        synchronizer = timestampSynchronizer_;
    }

    std::weak_ptr<ScreenCaptureManager> weak = weak_from_this();
    std::shared_ptr<ScreenStream> stream;
    try {
        stream = backend_->makeStream(filter, streamConfiguration, [weak](std::exception_ptr error) {
            if (auto self = weak.lock()) self->streamDidStopWithError(error);
        });
    } catch (...) {
        throw ScreenCaptureError::streamConfigurationFailed(describeError(std::current_exception()));
    }
    framesDropped_ = 0;
    totalFrames_ = 0;
    auto handler = [weak, synchronizer](const ScreenSample& sample, ScreenStreamOutputType type) {
        if (auto self = weak.lock()) self->routeSample(sample, type, synchronizer);
    };
    try {
        stream->addStreamOutput(ScreenStreamOutputType::screen, handler, captureQueue_);
        if (wantsAudio) stream->addStreamOutput(ScreenStreamOutputType::audio, handler, captureQueue_);
    } catch (...) {
        throw ScreenCaptureError::streamConfigurationFailed(describeError(std::current_exception()));
    }
    try {
        stream->startCapture();
    } catch (...) {
        throw ScreenCaptureError::streamStartFailed(describeError(std::current_exception()));
    }
    {
        std::lock_guard lock(stateMutex_);
        stream_ = stream;
    }
    std::lock_guard lock(capturingLock_);
    isCapturing_ = true;
}

void ScreenCaptureManager::routeSample(const ScreenSample& sample, ScreenStreamOutputType type,
                                       const std::shared_ptr<TimestampSynchronizer>& synchronizer) {
    if (!sample.isValid) {
        if (type == ScreenStreamOutputType::screen) {
            ++framesDropped_;
            if (onFrameDropped) onFrameDropped();
        }
        return;
    }
    if (type == ScreenStreamOutputType::screen) {
        if (!isCompleteScreenFrame(sample) || !sample.frame) return;
        ++totalFrames_;
        if (onVideoFrame) onVideoFrame(sample.frame);
    } else if (type == ScreenStreamOutputType::audio && sample.audio) {
        if (!synchronizer) {
            if (onSystemAudio) onSystemAudio(*sample.audio);
            return;
        }
        auto aligned = synchronizer->captureAlignedAudioTime(*sample.audio, "system");
        if (!aligned) return;
        AudioBuffer moved = *sample.audio;
        moved.pts = *aligned;
        if (onSystemAudio) onSystemAudio(moved);
    }
}

// MARK: - Stop

void ScreenCaptureManager::stop() {
    {
        std::lock_guard lock(capturingLock_);
        if (!isCapturing_) return;
        isCapturing_ = false;
    }
    auto self = shared_from_this();
    taskQueue_.async([self] {
        std::shared_ptr<ScreenStream> stopped;
        {
            std::lock_guard lock(self->stateMutex_);
            stopped = self->stream_;
        }
        if (stopped) {
            try {
                stopped->stopCapture();
            } catch (...) {
                if (self->onError) self->onError(std::current_exception());
            }
        }
        std::lock_guard lock(self->stateMutex_);
        if (self->stream_ == stopped) self->stream_.reset();
    });
}

// MARK: - Mid-stream changes

void ScreenCaptureManager::updateSourceRect(const Rect& rect) {
    std::shared_ptr<ScreenStream> stream;
    StreamConfiguration c;
    {
        std::lock_guard lock(stateMutex_);
        stream = stream_;
        c = baseStreamConfiguration(originalWidth_, originalHeight_, originalFrameRate_,
                                    originalShowsCursor_);
        c.pixelFormat = originalPixelFormat_;
    }
    if (!stream) {
        logWarning("ScreenCapture", "updateSourceRect failed: stream not started");
        throw ScreenCaptureError::streamNotStarted();
    }
    if (!isCapturing()) {
        logWarning("ScreenCapture", "updateSourceRect failed: not capturing");
        throw ScreenCaptureError::notCapturing();
    }
    if (rect.size.width <= 0 || rect.size.height <= 0) {
        logWarning("ScreenCapture", "updateSourceRect failed: invalid rect ({:.1f}, {:.1f}, {:.1f}, {:.1f})",
                   rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        return;
    }
    c.sourceRect =
        Rect(evenNearest(rect.origin.x), evenNearest(rect.origin.y),
             std::max(100.0, evenNearest(rect.size.width)), std::max(100.0, evenNearest(rect.size.height)));
    stream->updateConfiguration(c);
}

void ScreenCaptureManager::setCursorCaptureEnabled(bool enabled) {
    std::shared_ptr<ScreenStream> stream;
    std::optional<ScreenCaptureConfiguration> configuration;
    StreamConfiguration c;
    {
        std::lock_guard lock(stateMutex_);
        stream = stream_;
        configuration = currentConfiguration_;
        c = baseStreamConfiguration(originalWidth_, originalHeight_, originalFrameRate_, enabled);
        c.pixelFormat = originalPixelFormat_;
    }
    if (!stream) throw ScreenCaptureError::streamNotStarted();
    if (!isCapturing()) throw ScreenCaptureError::notCapturing();
    if (!configuration) throw ScreenCaptureError::streamNotStarted();
    if (configuration->sourceRect)
        c.sourceRect = evenSourceRect(*configuration->sourceRect);
    else if (configuration->mode.kind == ScreenCaptureMode::Kind::region)
        c.sourceRect = Rect(double(configuration->mode.x), double(configuration->mode.y), double(c.width),
                            double(c.height));
    stream->updateConfiguration(c);
    {
        std::lock_guard lock(stateMutex_);
        originalShowsCursor_ = enabled;
        if (currentConfiguration_) currentConfiguration_->showsCursor = enabled;
    }
    logInfo("ScreenCapture", "Cursor capture {} mid-stream", enabled ? "enabled" : "disabled");
}

// MARK: - Permission and displays

bool ScreenCaptureManager::requestPermission() {
    try {
        return !backend_->shareableContent(false, true).displays.empty();
    } catch (...) {
        return false;
    }
}

std::vector<ScreenCaptureService::AvailableDisplay> ScreenCaptureManager::getAvailableDisplays() {
    auto content = backend_->shareableContent(false, true);
    std::vector<AvailableDisplay> displays;
    for (size_t i = 0; i < content.displays.size(); ++i) {
        const auto& d = content.displays[i];
        displays.push_back({d.displayID, "Display " + std::to_string(i + 1) + " (" + std::to_string(d.width) +
                                             "x" + std::to_string(d.height) + ")"});
    }
    return displays;
}

// MARK: - Live content filter

void ScreenCaptureManager::enqueueFilterMutation(std::function<void()> operation) {
    // One serial queue is the chain: each change starts after the previous one ended, failed or not.
    runAndWait(filterQueue_, operation);
}

ContentFilter ScreenCaptureManager::buildLiveContentFilter(const ShareableContent& content,
                                                           const std::set<uint32_t>& extraWindowIDs) {
    std::optional<ScreenCaptureConfiguration> configuration;
    std::optional<uint32_t> displayId;
    std::set<uint32_t> ids;
    bool presentation, includePanels;
    {
        std::lock_guard lock(stateMutex_);
        configuration = currentConfiguration_;
        displayId = currentDisplayId_;
        ids = additionalExcludedWindowIDs_;
        presentation = presentationExclusionEnabled_;
        includePanels = presentationExclusionIncludesPanels_;
    }
    if (!configuration) throw ScreenCaptureError::streamNotStarted();
    if (!displayId) throw ScreenCaptureError::displayNotFound(0);
    auto display = std::find_if(content.displays.begin(), content.displays.end(),
                                [&](auto& d) { return d.displayID == *displayId; });
    if (display == content.displays.end()) throw ScreenCaptureError::displayNotFound(*displayId);
    ContentFilter filter;
    filter.kind = ContentFilter::Kind::display;
    filter.displayID = *displayId;
    filter.contentRect = Rect(0, 0, double(display->width), double(display->height));
    if (configuration->excludeCurrentApp)
        for (const auto& app : content.applications)
            if (app.processID == uint32_t(getpid())) filter.excludedApplications.push_back(app);
    if (configuration->excludedWindowIDs)
        ids.insert(configuration->excludedWindowIDs->begin(), configuration->excludedWindowIDs->end());
    ids.insert(extraWindowIDs.begin(), extraWindowIDs.end());
    for (const auto& w : content.windows)
        if (ids.count(w.windowID)) filter.excludedWindows.push_back(w.windowID);
    if (presentation)
        for (const auto& w : presentationExcludedWindows(content, includePanels))
            if (std::find(filter.excludedWindows.begin(), filter.excludedWindows.end(), w.windowID) ==
                filter.excludedWindows.end())
                filter.excludedWindows.push_back(w.windowID);
    for (const auto& app : notificationCenterApps(content)) filter.excludedApplications.push_back(app);
    return filter;
}

void ScreenCaptureManager::applyAdditionalWindowExclusions(const std::vector<uint32_t>& windowIDs) {
    std::shared_ptr<ScreenStream> stream;
    std::optional<ScreenCaptureConfiguration> configuration;
    std::optional<uint32_t> displayId;
    {
        std::lock_guard lock(stateMutex_);
        stream = stream_;
        configuration = currentConfiguration_;
        displayId = currentDisplayId_;
    }
    if (!stream) {
        logWarning("ScreenCapture", "excludeAdditionalWindows failed: stream not started");
        throw ScreenCaptureError::streamNotStarted();
    }
    if (!isCapturing()) throw ScreenCaptureError::notCapturing();
    if (!configuration) throw ScreenCaptureError::streamNotStarted();
    if (configuration->mode.kind == ScreenCaptureMode::Kind::window) return;
    ShareableContent content = backend_->shareableContent(false, false);
    if (!displayId) throw ScreenCaptureError::displayNotFound(0);
    if (std::none_of(content.displays.begin(), content.displays.end(),
                     [&](auto& d) { return d.displayID == *displayId; }))
        throw ScreenCaptureError::displayNotFound(*displayId);
    for (uint32_t id : windowIDs) {
        if (std::none_of(content.windows.begin(), content.windows.end(),
                         [&](auto& w) { return w.windowID == id; })) {
            logWarning("ScreenCapture", "excludeAdditionalWindows failed: window {} not in shareable content",
                       id);
            throw ScreenCaptureError::windowNotFound(id);
        }
    }
    ContentFilter filter =
        buildLiveContentFilter(content, std::set<uint32_t>(windowIDs.begin(), windowIDs.end()));
    stream->updateContentFilter(filter);
    std::lock_guard lock(stateMutex_);
    additionalExcludedWindowIDs_.insert(windowIDs.begin(), windowIDs.end());
    overlayCompositionSessionActive_ = true;
    logInfo("ScreenCaptureManager", "🎬 Content filter updated ({} overlay exclusion(s), presentation={})",
            additionalExcludedWindowIDs_.size(), boolText(presentationExclusionEnabled_));
}

void ScreenCaptureManager::excludeAdditionalWindows(const std::vector<uint32_t>& windowIDs) {
    enqueueFilterMutation([this, windowIDs] { applyAdditionalWindowExclusions(windowIDs); });
}

void ScreenCaptureManager::revokeAdditionalWindowExclusions(const std::vector<uint32_t>& windowIDs) {
    enqueueFilterMutation([this, windowIDs] {
        if (!windowIDs.empty()) {
            {
                std::lock_guard lock(stateMutex_);
                for (uint32_t id : windowIDs) additionalExcludedWindowIDs_.erase(id);
            }
            try {
                applyAdditionalWindowExclusions({});
            } catch (...) {
                std::lock_guard lock(stateMutex_);
                if (additionalExcludedWindowIDs_.empty()) overlayCompositionSessionActive_ = false;
                throw;
            }
        }
        std::lock_guard lock(stateMutex_);
        if (additionalExcludedWindowIDs_.empty()) overlayCompositionSessionActive_ = false;
    });
}

void ScreenCaptureManager::setPresentationExclusion(bool enabled, bool includePanels) {
    enqueueFilterMutation(
        [this, enabled, includePanels] { applyPresentationExclusion(enabled, includePanels); });
}

void ScreenCaptureManager::applyPresentationExclusion(bool enabled, bool includePanels) {
    std::shared_ptr<ScreenStream> stream;
    std::optional<ScreenCaptureConfiguration> configuration;
    bool previousEnabled, previousPanels;
    {
        std::lock_guard lock(stateMutex_);
        stream = stream_;
        configuration = currentConfiguration_;
        previousEnabled = presentationExclusionEnabled_;
        previousPanels = presentationExclusionIncludesPanels_;
    }
    if (!stream) throw ScreenCaptureError::streamNotStarted();
    if (!isCapturing()) throw ScreenCaptureError::notCapturing();
    if (!configuration) throw ScreenCaptureError::streamNotStarted();
    if (configuration->mode.kind == ScreenCaptureMode::Kind::window) {
        std::lock_guard lock(stateMutex_);
        presentationExclusionEnabled_ = false;
        return;
    }
    if (enabled == previousEnabled && (!enabled || includePanels == previousPanels)) return;
    auto restore = [&] {
        std::lock_guard lock(stateMutex_);
        presentationExclusionEnabled_ = previousEnabled;
        presentationExclusionIncludesPanels_ = previousPanels;
    };
    {
        std::lock_guard lock(stateMutex_);
        presentationExclusionEnabled_ = enabled;
        presentationExclusionIncludesPanels_ = includePanels;
    }
    size_t count = 0;
    try {
        ShareableContent content = backend_->shareableContent(false, false);
        count = presentationExcludedWindows(content, includePanels).size();
        if (!shouldCommitPresentationExclusion(enabled, int64_t(count)))
            throw ScreenCaptureError::presentationExclusionTargetsNotFound();
        stream->updateContentFilter(buildLiveContentFilter(content, {}));
    } catch (...) {
        restore();
        throw;
    }
    if (enabled)
        logInfo("ScreenCaptureManager",
                "🎬 Presentation exclusion ON (panels={}): {} system window(s) removed from capture",
                boolText(includePanels), count);
    else
        logInfo("ScreenCaptureManager",
                "🎬 Presentation exclusion OFF: desktop/panel windows restored to capture");
}

// MARK: - Recovery

void ScreenCaptureManager::streamDidStopWithError(std::exception_ptr error) {
    bool recover;
    {
        std::lock_guard lock(stateMutex_);
        recover = isRecoverableError(error) && !isRecovering_ && recoveryAttempts_ <= 2;
        if (recover) healthState_ = DeviceHealthState::recovering;
    }
    if (recover) return attemptRecovery(error);
    {
        std::lock_guard lock(capturingLock_);
        isCapturing_ = false;
    }
    bool failed;
    {
        std::lock_guard lock(stateMutex_);
        stream_.reset();
        failed = recoveryAttempts_ > 2;
        healthState_ = failed ? DeviceHealthState::failed : DeviceHealthState::disconnected;
    }
    if (failed && onRecoveryFailed) onRecoveryFailed(error);
    if (onError) onError(error);
}

void ScreenCaptureManager::attemptRecovery(std::exception_ptr error) {
    std::optional<ScreenCaptureConfiguration> configuration;
    int attempt;
    std::chrono::milliseconds delay;
    {
        std::lock_guard lock(stateMutex_);
        configuration = currentConfiguration_;
        if (!configuration) {
            healthState_ = DeviceHealthState::failed;
        } else {
            isRecovering_ = true;
            attempt = ++recoveryAttempts_;
            delay = recoveryDelay_ * (1 << (attempt - 1));
        }
    }
    if (!configuration) {
        if (onRecoveryFailed) onRecoveryFailed(error);
        return;
    }
    if (onRecoveryAttempt) onRecoveryAttempt(attempt, maxRecoveryAttempts);
    std::weak_ptr<ScreenCaptureManager> weak = weak_from_this();
    recoveryQueue_.asyncAfter(delay, [weak, configuration, error] {
        if (auto self = weak.lock())
            self->taskQueue_.async([weak, configuration, error] {
                if (auto manager = weak.lock()) manager->performRecovery(*configuration, error);
            });
    });
}

void ScreenCaptureManager::performRecovery(ScreenCaptureConfiguration configuration, std::exception_ptr) {
    std::vector<uint32_t> remembered;
    bool overlays, presentation, panels;
    {
        std::lock_guard lock(stateMutex_);
        stream_.reset();
        remembered.assign(additionalExcludedWindowIDs_.begin(), additionalExcludedWindowIDs_.end());
        overlays = !remembered.empty() || overlayCompositionSessionActive_;
        presentation = presentationExclusionEnabled_;
        panels = presentationExclusionIncludesPanels_;
    }
    {
        std::lock_guard lock(capturingLock_);
        isCapturing_ = false;
    }
    try {
        startStream(configuration, true);
    } catch (...) {
        auto restartError = std::current_exception();
        bool giveUp;
        {
            std::lock_guard lock(stateMutex_);
            isRecovering_ = false;
            giveUp = recoveryAttempts_ > 2;
            if (giveUp) healthState_ = DeviceHealthState::failed;
        }
        if (giveUp) {
            if (onRecoveryFailed) onRecoveryFailed(restartError);
            if (onError) onError(restartError);
        } else {
            attemptRecovery(restartError);
        }
        return;
    }
    if (overlays) {
        if (!remembered.empty()) {
            try {
                enqueueFilterMutation([this, remembered] { applyAdditionalWindowExclusions(remembered); });
            } catch (...) {
                logWarning("ScreenCapture",
                           "⚠️ OVERLAY FAIL-OPEN: recovery kept the stream, but overlay exclusions could "
                           "not be re-applied ({}). Stamps will clear; cursor capture restored if hidden. "
                           "Export uses bake-in.",
                           describeError(std::current_exception()));
                if (onOverlayExclusionReapplyFailed) onOverlayExclusionReapplyFailed();
            }
        } else {
            logWarning(
                "ScreenCapture",
                "⚠️ OVERLAY FAIL-OPEN: recovery bake-in after empty-ID overlay arm — clearing stamps");
            if (onOverlayExclusionReapplyFailed) onOverlayExclusionReapplyFailed();
        }
    }
    if (presentation) {
        try {
            enqueueFilterMutation([this, panels] { applyPresentationExclusion(true, panels); });
        } catch (...) {
            logWarning(
                "ScreenCapture",
                "⚠️ PRESENTATION FAIL-OPEN: recovery could not re-apply the presentation exclusion ({})",
                describeError(std::current_exception()));
        }
    }
    resetRecoveryState();
    if (onRecoverySuccess) onRecoverySuccess();
}

void ScreenCaptureManager::resetRecoveryState() {
    std::lock_guard lock(stateMutex_);
    recoveryAttempts_ = 0;
    isRecovering_ = false;
    healthState_ = DeviceHealthState::healthy;
}

void ScreenCaptureManager::handleDisplayReconfiguration(uint32_t displayId, uint32_t flags) {
    if (!isCapturing()) return;
    {
        std::lock_guard lock(stateMutex_);
        if (!currentDisplayId_ || *currentDisplayId_ != displayId) return;
    }
    if (flags & kDisplayRemoveFlag) {
        {
            std::lock_guard lock(stateMutex_);
            healthState_ = DeviceHealthState::disconnected;
        }
        if (onDisplayDisconnected) onDisplayDisconnected(std::to_string(displayId));
        if (onError) onError(std::make_exception_ptr(ScreenCaptureError::displayNotFound(displayId)));
    } else if (flags & (kDisplayMovedFlag | kDisplaySetModeFlag)) {
        {
            std::lock_guard lock(stateMutex_);
            healthState_ = DeviceHealthState::degraded;
        }
        if (onDisplayReconfigured) onDisplayReconfigured(std::to_string(displayId));
    }
}

}  // namespace doziv
