#pragma once
// The capture library's device records: displays, windows, regions, cameras, microphones, hot-plug
// events and the running system's capabilities, with their JSON form.
//
// JSON: keys are the field names; optional fields are left out when absent; enumerations are their raw
// texts. Decoding is strict: a missing required key, a null, a wrong type or an out-of-range number
// throws JsonError and nothing is half-built. Objects are written with sorted keys (our one JSON form).
#include "Utilities/Geometry.h"
#include "Utilities/Json.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// MARK: - Enumerations

enum class CameraType { builtin, usb, thunderbolt, continuity, unknown };
enum class CameraPosition { front, back, unspecified };
enum class MicrophoneType { builtin, usb, bluetooth, audioInterface, aggregate, unknown };
enum class DisplayType { builtin, external, thunderbolt, usb, virtual_ };
enum class DeviceEventType { connected, disconnected, becameDefault, configurationChanged };

std::string rawValue(CameraType value);
std::string rawValue(CameraPosition value);
std::string rawValue(MicrophoneType value);
std::string rawValue(DisplayType value);
std::string rawValue(DeviceEventType value);

// Case-sensitive; a text that names no case gives nullopt.
template <typename E>
std::optional<E> fromRawValue(std::string_view raw);
template <>
std::optional<CameraType> fromRawValue<CameraType>(std::string_view raw);
template <>
std::optional<CameraPosition> fromRawValue<CameraPosition>(std::string_view raw);
template <>
std::optional<MicrophoneType> fromRawValue<MicrophoneType>(std::string_view raw);
template <>
std::optional<DisplayType> fromRawValue<DisplayType>(std::string_view raw);
template <>
std::optional<DeviceEventType> fromRawValue<DeviceEventType>(std::string_view raw);

// MARK: - Platform descriptions the builders read
//
// The builders take these plain descriptions, filled by the Linux back ends (V4L2, PulseAudio, RandR,
// EWMH), so the classification rules stay testable without hardware.

struct CameraFormatDescription {
    int width = 0;
    int height = 0;
    std::vector<double> maxFrameRates;  // one per supported frame-rate range
};

struct CaptureDeviceDescription {
    std::string uniqueID;
    std::string localizedName;
    std::string modelID;
    std::string manufacturer;
    CameraPosition position = CameraPosition::unspecified;
    bool isConnected = true;
    std::vector<CameraFormatDescription> formats;  // cameras only
};

struct DisplayModeDescription {
    double refreshRate = 0;  // Hz; 0 when the mode gives none
    double width = 0;        // points
    double pixelWidth = 0;
};

struct DisplayDescription {
    uint32_t displayID = 0;
    bool isBuiltin = false;
    std::optional<std::string> productName;    // the monitor's own name (EDID descriptor 0xFC)
    std::optional<std::string> connectorName;  // where it is plugged in: "eDP-1", "HDMI-2"
    uint32_t vendorNumber = 0;
    Rect bounds;  // global display coordinates, points, origin top-left of the main display
    int64_t pixelsWide = 0;
    int64_t pixelsHigh = 0;
    std::optional<DisplayModeDescription> currentMode;
    bool isOnline = true;
    bool isMain = false;
    std::optional<std::string> colorSpaceName;
};

struct WindowDescription {
    uint32_t windowID = 0;
    std::optional<std::string> owningApplicationName;  // none: no owning application
    std::optional<std::string> owningBundleIdentifier;
    std::optional<std::string> title;
    Rect frame;  // global display coordinates, points
    bool isOnScreen = false;
    int64_t windowLayer = 0;
};

// MARK: - Records

struct CameraDevice {
    std::string id;
    std::string name;
    CameraType type = CameraType::unknown;
    CameraPosition position = CameraPosition::unspecified;
    bool isConnected = false;
    std::vector<std::string> supportsFormats;
    std::optional<std::string> manufacturer;
    std::optional<std::string> modelID;

    CameraDevice() = default;
    CameraDevice(std::string id, std::string name, CameraType type, CameraPosition position, bool isConnected,
                 std::vector<std::string> supportsFormats,
                 std::optional<std::string> manufacturer = std::nullopt,
                 std::optional<std::string> modelID = std::nullopt);

    static CameraDevice from(const CaptureDeviceDescription& device);
    static CameraType determineCameraType(const CaptureDeviceDescription& device);
    static std::vector<std::string> extractSupportedFormats(
        const std::vector<CameraFormatDescription>& formats);

    Json toJson() const;
    static CameraDevice fromJson(const Json& json);
    friend bool operator==(const CameraDevice&, const CameraDevice&) = default;
};

struct MicrophoneDevice {
    std::string id;
    std::string name;
    MicrophoneType type = MicrophoneType::unknown;
    std::vector<int64_t> sampleRates;
    int64_t channels = 0;
    bool isConnected = false;
    bool isDefault = false;
    std::optional<std::string> manufacturer;
    std::optional<std::string> transportType;

    MicrophoneDevice() = default;
    MicrophoneDevice(std::string id, std::string name, MicrophoneType type, std::vector<int64_t> sampleRates,
                     int64_t channels, bool isConnected, bool isDefault,
                     std::optional<std::string> manufacturer = std::nullopt,
                     std::optional<std::string> transportType = std::nullopt);

