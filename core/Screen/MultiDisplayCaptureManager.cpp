#include "Screen/MultiDisplayCaptureManager.h"

#include "Device/DisplayReconfiguration.h"
#include "Protocols/ScreenCaptureService.h"
#include "Screen/ScreenBackendRegistry.h"
#include "Screen/ScreenCaptureManager.h"
#include "Utilities/Log.h"

#include <algorithm>

namespace doziv {

std::shared_ptr<MultiDisplayCaptureManager> MultiDisplayCaptureManager::make() {
    return make(ScreenBackendRegistry::make());
}

std::shared_ptr<MultiDisplayCaptureManager> MultiDisplayCaptureManager::make(
    std::shared_ptr<ScreenStreamBackend> backend) {
    std::shared_ptr<MultiDisplayCaptureManager> manager(new MultiDisplayCaptureManager(std::move(backend)));
    std::weak_ptr<MultiDisplayCaptureManager> weak = manager;
    manager->displayCallbackToken_ =
        manager->backend_->registerDisplayReconfiguration([weak](uint32_t displayId, uint32_t flags) {
            if (auto self = weak.lock()) self->handleDisplayReconfiguration(displayId, flags);
        });
    return manager;
}

MultiDisplayCaptureManager::MultiDisplayCaptureManager(std::shared_ptr<ScreenStreamBackend> backend)
    : backend_(std::move(backend)) {}

// The registration goes; running streams are the caller's to stop.
MultiDisplayCaptureManager::~MultiDisplayCaptureManager() = default;

std::vector<std::shared_ptr<DisplayCaptureContext>> MultiDisplayCaptureManager::getAvailableDisplays() {
    const auto content = backend_->shareableContent(false, true);
    std::vector<std::shared_ptr<DisplayCaptureContext>> list;
    for (size_t i = 0; i < content.displays.size(); ++i) {
        const auto& d = content.displays[i];
        list.push_back(std::make_shared<DisplayCaptureContext>(
            d.displayID, DisplayCaptureContext::nameFor(i + 1, d.width, d.height), d.width, d.height, 60.0,
            1.0, i == 0));
    }
    return list;
}

std::vector<DisplayStreamHandle> MultiDisplayCaptureManager::startCapture(
    const std::vector<uint32_t>& displays, bool captureSystemAudio, int frameRate, bool showsCursor,
    int64_t audioSampleRate, int64_t audioChannels) {
    const auto content = backend_->shareableContent(false, false);
    std::vector<DisplayStreamHandle> handles;
    if (displays.empty()) return handles;
    if (frameRate < 1)
        throw ScreenCaptureError::streamConfigurationFailed("The frame rate must be at least 1");
    const auto notificationApps = ScreenCaptureManager::notificationCenterApps(content);
    for (size_t k = 0; k < displays.size(); ++k) {
        const uint32_t id = displays[k];
        auto display = std::find_if(content.displays.begin(), content.displays.end(),
                                    [&](const ShareableDisplay& d) { return d.displayID == id; });
        if (display == content.displays.end()) throw ScreenCaptureError::displayNotFound(id);

        ContentFilter filter;
        filter.kind = ContentFilter::Kind::display;
        filter.displayID = id;
        filter.contentRect = Rect(0, 0, double(display->width), double(display->height));
        filter.excludedApplications = notificationApps;

        StreamConfiguration configuration;
        configuration.width = display->width;
        configuration.height = display->height;
        configuration.frameRate = frameRate;
        configuration.showsCursor = showsCursor;
        configuration.pixelFormat = 0x42475241;  // 'BGRA'
        configuration.queueDepth = 5;
        const bool audio = k == 0 && captureSystemAudio;
        if (audio) {
            configuration.capturesAudio = true;
            configuration.sampleRate = audioSampleRate;
            configuration.channelCount = audioChannels;
            logInfo("MultiDisplayCapture", "✅ Display {} audio: {} Hz, {} channels", k + 1, audioSampleRate,
                    audioChannels);
        }

        auto context = std::make_shared<DisplayCaptureContext>(
            id, DisplayCaptureContext::nameFor(k + 1, display->width, display->height), display->width,
            display->height, 60.0, 1.0, k == 0);
        std::shared_ptr<TimestampSynchronizer> synchronizer;
        {
            std::lock_guard lock(contextLock_);
            synchronizer = timestampSynchronizer_;
        }
        std::weak_ptr<MultiDisplayCaptureManager> weak = weak_from_this();
        std::weak_ptr<DisplayCaptureContext> weakContext = context;
        // A stream the back end stops by itself is reported with its display.
        auto stream = backend_->makeStream(filter, configuration, [weak, id](std::exception_ptr error) {
            if (auto self = weak.lock(); self && self->onError) self->onError(error, id);
        });
        context->setStream(stream);
        auto output = [weak, id, synchronizer, weakContext](const ScreenSample& sample,
                                                            ScreenStreamOutputType type) {
            if (auto self = weak.lock()) self->deliver(sample, type, id, synchronizer, weakContext);
        };
        stream->addStreamOutput(ScreenStreamOutputType::screen, output, captureQueue_);
        if (audio) stream->addStreamOutput(ScreenStreamOutputType::audio, output, captureQueue_);
        stream->startCapture();
        context->setActive(true);
        {
            std::lock_guard lock(contextLock_);
            displayContexts_[id] = context;
        }
        handles.emplace_back(id, context->displayName(), context->width(), context->height());
    }
    return handles;
}

void MultiDisplayCaptureManager::deliver(const ScreenSample& sample, ScreenStreamOutputType type,
                                         uint32_t displayId,
                                         const std::shared_ptr<TimestampSynchronizer>& synchronizer,
                                         const std::weak_ptr<DisplayCaptureContext>& weakContext) {
    if (!sample.isValid) return;
    if (type == ScreenStreamOutputType::screen) {
        if (!sample.frame) return;
        std::shared_ptr<VideoFrame> frame = sample.frame;
        if (synchronizer)
            if (auto adjusted = synchronizer->adjustedSampleBuffer(*frame)) frame = std::move(adjusted);
        if (auto context = weakContext.lock()) context->incrementFramesWritten();
        if (onVideoFrame) onVideoFrame(std::move(frame), displayId);
    } else if (type == ScreenStreamOutputType::audio && sample.audio) {
        std::optional<AudioBuffer> adjusted;
        if (synchronizer) adjusted = synchronizer->adjustedSampleBuffer(*sample.audio);
        if (onSystemAudio) onSystemAudio(adjusted ? *adjusted : *sample.audio, displayId);
    }
}

void MultiDisplayCaptureManager::stopStream(const std::shared_ptr<DisplayCaptureContext>& context) {
    auto stream = context->stream();
    if (!stream) return;
    try {
        stream->stopCapture();
    } catch (...) {
        if (onError) onError(std::current_exception(), context->id());
    }
}

void MultiDisplayCaptureManager::stopCapture() {
    std::map<uint32_t, std::shared_ptr<DisplayCaptureContext>> snapshot;
    {
        std::lock_guard lock(contextLock_);
        snapshot = displayContexts_;
    }
    for (const auto& [id, context] : snapshot) stopStream(context);
    std::lock_guard lock(contextLock_);
    displayContexts_.clear();
}

void MultiDisplayCaptureManager::stopCapture(uint32_t displayId) {
    std::shared_ptr<DisplayCaptureContext> context;
    {
        std::lock_guard lock(contextLock_);
        auto it = displayContexts_.find(displayId);
        if (it == displayContexts_.end()) return;
        context = it->second;
        displayContexts_.erase(it);
    }
    stopStream(context);
}

DeviceHealthState MultiDisplayCaptureManager::getDisplayHealth(uint32_t displayId) const {
    std::lock_guard lock(contextLock_);
    auto it = displayContexts_.find(displayId);
    return it == displayContexts_.end() ? DeviceHealthState::unknown : it->second->healthState();
}

void MultiDisplayCaptureManager::resetDisplayHealth(uint32_t displayId) {
    std::lock_guard lock(contextLock_);
    auto it = displayContexts_.find(displayId);
    if (it != displayContexts_.end()) it->second->setHealthState(DeviceHealthState::healthy);
}

void MultiDisplayCaptureManager::setTimestampSynchronizer(
    std::shared_ptr<TimestampSynchronizer> synchronizer) {
    std::lock_guard lock(contextLock_);
    timestampSynchronizer_ = std::move(synchronizer);
}

int MultiDisplayCaptureManager::activeDisplayCount() const {
    std::lock_guard lock(contextLock_);
    return int(std::count_if(displayContexts_.begin(), displayContexts_.end(),
                             [](const auto& entry) { return entry.second->isActive(); }));
}

std::vector<DisplayStreamHandle> MultiDisplayCaptureManager::displayHandles() const {
    std::lock_guard lock(contextLock_);
    std::vector<DisplayStreamHandle> handles;
    for (const auto& [id, context] : displayContexts_)
        handles.emplace_back(id, context->displayName(), context->width(), context->height());
    return handles;
}

void MultiDisplayCaptureManager::handleDisplayReconfiguration(uint32_t displayId, uint32_t flags) {
    std::shared_ptr<DisplayCaptureContext> context;
    {
        std::lock_guard lock(contextLock_);
        auto it = displayContexts_.find(displayId);
        if (it == displayContexts_.end() || !it->second->isActive()) return;
        context = it->second;
    }
    if (flags & kDisplayRemoveFlag) {
        context->setHealthState(DeviceHealthState::disconnected);
        if (onDisplayDisconnected) onDisplayDisconnected(displayId);
    } else if (flags & (kDisplayMovedFlag | kDisplaySetModeFlag)) {
        context->setHealthState(DeviceHealthState::degraded);
        if (onDisplayReconfigured) onDisplayReconfigured(displayId);
    }
}

}  // namespace doziv
