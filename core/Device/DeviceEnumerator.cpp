#include "Device/DeviceEnumerator.h"

#include "Device/DevicePlatformRegistry.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace doziv {

namespace {
bool isFresh(const std::optional<double>& last, double now, bool cacheEmpty) {
    if (!last || cacheEmpty) return false;
    return now - *last < DeviceEnumerator::cacheValidityDuration;  // a negative age counts as fresh
}
}  // namespace

DeviceEnumerator& DeviceEnumerator::shared() {
    static std::shared_ptr<DeviceEnumerator> instance =
        make(DevicePlatformRegistry::makePlatform(), Clock::system());
    return *instance;
}

std::shared_ptr<DeviceEnumerator> DeviceEnumerator::make(std::shared_ptr<DevicePlatform> platform,
                                                         std::shared_ptr<Clock> clock) {
    std::shared_ptr<DeviceEnumerator> enumerator(new DeviceEnumerator(std::move(platform), std::move(clock)));
    enumerator->startMonitoring();
    return enumerator;
}

DeviceEnumerator::DeviceEnumerator(std::shared_ptr<DevicePlatform> platform, std::shared_ptr<Clock> clock)
    : platform_(std::move(platform)), clock_(std::move(clock)) {}

DeviceEnumerator::~DeviceEnumerator() = default;

void DeviceEnumerator::startMonitoring() {
    std::weak_ptr<DeviceEnumerator> weak = weak_from_this();
    platform_->startHotplugMonitoring([weak](const HotplugNotification& n) {
        if (auto self = weak.lock()) self->handleHotplug(n);
    });
}

void DeviceEnumerator::setDelegate(std::weak_ptr<DeviceEnumeratorDelegate> delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

DevicePermissions DeviceEnumerator::checkPermissions() {
    return platform_->checkPermissions();
}
DevicePermissions DeviceEnumerator::requestPermissions() {
    return platform_->checkPermissions();
}

void DeviceEnumerator::waitForPendingStores() {
    queue_.sync([] {});
}

std::vector<CameraDevice> DeviceEnumerator::enumerateCameras() {
    const double now = clock_->seconds();
    std::optional<std::vector<CameraDevice>> cached;
    queue_.sync([&] {
        if (isFresh(lastCameraEnumeration_, now, cachedCameras_.empty())) cached = cachedCameras_;
    });
    if (cached) return *cached;
    std::vector<CameraDevice> list;
    for (const auto& device : platform_->cameras()) list.push_back(CameraDevice::from(device));
    std::weak_ptr<DeviceEnumerator> weak = weak_from_this();
    queue_.async([weak, list, now] {
        if (auto self = weak.lock()) {
            self->cachedCameras_ = list;
            self->lastCameraEnumeration_ = now;
        }
    });
    return list;
}

std::vector<MicrophoneDevice> DeviceEnumerator::enumerateMicrophones() {
    const double now = clock_->seconds();
    std::optional<std::vector<MicrophoneDevice>> cached;
    queue_.sync([&] {
        if (isFresh(lastMicrophoneEnumeration_, now, cachedMicrophones_.empty())) cached = cachedMicrophones_;
    });
    if (cached) return *cached;
    auto defaultDevice = platform_->defaultMicrophone();
    std::vector<MicrophoneDevice> list;
    for (const auto& device : platform_->microphones())
        list.push_back(
            MicrophoneDevice::from(device, defaultDevice && defaultDevice->uniqueID == device.uniqueID));
    std::weak_ptr<DeviceEnumerator> weak = weak_from_this();
    queue_.async([weak, list, now] {
        if (auto self = weak.lock()) {
            self->cachedMicrophones_ = list;
            self->lastMicrophoneEnumeration_ = now;
        }
    });
    return list;
}

std::vector<DisplayDevice> DeviceEnumerator::enumerateDisplays() {
    auto descriptions = platform_->displays();
    if (descriptions.size() > maximumDisplays) descriptions.resize(maximumDisplays);
    logDebug("DeviceEnumerator", "Found {} display(s)", descriptions.size());
    std::vector<DisplayDevice> list;
    for (const auto& description : descriptions) {
        logDebug("DeviceEnumerator", "Processing display ID: {}", description.displayID);
        DisplayDevice display = DisplayDevice::from(description);
        logDebug("DeviceEnumerator", "Display created: {} - {}x{}", display.name, display.width,
                 display.height);
        list.push_back(std::move(display));
    }
    std::weak_ptr<DeviceEnumerator> weak = weak_from_this();
    queue_.async([weak, list] {
        if (auto self = weak.lock()) self->cachedDisplays_ = list;
    });
    return list;
}

std::vector<WindowInfo> DeviceEnumerator::windowsFromList(const std::vector<WindowListEntry>& entries) {
    logDebug("DeviceEnumerator", "Found {} window(s)", entries.size());
    std::vector<WindowInfo> list;
    for (const auto& entry : entries) {
        if (!entry.windowNumber || !entry.ownerName || !entry.bounds || !entry.layer) continue;
        if (*entry.layer != 0) continue;
        auto whole = [&](const char* key) -> std::optional<int64_t> {
            auto it = entry.bounds->find(key);
            if (it == entry.bounds->end()) return 0;
            double v = it->second;
            // Not finite or out of range: the window is skipped.
            if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18) return std::nullopt;
            return int64_t(std::trunc(v));
        };
        auto x = whole("X"), y = whole("Y"), width = whole("Width"), height = whole("Height");
        if (!x || !y || !width || !height) continue;
        if (*width < 51 || *height < 51) continue;
        list.emplace_back(*entry.windowNumber, *entry.ownerName, entry.ownerBundleIdentifier,
                          entry.name.value_or(""), WindowBounds{*x, *y, *width, *height}, "0",
                          entry.isOnscreen.value_or(false), 0);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const WindowInfo& a, const WindowInfo& b) { return a.layer < b.layer; });
    return list;
}

