#include "Device/DeviceTypes.h"
#include "Device/Linux/X11Desktop.h"

#include <gtest/gtest.h>

using namespace doziv;

namespace {
CaptureDeviceDescription device(std::string name, std::string model,
                                CameraPosition position = CameraPosition::unspecified) {
    CaptureDeviceDescription d;
    d.uniqueID = "id";
    d.localizedName = std::move(name);
    d.modelID = std::move(model);
    d.position = position;
    return d;
}
}  // namespace

TEST(DeviceTypes, CameraClassification) {
    struct Case {
        const char* name;
        const char* model;
        CameraPosition position;
        CameraType expected;
    };
    const Case cases[] = {
        {"FaceTime HD Camera", "UVC 1234", CameraPosition::unspecified, CameraType::builtin},
        {"Camera", "iPhone15,2", CameraPosition::unspecified, CameraType::continuity},
        {"USB Camera", "x", CameraPosition::unspecified, CameraType::usb},
        {"Cam", "iphone usb", CameraPosition::unspecified, CameraType::continuity},
        {"Cam", "Thunderbolt dock", CameraPosition::unspecified, CameraType::thunderbolt},
        {"External", "acme", CameraPosition::unspecified, CameraType::usb},
        {"External", "acme", CameraPosition::front, CameraType::builtin},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CameraDevice::determineCameraType(device(c.name, c.model, c.position)), c.expected)
            << c.name;
}

TEST(DeviceTypes, MicrophoneClassification) {
    struct Case {
        const char* name;
        const char* model;
        MicrophoneType expected;
    };
    const Case cases[] = {
        {"AirPods Pro", "x", MicrophoneType::bluetooth},
        {"MacBook Pro Microphone", "x", MicrophoneType::builtin},
        {"Built-in Audio", "pci internal builtin", MicrophoneType::builtin},
        {"My aggregate device", "x", MicrophoneType::usb},
        {"Mix", "Aggregate", MicrophoneType::aggregate},
        {"USB Mic", "usb", MicrophoneType::usb},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MicrophoneDevice::determineMicrophoneType(device(c.name, c.model)), c.expected) << c.name;
}

TEST(DeviceTypes, FormatLabelsAreDedupedAndSortedByCharacterCode) {
    std::vector<CameraFormatDescription> formats = {{1920, 1080, {30, 60}}, {1280, 720, {30}},
                                                    {640, 480, {29.97}},    {352, 288, {15}},
                                                    {1920, 1080, {30}},     {3840, 2160, {30}}};
    EXPECT_EQ(CameraDevice::extractSupportedFormats(formats),
              (std::vector<std::string>{"1080p30", "1080p60", "352x28815", "480p29", "4k30", "720p30"}));
    EXPECT_TRUE(CameraDevice::extractSupportedFormats({}).empty());
}

TEST(DeviceTypes, CameraJsonRoundTripAndStrictDecoding) {
    CameraDevice camera("cam-1", "Cam", CameraType::usb, CameraPosition::unspecified, true, {"720p30"});
    Json encoded = camera.toJson();
    EXPECT_FALSE(encoded.contains("manufacturer"));
    EXPECT_FALSE(encoded.contains("modelID"));
    EXPECT_EQ(CameraDevice::fromJson(encoded), camera);

    Json badType = encoded;
    badType["type"] = "USB";
    EXPECT_THROW(CameraDevice::fromJson(badType), JsonError);
    Json builtinCapital = encoded;
    builtinCapital["type"] = "builtIn";
    EXPECT_THROW(CameraDevice::fromJson(builtinCapital), JsonError);
    Json noFormats = encoded;
    noFormats.erase("supportsFormats");
    EXPECT_THROW(CameraDevice::fromJson(noFormats), JsonError);
    Json nullName = encoded;
    nullName["name"] = nullptr;
    EXPECT_THROW(CameraDevice::fromJson(nullName), JsonError);
    Json extra = encoded;
    extra["unknownKey"] = 1;
    EXPECT_EQ(CameraDevice::fromJson(extra), camera);
}

TEST(DeviceTypes, MicrophoneWithoutChannelsDoesNotDecode) {
    MicrophoneDevice mic("m", "Mic", MicrophoneType::usb, {44100, 48000}, 1, true, false);
    Json encoded = mic.toJson();
    EXPECT_EQ(MicrophoneDevice::fromJson(encoded), mic);
    encoded.erase("channels");
    EXPECT_THROW(MicrophoneDevice::fromJson(encoded), JsonError);
    Json fraction = mic.toJson();
    fraction["channels"] = 1.5;
    EXPECT_THROW(MicrophoneDevice::fromJson(fraction), JsonError);
}

