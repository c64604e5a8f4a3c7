#pragma once
#include "Camera/CameraDeviceLayer.h"
#include "Utilities/Clock.h"
#include "Utilities/ObserverList.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace doziv {

// A camera layer without hardware: devices with a configured format list whose streams draw a moving
// test pattern. Devices can be unplugged and plugged back, refuse to open, or report runtime errors,
// so the manager's recovery can be driven on machines without a camera.
class SyntheticCameraLayer : public CameraDeviceLayer,
                             public std::enable_shared_from_this<SyntheticCameraLayer> {
public:
    struct Options {
        std::shared_ptr<Clock> clock = Clock::system();
        // Frames at the active frame rate on a thread of their own; when false, only emitFrames() makes them.
        bool pacedDelivery = false;
    };
    static std::shared_ptr<SyntheticCameraLayer> make(Options options);
    static std::shared_ptr<SyntheticCameraLayer> make() { return make(Options{}); }
    ~SyntheticCameraLayer() override;

    // A device with 1280×720 and 1920×1080 formats at 1–30 fps.
    static CameraDeviceInfo standardDevice(const std::string& uniqueID);

    void addDevice(CameraDeviceInfo device);
    void unplug(const std::string& uniqueID);
    void plug(const std::string& uniqueID);
    void setOpenFails(const std::string& uniqueID, bool fails);
    void injectRuntimeError(const std::string& uniqueID, int code, const std::string& description);
    // Delivers `count` frames from every running stream of the device; returns how many were made.
    int emitFrames(const std::string& uniqueID, int count);
    int openCount(const std::string& uniqueID) const;
    // The format index and frame duration last set on the device's newest stream.
    std::optional<std::pair<int, MediaTime>> activeFormat(const std::string& uniqueID) const;

    std::vector<CameraDeviceInfo> devices() override;
    std::unique_ptr<CameraStream> open(const std::string& uniqueID,
                                       CameraStream::Callbacks callbacks) override;
    uint64_t addObserver(EventHandler handler) override;
    void removeObserver(uint64_t token) override;

    class Stream;

private:
    explicit SyntheticCameraLayer(Options options) : options_(std::move(options)) {}
    void streamGone(Stream* stream);

    Options options_;
    mutable std::mutex mutex_;
    std::vector<CameraDeviceInfo> devices_;  // plugged
    std::map<std::string, CameraDeviceInfo> unplugged_;
    std::set<std::string> failingOpens_;
    std::map<std::string, int> openCounts_;
    std::map<std::string, std::pair<int, MediaTime>> activeFormats_;
    std::vector<Stream*> streams_;
    ObserverList<const Event&> observers_;
};

}  // namespace doziv
