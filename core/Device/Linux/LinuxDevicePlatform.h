#pragma once
// The device platform on Linux: V4L2 cameras, PulseAudio sources, RandR displays, X client windows;
// camera hot-plug from udev, microphone hot-plug from the sound server.
#include "Device/DevicePlatform.h"

#include <memory>

namespace doziv {

class LinuxDevicePlatform : public DevicePlatform {
public:
    LinuxDevicePlatform();
    ~LinuxDevicePlatform() override;
    DevicePermissions checkPermissions() override;
    std::vector<CaptureDeviceDescription> cameras() override;
    std::optional<CaptureDeviceDescription> defaultCamera() override;
    std::vector<CaptureDeviceDescription> microphones() override;
    std::optional<CaptureDeviceDescription> defaultMicrophone() override;
    std::vector<DisplayDescription> displays() override;
    std::vector<WindowListEntry> windows(bool onScreenOnly) override;
    void startHotplugMonitoring(std::function<void(const HotplugNotification&)> handler) override;

private:
    std::unique_ptr<class CameraHotplugTranslator> cameraIds_;
    std::unique_ptr<class UdevCameraMonitor> cameraMonitor_;
    std::unique_ptr<class PulseSourceWatcher> sourceWatcher_;
};

}  // namespace doziv