TEST(DeviceTypes, DisplayFrameIsNestedArraysAndEqualityCoversEveryField) {
    DisplayDevice a("1", "Display", 800, 600, std::nullopt, std::nullopt, 60, 1, true, true,
                    Rect(0, 0, 800, 600), "sRGB", 32);
    EXPECT_EQ(a.nativeWidth, 800);
    EXPECT_EQ(a.nativeHeight, 600);
    Json encoded = a.toJson();
    EXPECT_EQ(json::dump(encoded["frame"]), "[[0.0,0.0],[800.0,600.0]]");
    EXPECT_EQ(DisplayDevice::fromJson(encoded), a);
    DisplayDevice b = a;
    b.isConnected = false;
    EXPECT_NE(a, b);
}

TEST(DeviceTypes, DisplayDerivedProperties) {
    DisplayDescription d;
    d.displayID = 7;
    d.bounds = Rect(0, 0, 800, 500);
    d.currentMode = DisplayModeDescription{0, 800, 1600};
    DisplayDevice display = DisplayDevice::from(d);
    EXPECT_EQ(display.scaleFactor, 2);
    EXPECT_EQ(display.dpi(), 144);
    EXPECT_TRUE(display.isRetina());
    EXPECT_TRUE(display.isHiDPI());
    EXPECT_EQ(display.refreshRate, 60);  // 0 reported
    EXPECT_FALSE(display.isProMotion());
    EXPECT_EQ(display.name, "External Display");
    EXPECT_EQ(display.resolutionString(), "800x500");

    display.scaleFactor = 1.5;
    EXPECT_EQ(display.dpi(), 108);
    EXPECT_FALSE(display.isRetina());
    display.refreshRate = 120;
    EXPECT_TRUE(display.isProMotion());

    DisplayDevice named("", "LG Thunderbolt", 1, 1, {}, {}, 60, 1, true, false, Rect(), "sRGB", 32);
    EXPECT_FALSE(named.isBuiltin());
    EXPECT_EQ(named.displayType(), DisplayType::thunderbolt);
    named.name = "Dell USB-C";
    EXPECT_EQ(named.displayType(), DisplayType::usb);
    named.id = "abc";
    named.name = "Dell";
    EXPECT_EQ(named.displayType(), DisplayType::external);
}

TEST(DeviceTypes, DisplayNameAndColorSpaceRules) {
    struct Case {
        bool isBuiltin;
        std::optional<std::string> productName, connectorName;
        uint32_t vendorNumber;
        std::string expected;
    };
    const Case cases[] = {
        {true, "LQ156M1JW25", "eDP-1", 0, "LQ156M1JW25"},  // a laptop panel names itself
        {true, std::nullopt, "eDP-1", 0, "Built-in Display"},
        {true, "", "LVDS-1", 0, "Built-in Display"},
        {false, "DELL U2720Q", "DP-1", 0, "DELL U2720Q"},
        {false, std::nullopt, "HDMI-2", 0, "HDMI-2"},
        {false, std::nullopt, std::nullopt, 1552, "Apple Display"},
        {false, std::nullopt, std::nullopt, 0, "External Display"},
    };
    for (const auto& c : cases) {
        DisplayDescription d;
        d.isBuiltin = c.isBuiltin;
        d.productName = c.productName;
        d.connectorName = c.connectorName;
        d.vendorNumber = c.vendorNumber;
        EXPECT_EQ(DisplayDevice::getDisplayName(d), c.expected) << c.expected;
    }

    EXPECT_EQ(DisplayDevice::getDisplayColorSpace(std::nullopt), "sRGB");
    EXPECT_EQ(DisplayDevice::getDisplayColorSpace("kCGColorSpaceDisplayP3"), "Display P3");
    EXPECT_EQ(DisplayDevice::getDisplayColorSpace("SRGB IEC"), "SRGB IEC");
    EXPECT_EQ(DisplayDevice::getDisplayColorSpace("Adobe RGB (1998)"), "Adobe RGB");
}

