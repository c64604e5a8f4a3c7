#include "Camera/Linux/V4L2CameraLayer.h"

#include "Camera/Linux/V4L2Device.h"
#include "Utilities/Log.h"

#include <algorithm>

namespace doziv {

namespace {

class V4L2Stream : public CameraStream {
public:
    V4L2Stream(std::unique_ptr<V4L2Device> device, std::vector<CameraDeviceFormat> formats,
               Callbacks callbacks)
        : device_(std::move(device)), formats_(std::move(formats)), callbacks_(std::move(callbacks)) {}
    ~V4L2Stream() override { device_->stopStreaming(); }

    void setActiveFormat(int formatIndex, MediaTime frameDuration) override {
        if (formatIndex < 0 || formatIndex >= int(formats_.size()))
            throw Error("Camera has no format " + std::to_string(formatIndex));
        // The driver only changes formats between streams.
        const bool wasRunning = device_->isStreaming();
        if (wasRunning) device_->stopStreaming();
        device_->setFormat(formats_[size_t(formatIndex)], frameDuration);
        formatSet_ = true;
        if (wasRunning) startRunning();
    }

    void startRunning() override {
        if (device_->isStreaming()) return;
        if (!formatSet_) {
            if (formats_.empty()) throw Error("Camera offers no usable format: " + device_->path());
            device_->setFormat(formats_.front(), MediaTime::invalid());
            formatSet_ = true;
        }
        device_->startStreaming(callbacks_.frame, callbacks_.runtimeError);
    }

    void stopRunning() override { device_->stopStreaming(); }
    bool isRunning() const override { return device_->isStreaming(); }

private:
    std::unique_ptr<V4L2Device> device_;
    std::vector<CameraDeviceFormat> formats_;
    Callbacks callbacks_;
    bool formatSet_ = false;
};

}  // namespace

std::shared_ptr<V4L2CameraLayer> V4L2CameraLayer::make() {
    return make(Options{});
}

std::shared_ptr<V4L2CameraLayer> V4L2CameraLayer::make(Options options) {
    const bool monitor = options.monitorHotPlug;
    std::shared_ptr<V4L2CameraLayer> layer(new V4L2CameraLayer(std::move(options)));
    if (monitor) {
        std::weak_ptr<V4L2CameraLayer> weak = layer;
        layer->monitor_ =
            std::make_unique<UdevCameraMonitor>([weak](const UdevCameraMonitor::Change& change) {
                if (auto self = weak.lock()) self->handleHotPlug(change);
            });
        layer->monitor_->start();
    }
    return layer;
}

V4L2CameraLayer::V4L2CameraLayer(Options options) : options_(std::move(options)) {}

V4L2CameraLayer::~V4L2CameraLayer() {
    if (monitor_) monitor_->stop();
}

std::string V4L2CameraLayer::uniqueID(std::string_view busInfo, std::string_view card) {
    return std::string(busInfo) + ":" + std::string(card);
}

std::vector<std::string> V4L2CameraLayer::captureNodes(const std::filesystem::path& directory) {
    std::vector<std::string> nodes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const auto name = entry.path().filename().string();
        if (name.rfind("video", 0) == 0) nodes.push_back(entry.path().string());
    }
    std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return nodes;
}

std::optional<CameraDeviceInfo> V4L2CameraLayer::describeNode(const std::string& node) {
    try {
        V4L2Device device(node);
        if (!device.capabilities().isVideoCapture) return std::nullopt;
        return device.info();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<CameraDeviceInfo> V4L2CameraLayer::describe(const std::string& node) const {
    return options_.describe ? options_.describe(node) : describeNode(node);
}

bool V4L2CameraLayer::isMonitoringHotPlug() const {
    return monitor_ && monitor_->isRunning();
}

std::vector<CameraDeviceInfo> V4L2CameraLayer::devices() {
    std::vector<CameraDeviceInfo> result;
    std::map<std::string, std::string> seen;
    for (const auto& node : captureNodes(options_.deviceDirectory)) {
        auto info = describe(node);
        if (!info) continue;
        // One camera may expose several capture nodes; the first one stands for it.
        if (std::any_of(result.begin(), result.end(),
                        [&](const auto& d) { return d.uniqueID == info->uniqueID; }))
            continue;
        seen[node] = info->uniqueID;
        result.push_back(std::move(*info));
    }
    std::lock_guard guard(mutex_);
    for (auto& [node, id] : seen) nodeIDs_[node] = id;
    return result;
}

std::optional<std::string> V4L2CameraLayer::nodeFor(const std::string& uniqueID) {
    for (const auto& node : captureNodes(options_.deviceDirectory)) {
        auto info = describe(node);
        if (!info) continue;
        {
            std::lock_guard guard(mutex_);
            nodeIDs_[node] = info->uniqueID;
        }
        if (info->uniqueID == uniqueID) return node;
    }
    return std::nullopt;
}

std::unique_ptr<CameraStream> V4L2CameraLayer::open(const std::string& uniqueID,
                                                    CameraStream::Callbacks callbacks) {
    auto node = nodeFor(uniqueID);
    if (!node) throw Error("Camera not connected: " + uniqueID);
    auto device = std::make_unique<V4L2Device>(*node);
    if (device->uniqueID() != uniqueID)
        throw Error("Camera not connected: " + uniqueID);  // swapped meanwhile
    auto formats = device->formats();
    return std::make_unique<V4L2Stream>(std::move(device), std::move(formats), std::move(callbacks));
}

uint64_t V4L2CameraLayer::addObserver(EventHandler handler) {
    return observers_.add(std::move(handler));
}

void V4L2CameraLayer::removeObserver(uint64_t token) {
    observers_.remove(token);
}

void V4L2CameraLayer::handleHotPlug(const UdevCameraMonitor::Change& change) {
    if (change.devnode.empty()) return;
    if (change.action == UdevCameraMonitor::Action::add) {
        auto info = describe(change.devnode);
        if (!info) return;  // metadata nodes, encoders, output devices
        {
            std::lock_guard guard(mutex_);
            nodeIDs_[change.devnode] = info->uniqueID;
        }
        observers_.notify({Event::Kind::connected, info->uniqueID, info->hasVideo});
    } else if (change.action == UdevCameraMonitor::Action::remove) {
        // The node is gone: only the id it had when it was seen can name it.
        std::string id;
        {
            std::lock_guard guard(mutex_);
            auto it = nodeIDs_.find(change.devnode);
            if (it == nodeIDs_.end()) return;
            id = it->second;
            nodeIDs_.erase(it);
            // Another node of the same camera still present keeps it connected.
            for (auto& [node, other] : nodeIDs_)
                if (other == id) return;
        }
        observers_.notify({Event::Kind::disconnected, id, true});
    }
}

}  // namespace doziv
