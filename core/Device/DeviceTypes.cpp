#include "Device/DeviceTypes.h"

#include <sys/utsname.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <set>

namespace doziv {

namespace {

template <typename E, size_t N>
std::optional<E> lookup(const std::pair<E, const char*> (&table)[N], std::string_view raw) {
    for (const auto& [value, text] : table)
        if (raw == text) return value;
    return std::nullopt;
}
template <typename E, size_t N>
std::string nameOf(const std::pair<E, const char*> (&table)[N], E value) {
    for (const auto& [v, text] : table)
        if (v == value) return text;
    return {};
}

const std::pair<CameraType, const char*> kCameraTypes[] = {{CameraType::builtin, "builtin"},
                                                           {CameraType::usb, "usb"},
                                                           {CameraType::thunderbolt, "thunderbolt"},
                                                           {CameraType::continuity, "continuity"},
                                                           {CameraType::unknown, "unknown"}};
const std::pair<CameraPosition, const char*> kCameraPositions[] = {
    {CameraPosition::front, "front"},
    {CameraPosition::back, "back"},
    {CameraPosition::unspecified, "unspecified"}};
const std::pair<MicrophoneType, const char*> kMicrophoneTypes[] = {
    {MicrophoneType::builtin, "builtin"},     {MicrophoneType::usb, "usb"},
    {MicrophoneType::bluetooth, "bluetooth"}, {MicrophoneType::audioInterface, "audioInterface"},
    {MicrophoneType::aggregate, "aggregate"}, {MicrophoneType::unknown, "unknown"}};
const std::pair<DisplayType, const char*> kDisplayTypes[] = {{DisplayType::builtin, "builtin"},
                                                             {DisplayType::external, "external"},
                                                             {DisplayType::thunderbolt, "thunderbolt"},
                                                             {DisplayType::usb, "usb"},
                                                             {DisplayType::virtual_, "virtual"}};
const std::pair<DeviceEventType, const char*> kDeviceEventTypes[] = {
    {DeviceEventType::connected, "connected"},
    {DeviceEventType::disconnected, "disconnected"},
    {DeviceEventType::becameDefault, "becameDefault"},
    {DeviceEventType::configurationChanged, "configurationChanged"}};

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
bool has(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

std::string joinPath(std::string_view path, std::string_view key) {
    if (path.empty()) return std::string(key);
    return std::string(path) + "." + std::string(key);
}

template <typename E>
E requiredEnum(const Json& object, std::string_view key, std::string_view path) {
    std::string raw = json::requiredString(object, key, path);
    auto value = fromRawValue<E>(raw);
    if (!value) throw JsonError(joinPath(path, key) + ": unknown value \"" + raw + "\"");
    return *value;
}

std::vector<std::string> requiredStringList(const Json& object, std::string_view key, std::string_view path) {
    auto it = object.find(std::string(key));
    if (it == object.end() || !it->is_array()) throw JsonError(joinPath(path, key) + ": expected an array");
    std::vector<std::string> out;
    for (const auto& item : *it) {
        if (!item.is_string()) throw JsonError(joinPath(path, key) + ": expected an array of strings");
        out.push_back(item.get<std::string>());
    }
    return out;
}

std::vector<int64_t> requiredIntList(const Json& object, std::string_view key, std::string_view path) {
    auto it = object.find(std::string(key));
    if (it == object.end() || !it->is_array()) throw JsonError(joinPath(path, key) + ": expected an array");
    std::vector<int64_t> out;
    for (const auto& item : *it) {
        if (item.is_number_unsigned()) {
            if (item.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
                throw JsonError(joinPath(path, key) + ": integer out of range");
            out.push_back(int64_t(item.get<uint64_t>()));
        } else if (item.is_number_integer()) {
            out.push_back(item.get<int64_t>());
        } else {
            throw JsonError(joinPath(path, key) + ": expected an array of integers");
        }
    }
    return out;
}

void putOptional(Json& object, const char* key, const std::optional<std::string>& value) {
    if (value) object[key] = *value;
}

// Truncation toward zero of a platform value; what is not finite or does not fit becomes 0.
int64_t truncated(double value) {
    if (!std::isfinite(value) || value >= 9.2e18 || value <= -9.2e18) return 0;
    return int64_t(std::trunc(value));
}

std::mutex gBuiltinQueryMutex;
std::shared_ptr<DisplayDevice::BuiltinQuery> gBuiltinQuery;

}  // namespace

std::string rawValue(CameraType value) {
    return nameOf(kCameraTypes, value);
}
std::string rawValue(CameraPosition value) {
    return nameOf(kCameraPositions, value);
}
std::string rawValue(MicrophoneType value) {
    return nameOf(kMicrophoneTypes, value);
}
std::string rawValue(DisplayType value) {
    return nameOf(kDisplayTypes, value);
}
std::string rawValue(DeviceEventType value) {
    return nameOf(kDeviceEventTypes, value);
}

template <>
std::optional<CameraType> fromRawValue<CameraType>(std::string_view raw) {
    return lookup(kCameraTypes, raw);
}
template <>
std::optional<CameraPosition> fromRawValue<CameraPosition>(std::string_view raw) {
    return lookup(kCameraPositions, raw);
}
template <>
std::optional<MicrophoneType> fromRawValue<MicrophoneType>(std::string_view raw) {
    return lookup(kMicrophoneTypes, raw);
}
template <>
std::optional<DisplayType> fromRawValue<DisplayType>(std::string_view raw) {
    return lookup(kDisplayTypes, raw);
}
template <>
std::optional<DeviceEventType> fromRawValue<DeviceEventType>(std::string_view raw) {
    return lookup(kDeviceEventTypes, raw);
}

// MARK: - Rectangles

Json rectToJson(const Rect& rect) {
    return Json::array(
        {Json::array({rect.origin.x, rect.origin.y}), Json::array({rect.size.width, rect.size.height})});
}

Rect rectFromJson(const Json& value, std::string_view path) {
    auto pair = [&](const Json& item) -> std::pair<double, double> {
        if (!item.is_array() || item.size() != 2 || !item[0].is_number() || !item[1].is_number())
            throw JsonError(std::string(path) + ": expected [[x, y], [width, height]]");
        return {item[0].get<double>(), item[1].get<double>()};
    };
    if (!value.is_array() || value.size() != 2)
        throw JsonError(std::string(path) + ": expected [[x, y], [width, height]]");
    auto [x, y] = pair(value[0]);
    auto [w, h] = pair(value[1]);
    return Rect(x, y, w, h);
}

// MARK: - CameraDevice

CameraDevice::CameraDevice(std::string id, std::string name, CameraType type, CameraPosition position,
                           bool isConnected, std::vector<std::string> supportsFormats,
                           std::optional<std::string> manufacturer, std::optional<std::string> modelID)
    : id(std::move(id)),
      name(std::move(name)),
      type(type),
      position(position),
      isConnected(isConnected),
      supportsFormats(std::move(supportsFormats)),
      manufacturer(std::move(manufacturer)),
      modelID(std::move(modelID)) {}

CameraType CameraDevice::determineCameraType(const CaptureDeviceDescription& device) {
    const std::string model = lower(device.modelID);
    const std::string name = lower(device.localizedName);
    if (has(model, "facetime") || has(model, "isight") || has(name, "facetime")) return CameraType::builtin;
    if (has(name, "continuity") || has(model, "continuity") || has(model, "iphone"))
        return CameraType::continuity;
    if (has(model, "thunderbolt") || has(name, "thunderbolt")) return CameraType::thunderbolt;
    if (has(model, "usb") || has(name, "usb")) return CameraType::usb;
    if (device.position == CameraPosition::front || device.position == CameraPosition::back)
        return CameraType::builtin;
    return CameraType::usb;
}

std::vector<std::string> CameraDevice::extractSupportedFormats(
    const std::vector<CameraFormatDescription>& formats) {
    std::set<std::string> labels;  // byte order: ascending by character code
    for (const auto& format : formats) {
        std::string resolution;
        if (format.height >= 2160)
            resolution = "4k";
        else if (format.height >= 1080)
            resolution = "1080p";
        else if (format.height >= 720)
            resolution = "720p";
        else if (format.height >= 480)
            resolution = "480p";
        else
            resolution = std::to_string(format.width) + "x" + std::to_string(format.height);
        for (double rate : format.maxFrameRates) labels.insert(resolution + std::to_string(truncated(rate)));
    }
    return {labels.begin(), labels.end()};
}

CameraDevice CameraDevice::from(const CaptureDeviceDescription& device) {
    return CameraDevice(device.uniqueID, device.localizedName, determineCameraType(device), device.position,
                        device.isConnected, extractSupportedFormats(device.formats), device.manufacturer,
                        device.modelID);
}

Json CameraDevice::toJson() const {
    Json object = {{"id", id},
                   {"name", name},
                   {"type", rawValue(type)},
                   {"position", rawValue(position)},
                   {"isConnected", isConnected},
                   {"supportsFormats", supportsFormats}};
    putOptional(object, "manufacturer", manufacturer);
    putOptional(object, "modelID", modelID);
    return object;
}

CameraDevice CameraDevice::fromJson(const Json& value) {
    const Json& object = json::requireObject(value, "CameraDevice");
    const std::string_view p = "CameraDevice";
    return CameraDevice(
        json::requiredString(object, "id", p), json::requiredString(object, "name", p),
        requiredEnum<CameraType>(object, "type", p), requiredEnum<CameraPosition>(object, "position", p),
        json::requiredBool(object, "isConnected", p), requiredStringList(object, "supportsFormats", p),
        json::optionalString(object, "manufacturer", p), json::optionalString(object, "modelID", p));
}

// MARK: - MicrophoneDevice

MicrophoneDevice::MicrophoneDevice(std::string id, std::string name, MicrophoneType type,
                                   std::vector<int64_t> sampleRates, int64_t channels, bool isConnected,
                                   bool isDefault, std::optional<std::string> manufacturer,
                                   std::optional<std::string> transportType)
    : id(std::move(id)),
      name(std::move(name)),
      type(type),
      sampleRates(std::move(sampleRates)),
      channels(channels),
      isConnected(isConnected),
      isDefault(isDefault),
      manufacturer(std::move(manufacturer)),
      transportType(std::move(transportType)) {}

MicrophoneType MicrophoneDevice::determineMicrophoneType(const CaptureDeviceDescription& device) {
    const std::string model = lower(device.modelID);
    const std::string name = lower(device.localizedName);
    if (has(model, "builtin") || has(name, "macbook") || has(name, "internal"))
        return MicrophoneType::builtin;
    if (has(model, "bluetooth") || has(name, "airpods") || has(name, "bluetooth"))
        return MicrophoneType::bluetooth;
    if (has(model, "aggregate")) return MicrophoneType::aggregate;
    return MicrophoneType::usb;
}

MicrophoneDevice MicrophoneDevice::from(const CaptureDeviceDescription& device, bool isDefault) {
    return MicrophoneDevice(device.uniqueID, device.localizedName, determineMicrophoneType(device),
                            {44100, 48000}, 1, device.isConnected, isDefault, device.manufacturer,
                            std::nullopt);
}

Json MicrophoneDevice::toJson() const {
    Json object = {{"id", id},
                   {"name", name},
                   {"type", rawValue(type)},
                   {"sampleRates", sampleRates},
                   {"channels", channels},
                   {"isConnected", isConnected},
                   {"isDefault", isDefault}};
    putOptional(object, "manufacturer", manufacturer);
    putOptional(object, "transportType", transportType);
    return object;
}

MicrophoneDevice MicrophoneDevice::fromJson(const Json& value) {
    const Json& object = json::requireObject(value, "MicrophoneDevice");
    const std::string_view p = "MicrophoneDevice";
    return MicrophoneDevice(
        json::requiredString(object, "id", p), json::requiredString(object, "name", p),
        requiredEnum<MicrophoneType>(object, "type", p), requiredIntList(object, "sampleRates", p),
        json::requiredInt(object, "channels", p), json::requiredBool(object, "isConnected", p),
        json::requiredBool(object, "isDefault", p), json::optionalString(object, "manufacturer", p),
        json::optionalString(object, "transportType", p));
}

// MARK: - DisplayDevice

DisplayDevice::DisplayDevice(std::string id, std::string name, int64_t width, int64_t height,
                             std::optional<int64_t> nativeWidth, std::optional<int64_t> nativeHeight,
                             double refreshRate, double scaleFactor, bool isConnected, bool isMain,
                             Rect frame, std::string colorSpace, int64_t bitsPerPixel)
    : id(std::move(id)),
      name(std::move(name)),
      width(width),
      height(height),
      nativeWidth(nativeWidth.value_or(width)),
      nativeHeight(nativeHeight.value_or(height)),
      refreshRate(refreshRate),
      scaleFactor(scaleFactor),
      isConnected(isConnected),
      isMain(isMain),
      frame(frame),
      colorSpace(std::move(colorSpace)),
      bitsPerPixel(bitsPerPixel) {}

std::string DisplayDevice::getDisplayName(const DisplayDescription& display) {
    if (display.productName && !display.productName->empty()) return *display.productName;
    if (display.isBuiltin) return "Built-in Display";
    if (display.connectorName && !display.connectorName->empty()) return *display.connectorName;
    if (display.vendorNumber == 1552) return "Apple Display";  // the EDID maker id of Apple monitors
    return "External Display";
}

std::string DisplayDevice::getDisplayColorSpace(const std::optional<std::string>& name) {
    if (!name) return "sRGB";
    if (has(*name, "P3")) return "Display P3";
    if (has(*name, "sRGB")) return "sRGB";
    if (has(*name, "Adobe")) return "Adobe RGB";
    return *name;
}

DisplayDevice DisplayDevice::from(const DisplayDescription& display) {
    double refreshRate = 60;
    double scaleFactor = 1;
    if (display.currentMode) {
        if (display.currentMode->refreshRate > 0 && std::isfinite(display.currentMode->refreshRate))
            refreshRate = display.currentMode->refreshRate;
        if (display.currentMode->width >= 1 && std::isfinite(display.currentMode->pixelWidth))
            scaleFactor = display.currentMode->pixelWidth / display.currentMode->width;
    }
    return DisplayDevice(std::to_string(display.displayID), getDisplayName(display),
                         truncated(display.bounds.size.width), truncated(display.bounds.size.height),
                         display.pixelsWide, display.pixelsHigh, refreshRate, scaleFactor, display.isOnline,
                         display.isMain, display.bounds, getDisplayColorSpace(display.colorSpaceName), 32);
}

std::string DisplayDevice::resolutionString() const {
    return std::to_string(width) + "x" + std::to_string(height);
}
std::string DisplayDevice::nativeResolutionString() const {
    return std::to_string(nativeWidth) + "x" + std::to_string(nativeHeight);
}
int64_t DisplayDevice::dpi() const {
    return truncated(scaleFactor * 72);
}

void DisplayDevice::setBuiltinQuery(BuiltinQuery query) {
    std::lock_guard lock(gBuiltinQueryMutex);
    gBuiltinQuery = query ? std::make_shared<BuiltinQuery>(std::move(query)) : nullptr;
}

bool DisplayDevice::isBuiltin() const {
    // A decimal unsigned 32-bit number, digits only.
    if (id.empty() || id.size() > 10) return false;
    uint64_t number = 0;
    for (char c : id) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + uint64_t(c - '0');
    }
    if (number > std::numeric_limits<uint32_t>::max()) return false;
    std::shared_ptr<BuiltinQuery> query;
    {
        std::lock_guard lock(gBuiltinQueryMutex);
        query = gBuiltinQuery;
    }
    return query && (*query)(uint32_t(number));
}

DisplayType DisplayDevice::displayType() const {
    if (isBuiltin()) return DisplayType::builtin;
    const std::string lowered = lower(name);
    if (has(lowered, "thunderbolt")) return DisplayType::thunderbolt;
    if (has(lowered, "usb")) return DisplayType::usb;
    return DisplayType::external;
}

Json DisplayDevice::toJson() const {
    return Json{{"id", id},
                {"name", name},
                {"width", width},
                {"height", height},
                {"nativeWidth", nativeWidth},
                {"nativeHeight", nativeHeight},
                {"refreshRate", refreshRate},
                {"scaleFactor", scaleFactor},
                {"isConnected", isConnected},
                {"isMain", isMain},
                {"frame", rectToJson(frame)},
                {"colorSpace", colorSpace},
                {"bitsPerPixel", bitsPerPixel}};
}

DisplayDevice DisplayDevice::fromJson(const Json& value) {
    const Json& object = json::requireObject(value, "DisplayDevice");
    const std::string_view p = "DisplayDevice";
    auto frameIt = object.find("frame");
    if (frameIt == object.end()) throw JsonError("DisplayDevice.frame: missing");
    return DisplayDevice(
        json::requiredString(object, "id", p), json::requiredString(object, "name", p),
        json::requiredInt(object, "width", p), json::requiredInt(object, "height", p),
        json::requiredInt(object, "nativeWidth", p), json::requiredInt(object, "nativeHeight", p),
        json::requiredDouble(object, "refreshRate", p), json::requiredDouble(object, "scaleFactor", p),
        json::requiredBool(object, "isConnected", p), json::requiredBool(object, "isMain", p),
        rectFromJson(*frameIt, "DisplayDevice.frame"), json::requiredString(object, "colorSpace", p),
        json::requiredInt(object, "bitsPerPixel", p));
}

// MARK: - WindowBounds, WindowInfo

Json WindowBounds::toJson() const {
    return Json{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

WindowBounds WindowBounds::fromJson(const Json& value, std::string_view path) {
    const Json& object = json::requireObject(value, path);
    return WindowBounds{json::requiredInt(object, "x", path), json::requiredInt(object, "y", path),
                        json::requiredInt(object, "width", path), json::requiredInt(object, "height", path)};
}

WindowInfo::WindowInfo(uint32_t windowId, std::string appName, std::optional<std::string> appBundleId,
                       std::string title, WindowBounds bounds, std::string displayId, bool isOnScreen,
                       int64_t layer)
    : id(std::to_string(windowId)),
      windowId(windowId),
      appName(std::move(appName)),
      appBundleId(std::move(appBundleId)),
      title(std::move(title)),
      bounds(bounds),
      displayId(std::move(displayId)),
      isOnScreen(isOnScreen),
      layer(layer) {}

WindowInfo WindowInfo::from(const WindowDescription& window, std::string displayId) {
    WindowBounds bounds{truncated(window.frame.origin.x), truncated(window.frame.origin.y),
                        truncated(window.frame.size.width), truncated(window.frame.size.height)};
    return WindowInfo(window.windowID, window.owningApplicationName.value_or("Unknown"),
                      window.owningBundleIdentifier, window.title.value_or(""), bounds, std::move(displayId),
                      window.isOnScreen, window.windowLayer);
}

Json WindowInfo::toJson() const {
    Json object = {{"id", id},
                   {"windowId", windowId},
                   {"appName", appName},
                   {"title", title},
                   {"bounds", bounds.toJson()},
                   {"displayId", displayId},
                   {"isOnScreen", isOnScreen},
                   {"layer", layer}};
    putOptional(object, "appBundleId", appBundleId);
    return object;
}

WindowInfo WindowInfo::fromJson(const Json& value) {
    const Json& object = json::requireObject(value, "WindowInfo");
    const std::string_view p = "WindowInfo";
    uint64_t windowId = json::requiredUInt(object, "windowId", p);
    if (windowId > std::numeric_limits<uint32_t>::max()) throw JsonError("WindowInfo.windowId: out of range");
    auto boundsIt = object.find("bounds");
    if (boundsIt == object.end()) throw JsonError("WindowInfo.bounds: missing");
    WindowInfo info(uint32_t(windowId), json::requiredString(object, "appName", p),
                    json::optionalString(object, "appBundleId", p), json::requiredString(object, "title", p),
                    WindowBounds::fromJson(*boundsIt, "WindowInfo.bounds"),
                    json::requiredString(object, "displayId", p), json::requiredBool(object, "isOnScreen", p),
                    json::requiredInt(object, "layer", p));
    info.id = json::requiredString(object, "id", p);  // the stored text wins
    return info;
}

// MARK: - RegionCapture

bool RegionCapture::validate() const {
    return width >= 1 && height >= 1 && width % 2 == 0 && height % 2 == 0;
}

Json RegionCapture::toJson() const {
    return Json{{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"displayId", displayId}};
}

RegionCapture RegionCapture::fromJson(const Json& value) {
    const Json& object = json::requireObject(value, "RegionCapture");
    const std::string_view p = "RegionCapture";
    return RegionCapture{json::requiredInt(object, "x", p), json::requiredInt(object, "y", p),
                         json::requiredInt(object, "width", p), json::requiredInt(object, "height", p),
                         json::requiredString(object, "displayId", p)};
}

// MARK: - DeviceEvent

DeviceEvent::DeviceEvent(DeviceEventType eventType, std::string deviceType, std::string deviceId,
                         std::string deviceName)
    : eventType(eventType),
      deviceType(std::move(deviceType)),
      deviceId(std::move(deviceId)),
      deviceName(std::move(deviceName)),
      timestamp(std::chrono::system_clock::now()) {}

Json DeviceEvent::toJson() const {
    return Json{{"eventType", rawValue(eventType)},
                {"deviceType", deviceType},
                {"deviceId", deviceId},
                {"deviceName", deviceName},
                {"timestamp", json::toReferenceSeconds(timestamp)}};
}

DeviceEvent DeviceEvent::fromJson(const Json& value) {
    const Json& object = json::requireObject(value, "DeviceEvent");
    const std::string_view p = "DeviceEvent";
    DeviceEvent event;
    event.eventType = requiredEnum<DeviceEventType>(object, "eventType", p);
    event.deviceType = json::requiredString(object, "deviceType", p);
    event.deviceId = json::requiredString(object, "deviceId", p);
    event.deviceName = json::requiredString(object, "deviceName", p);
    event.timestamp = json::fromReferenceSeconds(json::requiredDouble(object, "timestamp", p));
    return event;
}

// MARK: - SystemCapabilities

SystemCapabilities SystemCapabilities::forVersion(int major, int minor, int patch) {
    SystemCapabilities caps;
    caps.macOSVersion = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    caps.supportsScreenCaptureKitAudio = major >= 13;
    caps.supportsHDRCapture = major >= 14;
    caps.supportsContinuityCamera = major >= 13;
    return caps;
}

SystemCapabilities SystemCapabilities::current() {
    int major = 0, minor = 0, patch = 0;
    struct utsname name {};
    if (uname(&name) == 0) std::sscanf(name.release, "%d.%d.%d", &major, &minor, &patch);
    SystemCapabilities caps;
    caps.macOSVersion = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    // The kernel's version says nothing of these; they are what the Linux back ends provide.
    caps.supportsScreenCaptureKitAudio = true;  // the default sink's monitor through PulseAudio
    caps.supportsHDRCapture = false;
    caps.supportsContinuityCamera = false;
    return caps;
}

Json SystemCapabilities::toJson() const {
    return Json{{"macOSVersion", macOSVersion},
                {"supportsScreenCaptureKitAudio", supportsScreenCaptureKitAudio},
                {"supportsHDRCapture", supportsHDRCapture},
                {"supportsContinuityCamera", supportsContinuityCamera}};
}

SystemCapabilities SystemCapabilities::fromJson(const Json& value) {
    const Json& object = json::requireObject(value, "SystemCapabilities");
    const std::string_view p = "SystemCapabilities";
    SystemCapabilities caps;
    caps.macOSVersion = json::requiredString(object, "macOSVersion", p);
    caps.supportsScreenCaptureKitAudio = json::requiredBool(object, "supportsScreenCaptureKitAudio", p);
    caps.supportsHDRCapture = json::requiredBool(object, "supportsHDRCapture", p);
    caps.supportsContinuityCamera = json::requiredBool(object, "supportsContinuityCamera", p);
    return caps;
}

}  // namespace doziv
