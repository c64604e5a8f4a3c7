#include "Device/Linux/LinuxDevicePlatform.h"

#include "Device/DeviceEnumerator.h"
#include "Device/Linux/CameraHotplugTranslator.h"
#include "Device/Linux/PulseDeviceList.h"
#include "Device/Linux/PulseSourceWatcher.h"
#include "Device/Linux/UdevCameraMonitor.h"
#include "Device/Linux/V4L2DeviceList.h"
#include "Device/Linux/X11Desktop.h"
#include "Utilities/Log.h"

#include <unistd.h>

#include <filesystem>

namespace doziv {

LinuxDevicePlatform::LinuxDevicePlatform() {
    DisplayDevice::setBuiltinQuery([](uint32_t displayID) {
        try {
            X11Desktop desktop;
            for (const auto& m : desktop.monitors())
                if (m.displayID == displayID) return m.description.isBuiltin;
        } catch (const X11Error&) {
        }
        return false;
    });
}

LinuxDevicePlatform::~LinuxDevicePlatform() {
    // Watchers first: their threads call into the translator.
    cameraMonitor_.reset();
    sourceWatcher_.reset();
}

DevicePermissions LinuxDevicePlatform::checkPermissions() {
    DevicePermissions p;
    // Cameras: every video node must be openable; none present is no refusal.
    p.camera = true;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec))
        if (entry.path().filename().string().rfind("video", 0) == 0 &&
            access(entry.path().c_str(), R_OK | W_OK) != 0)
            p.camera = false;
    p.microphone = true;  // PulseAudio has no per-application gate
    try {
        X11Desktop desktop;
        p.screen = true;
    } catch (const X11Error&) {
        p.screen = false;
    }
    return p;
}

std::vector<CaptureDeviceDescription> LinuxDevicePlatform::cameras() {
    return V4L2DeviceList::list();
}

std::optional<CaptureDeviceDescription> LinuxDevicePlatform::defaultCamera() {
    auto list = cameras();  // the first capture node is the system default
    if (list.empty()) return std::nullopt;
    return list.front();
}

std::vector<CaptureDeviceDescription> LinuxDevicePlatform::microphones() {
    return PulseDeviceList::list().sources;
}

std::optional<CaptureDeviceDescription> LinuxDevicePlatform::defaultMicrophone() {
    auto result = PulseDeviceList::list();
    if (!result.defaultSourceName) return std::nullopt;
    for (auto& source : result.sources)
        if (source.uniqueID == *result.defaultSourceName) return source;
    return std::nullopt;
}

std::vector<DisplayDescription> LinuxDevicePlatform::displays() {
    try {
        X11Desktop desktop;
        std::vector<DisplayDescription> list;
        for (auto& m : desktop.monitors()) list.push_back(m.description);
        return list;
    } catch (const X11Error& error) {
        throw DeviceEnumeratorError::displayListFailed(1001, error.description());  // the failure code
    }
}

std::vector<WindowListEntry> LinuxDevicePlatform::windows(bool onScreenOnly) {
    try {
        X11Desktop desktop;
        return desktop.windows(onScreenOnly);
    } catch (const X11Error&) {
        return {};
    }
}

void LinuxDevicePlatform::startHotplugMonitoring(std::function<void(const HotplugNotification&)> handler) {
    if (cameraIds_) return;
    cameraIds_ = std::make_unique<CameraHotplugTranslator>(&V4L2DeviceList::describe);
    cameraIds_->seed(V4L2DeviceList::nodes());
    cameraMonitor_ =
        std::make_unique<UdevCameraMonitor>([this, handler](const UdevCameraMonitor::Change& change) {
            if (change.devnode.empty()) return;
            std::optional<HotplugNotification> notification;
            if (change.action == UdevCameraMonitor::Action::add)
                notification = cameraIds_->nodeAdded(change.devnode);
            else if (change.action == UdevCameraMonitor::Action::remove)
                notification = cameraIds_->nodeRemoved(change.devnode);
            if (notification) handler(*notification);
        });
    cameraMonitor_->start();
    sourceWatcher_ = std::make_unique<PulseSourceWatcher>(handler);
}

}  // namespace doziv