std::vector<WindowInfo> DeviceEnumerator::enumerateWindows(bool onScreenOnly) {
    auto list = windowsFromList(platform_->windows(onScreenOnly));
    std::weak_ptr<DeviceEnumerator> weak = weak_from_this();
    queue_.async([weak, list] {
        if (auto self = weak.lock()) self->cachedWindows_ = list;
    });
    return list;
}

std::optional<CameraDevice> DeviceEnumerator::findCamera(const std::string& id) {
    std::optional<CameraDevice> found;
    queue_.sync([&] {
        for (const auto& c : cachedCameras_)
            if (c.id == id) {
                found = c;
                break;
            }
    });
    if (found) return found;
    for (const auto& c : enumerateCameras())
        if (c.id == id) return c;
    return std::nullopt;
}

std::optional<MicrophoneDevice> DeviceEnumerator::findMicrophone(const std::string& id) {
    std::optional<MicrophoneDevice> found;
    queue_.sync([&] {
        for (const auto& m : cachedMicrophones_)
            if (m.id == id) {
                found = m;
                break;
            }
    });
    if (found) return found;
    for (const auto& m : enumerateMicrophones())
        if (m.id == id) return m;
    return std::nullopt;
}

std::optional<DisplayDevice> DeviceEnumerator::findDisplay(const std::string& id) {
    std::optional<DisplayDevice> found;
    queue_.sync([&] {
        for (const auto& d : cachedDisplays_)
            if (d.id == id) {
                found = d;
                break;
            }
    });
    if (found) return found;
    for (const auto& d : enumerateDisplays())
        if (d.id == id) return d;
    return std::nullopt;
}

std::optional<WindowInfo> DeviceEnumerator::findWindow(uint32_t windowId) {
    std::optional<WindowInfo> found;
    queue_.sync([&] {
        for (const auto& w : cachedWindows_)
            if (w.windowId == windowId) {
                found = w;
                break;
            }
    });
    if (found) return found;
    for (const auto& w : enumerateWindows(true))
        if (w.windowId == windowId) return w;
    return std::nullopt;
}

std::optional<CameraDevice> DeviceEnumerator::getDefaultCamera() {
    auto device = platform_->defaultCamera();
    if (!device) return std::nullopt;
    return CameraDevice::from(*device);
}

std::optional<MicrophoneDevice> DeviceEnumerator::getDefaultMicrophone() {
    auto device = platform_->defaultMicrophone();
    if (!device) return std::nullopt;
    return MicrophoneDevice::from(*device, true);
}

std::optional<DisplayDevice> DeviceEnumerator::getMainDisplay() {
    auto displays = enumerateDisplays();
    for (const auto& d : displays)
        if (d.isMain) return d;
    if (!displays.empty()) return displays.front();
    return std::nullopt;
}

void DeviceEnumerator::invalidateCache() {
    std::weak_ptr<DeviceEnumerator> weak = weak_from_this();
    queue_.async([weak] {
        if (auto self = weak.lock()) {
            self->lastCameraEnumeration_.reset();
            self->lastMicrophoneEnumeration_.reset();
            self->cachedCameras_.clear();
            self->cachedMicrophones_.clear();
        }
    });
}

void DeviceEnumerator::handleHotplug(const HotplugNotification& notification) {
    invalidateCache();
    DeviceEvent event(notification.connected ? DeviceEventType::connected : DeviceEventType::disconnected,
                      notification.mediaKind, notification.uniqueID, notification.localizedName);
    std::shared_ptr<DeviceEnumeratorDelegate> delegate;
    {
        std::lock_guard lock(delegateMutex_);
        delegate = delegate_.lock();
    }
    if (delegate) delegate->deviceEnumerator(*this, event);
}

}  // namespace doziv
