#include "Camera/CameraDeviceLayer.h"

#include <fmt/format.h>

namespace doziv {

CaptureDeviceDescription CameraDeviceInfo::description() const {
    CaptureDeviceDescription result;
    result.uniqueID = uniqueID;
    result.localizedName = localizedName;
    result.modelID = modelID;
    result.manufacturer = manufacturer;
    result.isConnected = isConnected;
    for (const auto& format : formats) {
        CameraFormatDescription described;
        described.width = format.width;
        described.height = format.height;
        for (const auto& range : format.videoSupportedFrameRateRanges)
            described.maxFrameRates.push_back(range.maxFrameRate);
        result.formats.push_back(described);
    }
    return result;
}

std::optional<CameraDeviceInfo> CameraDeviceLayer::device(const std::string& uniqueID) {
    for (auto& info : devices())
        if (info.uniqueID == uniqueID) return info;
    return std::nullopt;
}

std::optional<CameraDeviceInfo> CameraDeviceLayer::defaultDevice() {
    for (auto& info : devices())
        if (info.hasVideo && info.isConnected) return info;
    return std::nullopt;
}

}  // namespace doziv
