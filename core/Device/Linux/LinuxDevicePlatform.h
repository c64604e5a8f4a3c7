#pragma once
// The device platform on Linux: V4L2 cameras, PulseAudio sources, RandR displays, X client windows,
// udev camera hot-plug.
#include "Device/DevicePlatform.h"

#include <atomic>
#include <memory>
#include <thread>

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
    std::thread udevThread_;
    int stopPipe_[2] = {-1, -1};
};

}  // namespace doziv