    // Sample rates [44100, 48000] and one channel, as the capture path delivers; the device is not asked.
    static MicrophoneDevice from(const CaptureDeviceDescription& device, bool isDefault);
    static MicrophoneType determineMicrophoneType(const CaptureDeviceDescription& device);

    Json toJson() const;
    static MicrophoneDevice fromJson(const Json& json);
    friend bool operator==(const MicrophoneDevice&, const MicrophoneDevice&) = default;
};

struct DisplayDevice {
    std::string id;  // the RandR output id in decimal (see DisplayList)
    std::string name;
    int64_t width = 0;
    int64_t height = 0;
    int64_t nativeWidth = 0;
    int64_t nativeHeight = 0;
    double refreshRate = 60;
    double scaleFactor = 1;
    bool isConnected = false;
    bool isMain = false;
    Rect frame;
    std::string colorSpace = "sRGB";
    int64_t bitsPerPixel = 32;

    DisplayDevice() = default;
    // An absent native size is the point size.
    DisplayDevice(std::string id, std::string name, int64_t width, int64_t height,
                  std::optional<int64_t> nativeWidth, std::optional<int64_t> nativeHeight, double refreshRate,
                  double scaleFactor, bool isConnected, bool isMain, Rect frame, std::string colorSpace,
                  int64_t bitsPerPixel);

    static DisplayDevice from(const DisplayDescription& display);
    // The monitor's own name; else "Built-in Display" for a laptop panel, the connector for others.
    static std::string getDisplayName(const DisplayDescription& display);
    static std::string getDisplayColorSpace(const std::optional<std::string>& colorSpaceName);

    // Derived, neither stored nor encoded.
    std::string resolutionString() const;
    std::string nativeResolutionString() const;
    int64_t dpi() const;
    bool isRetina() const { return scaleFactor >= 2; }
    bool isHiDPI() const { return scaleFactor > 1; }
    bool isProMotion() const { return refreshRate > 60; }
    bool isBuiltin() const;  // asks the platform at each read
    DisplayType displayType() const;

    // How isBuiltin asks the platform (installed by the display back end; none answers false).
    using BuiltinQuery = std::function<bool(uint32_t displayID)>;
    static void setBuiltinQuery(BuiltinQuery query);

    Json toJson() const;
    static DisplayDevice fromJson(const Json& json);
    friend bool operator==(const DisplayDevice&, const DisplayDevice&) = default;
};

struct WindowBounds {
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;

    Rect cgRect() const { return Rect(double(x), double(y), double(width), double(height)); }
    Json toJson() const;
    static WindowBounds fromJson(const Json& json, std::string_view path = "bounds");
    friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

struct WindowInfo {
    std::string id;  // decimal text of windowId; decoding keeps the stored text
    uint32_t windowId = 0;
    std::string appName;
    std::optional<std::string> appBundleId;  // WM_CLASS class on X11
    std::string title;
    WindowBounds bounds;
    std::string displayId;
    bool isOnScreen = false;
    int64_t layer = 0;

    WindowInfo() = default;
    WindowInfo(uint32_t windowId, std::string appName, std::optional<std::string> appBundleId,
               std::string title, WindowBounds bounds, std::string displayId, bool isOnScreen, int64_t layer);

    static WindowInfo from(const WindowDescription& window, std::string displayId);

    Json toJson() const;
    static WindowInfo fromJson(const Json& json);
    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

struct RegionCapture {
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;
    std::string displayId;

    Rect cgRect() const { return Rect(double(x), double(y), double(width), double(height)); }
    // Width and height at least 1 and both even; position and display are not examined.
    bool validate() const;

    Json toJson() const;
    static RegionCapture fromJson(const Json& json);
    friend bool operator==(const RegionCapture&, const RegionCapture&) = default;
};

struct DeviceEvent {
    DeviceEventType eventType = DeviceEventType::connected;
    std::string deviceType;  // "camera", "microphone" or "unknown"
    std::string deviceId;
    std::string deviceName;
    std::chrono::system_clock::time_point timestamp;

    DeviceEvent() = default;
    // Stamps `timestamp` with the current time.
    DeviceEvent(DeviceEventType eventType, std::string deviceType, std::string deviceId,
                std::string deviceName);

    Json toJson() const;  // timestamp as seconds since 2001-01-01
    static DeviceEvent fromJson(const Json& json);
};

// What the running system supports. On Linux `macOSVersion` carries the kernel release
// (major.minor.patch) and the flags tell what this build's back ends provide.
struct SystemCapabilities {
    std::string macOSVersion;
    bool supportsScreenCaptureKitAudio = false;  // system audio: the monitor of the default sink
    bool supportsHDRCapture = false;
    bool supportsContinuityCamera = false;

    // A fresh snapshot on every call; nothing is cached.
    static SystemCapabilities current();
    // The version rule: system audio and continuity from major 13, HDR from 14.
    static SystemCapabilities forVersion(int major, int minor, int patch);

    Json toJson() const;
    static SystemCapabilities fromJson(const Json& json);
};

// A rectangle as [[x, y], [width, height]] of doubles.
Json rectToJson(const Rect& rect);
Rect rectFromJson(const Json& json, std::string_view path);

}  // namespace doziv