TEST(DeviceTypes, WindowIdFollowsWindowNumberButDecodingKeepsStoredText) {
    WindowInfo info(42, "App", std::nullopt, "", WindowBounds{1, 2, 300, 200}, "0", true, 0);
    EXPECT_EQ(info.id, "42");
    Json encoded = info.toJson();
    EXPECT_FALSE(encoded.contains("appBundleId"));
    EXPECT_EQ(WindowInfo::fromJson(encoded), info);
    encoded["id"] = "other";
    EXPECT_EQ(WindowInfo::fromJson(encoded).id, "other");
    Json negative = info.toJson();
    negative["windowId"] = -1;
    EXPECT_THROW(WindowInfo::fromJson(negative), JsonError);

    WindowDescription w;
    w.windowID = 9;
    w.frame = Rect(10.9, -3.7, 50.9, 100.2);
    WindowInfo built = WindowInfo::from(w, "3");
    EXPECT_EQ(built.appName, "Unknown");
    EXPECT_EQ(built.title, "");
    EXPECT_EQ(built.bounds, (WindowBounds{10, -3, 50, 100}));
}

TEST(DeviceTypes, RegionValidation) {
    struct Case {
        int64_t w, h;
        bool valid;
    };
    for (auto c : {Case{1920, 1080, true}, Case{1921, 1080, false}, Case{0, 100, false}, Case{-2, 100, false},
                   Case{2, 2, true}})
        EXPECT_EQ((RegionCapture{-5, 7, c.w, c.h, "x"}.validate()), c.valid) << c.w << "x" << c.h;
}

TEST(DeviceTypes, EnumerationsRoundTripTheirRawTexts) {
    EXPECT_EQ(rawValue(DisplayType::virtual_), "virtual");
    EXPECT_EQ(fromRawValue<DisplayType>("virtual"), DisplayType::virtual_);
    EXPECT_EQ(fromRawValue<MicrophoneType>("audioInterface"), MicrophoneType::audioInterface);
    EXPECT_FALSE(fromRawValue<CameraPosition>("Front"));
    EXPECT_EQ(rawValue(DeviceEventType::configurationChanged), "configurationChanged");
}

TEST(DeviceTypes, DeviceEventTimestampIsReferenceSeconds) {
    DeviceEvent event(DeviceEventType::connected, "camera", "cam", "Cam");
    Json encoded = event.toJson();
    ASSERT_TRUE(encoded["timestamp"].is_number());
    EXPECT_GT(encoded["timestamp"].get<double>(), 7e8);  // after 2023
    DeviceEvent decoded = DeviceEvent::fromJson(encoded);
    EXPECT_EQ(decoded.deviceType, "camera");
}

TEST(DeviceTypes, SystemCapabilitiesVersionRule) {
    auto a = SystemCapabilities::forVersion(13, 6, 1);
    EXPECT_EQ(a.macOSVersion, "13.6.1");
    EXPECT_TRUE(a.supportsScreenCaptureKitAudio);
    EXPECT_TRUE(a.supportsContinuityCamera);
    EXPECT_FALSE(a.supportsHDRCapture);
    EXPECT_TRUE(SystemCapabilities::forVersion(14, 0, 0).supportsHDRCapture);
    EXPECT_FALSE(SystemCapabilities::current().macOSVersion.empty());
}

TEST(DeviceTypes, EdidNameAndModeRefresh) {
    uint8_t edid[128] = {};
    edid[8] = 0x10;
    edid[9] = 0xAC;
    uint8_t* d = edid + 72;
    d[3] = 0xFC;
    const char name[] = "DELL U2720Q\n ";
    std::memcpy(d + 5, name, 13);
    EXPECT_EQ(edidMonitorName(edid, sizeof edid), "DELL U2720Q");
    EXPECT_EQ(edidVendorNumber(edid, sizeof edid), 0x10ACu);
    EXPECT_FALSE(edidMonitorName(edid, 64));
    EXPECT_NEAR(modeRefreshRate(148500000, 2200, 1125, false, false), 60.0, 1e-9);
    EXPECT_EQ(modeRefreshRate(1, 0, 0, false, false), 0);
    EXPECT_EQ(layerForWindowType(""), 0);
    EXPECT_EQ(layerForWindowType("_NET_WM_WINDOW_TYPE_DIALOG"), 0);
    EXPECT_LT(layerForWindowType("_NET_WM_WINDOW_TYPE_DESKTOP"), 0);
    EXPECT_GT(layerForWindowType("_NET_WM_WINDOW_TYPE_DOCK"), 0);
}
