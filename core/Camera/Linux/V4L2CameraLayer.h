#pragma once
#include "Camera/CameraDeviceLayer.h"
#include "Device/Linux/UdevCameraMonitor.h"
#include "Utilities/ObserverList.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// The cameras of a Linux machine: V4L2 capture nodes, opened through V4L2Device, with hot-plug from
// udev. Ids are the ones the device enumerator lists ("<bus info>:<card>"), so a camera chosen from
// the list is the camera opened here.
class V4L2CameraLayer : public CameraDeviceLayer, public std::enable_shared_from_this<V4L2CameraLayer> {
public:
    // The description of one node, nothing when it is no video-capture device.
    using Describe = std::function<std::optional<CameraDeviceInfo>(const std::string& node)>;
    struct Options {
        std::filesystem::path deviceDirectory = "/dev";
        Describe describe;           // empty: ask the node itself
        bool monitorHotPlug = true;  // watch udev for cameras coming and going
    };

    static std::shared_ptr<V4L2CameraLayer> make();
    static std::shared_ptr<V4L2CameraLayer> make(Options options);
    ~V4L2CameraLayer() override;

    // "<bus info>:<card>", as the device enumerator names cameras.
    static std::string uniqueID(std::string_view busInfo, std::string_view card);
    // "video*" entries of a folder in node order (video2 before video10).
    static std::vector<std::string> captureNodes(const std::filesystem::path& directory);
    static std::optional<CameraDeviceInfo> describeNode(const std::string& node);

    std::vector<CameraDeviceInfo> devices() override;
    std::unique_ptr<CameraStream> open(const std::string& uniqueID,
                                       CameraStream::Callbacks callbacks) override;
    uint64_t addObserver(EventHandler handler) override;
    void removeObserver(uint64_t token) override;

    // A udev change of one node, turned into the layer's connect or disconnect event.
    void handleHotPlug(const UdevCameraMonitor::Change& change);
    bool isMonitoringHotPlug() const;

private:
    explicit V4L2CameraLayer(Options options);
    std::optional<CameraDeviceInfo> describe(const std::string& node) const;
    // Node of a camera id, from a fresh scan.
    std::optional<std::string> nodeFor(const std::string& uniqueID);

    Options options_;
    std::unique_ptr<UdevCameraMonitor> monitor_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> nodeIDs_;  // node path → camera id, for removals
    ObserverList<const Event&> observers_;
};

}  // namespace doziv
