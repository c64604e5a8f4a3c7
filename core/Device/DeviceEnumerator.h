#pragma once
// The capture library's one device lister: cameras and microphones (reused for 2 s), displays and
// windows (always read afresh), lookups by id, and camera/microphone hot-plug events.
#include "Device/DevicePlatform.h"
#include "Device/DeviceTypes.h"
#include "Utilities/Clock.h"
#include "Utilities/Error.h"
#include "Utilities/SerialQueue.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// Errors of the domain "DeviceEnumerator".
class DeviceEnumeratorError : public Error {
public:
    DeviceEnumeratorError(int code, const std::string& description) : Error(description), code_(code) {}
    static constexpr const char* domain = "DeviceEnumerator";
    int code() const { return code_; }
    static DeviceEnumeratorError displayListFailed(int code) {
        return DeviceEnumeratorError(code, "Failed to get active display list");
    }
    // With the platform's reason, e.g. "No X display: DISPLAY is not set".
    static DeviceEnumeratorError displayListFailed(int code, const std::string& reason) {
        return DeviceEnumeratorError(code, "Failed to get active display list: " + reason);
    }

private:
    int code_;
};

class DeviceEnumerator;
class DeviceEnumeratorDelegate {
public:
    virtual ~DeviceEnumeratorDelegate() = default;
    virtual void deviceEnumerator(DeviceEnumerator& enumerator, const DeviceEvent& event) = 0;
};

class DeviceEnumerator : public std::enable_shared_from_this<DeviceEnumerator> {
public:
    static constexpr double cacheValidityDuration = 2.0;
    static constexpr size_t maximumDisplays = 16;

    // The shared instance over the Linux platform, created on first use and kept for the process.
    static DeviceEnumerator& shared();
    // A private instance (tests): any platform, any clock. Hot-plug monitoring starts at once.
    static std::shared_ptr<DeviceEnumerator> make(std::shared_ptr<DevicePlatform> platform,
                                                  std::shared_ptr<Clock> clock = Clock::system());
    ~DeviceEnumerator();

    void setDelegate(std::weak_ptr<DeviceEnumeratorDelegate> delegate);

    DevicePermissions checkPermissions();
    DevicePermissions requestPermissions();  // nothing to prompt on Linux: the same answers

    std::vector<CameraDevice> enumerateCameras();
    std::vector<MicrophoneDevice> enumerateMicrophones();
    std::vector<DisplayDevice> enumerateDisplays();
    std::vector<WindowInfo> enumerateWindows(bool onScreenOnly);

    std::optional<CameraDevice> findCamera(const std::string& id);
    std::optional<MicrophoneDevice> findMicrophone(const std::string& id);
    std::optional<DisplayDevice> findDisplay(const std::string& id);
    std::optional<WindowInfo> findWindow(uint32_t windowId);

    std::optional<CameraDevice> getDefaultCamera();
    std::optional<MicrophoneDevice> getDefaultMicrophone();
    std::optional<DisplayDevice> getMainDisplay();

    // The window filter and order of enumerateWindows, on a raw window list (the count line included).
    static std::vector<WindowInfo> windowsFromList(const std::vector<WindowListEntry>& entries);

    // Runs queued cache stores (tests).
    void waitForPendingStores();

private:
    DeviceEnumerator(std::shared_ptr<DevicePlatform> platform, std::shared_ptr<Clock> clock);
    void startMonitoring();
    void invalidateCache();
    void handleHotplug(const HotplugNotification& notification);

    std::shared_ptr<DevicePlatform> platform_;
    std::shared_ptr<Clock> clock_;
    std::mutex delegateMutex_;
    std::weak_ptr<DeviceEnumeratorDelegate> delegate_;
    SerialQueue queue_{"com.doziv.deviceenumerator"};
    // Guarded by queue_.
    std::vector<CameraDevice> cachedCameras_;
    std::vector<MicrophoneDevice> cachedMicrophones_;
    std::vector<DisplayDevice> cachedDisplays_;
    std::vector<WindowInfo> cachedWindows_;
    std::optional<double> lastCameraEnumeration_;
    std::optional<double> lastMicrophoneEnumeration_;
};

}  // namespace doziv
