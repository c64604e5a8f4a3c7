#include "TimelineFixture.h"

#include "ZoomTimeline/CameraSceneLayout.h"
#include "ZoomTimeline/ZoomCameraScene.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomCameraZoomResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace doziv::test {
namespace {

using K = CameraSceneLayout::Kind;
using Side = CameraSceneSide;

CameraSceneLayout layoutOf(const char* text) {
    return CameraSceneLayout::fromJson(Json(text));
}

void expectRect(const std::optional<Rect>& actual, Rect expected, const std::string& label) {
    ASSERT_TRUE(actual) << label;
    EXPECT_NEAR(actual->origin.x, expected.origin.x, 1e-4) << label;
    EXPECT_NEAR(actual->origin.y, expected.origin.y, 1e-4) << label;
    EXPECT_NEAR(actual->size.width, expected.size.width, 1e-4) << label;
    EXPECT_NEAR(actual->size.height, expected.size.height, 1e-4) << label;
}

TEST(CameraSceneLayouts, RawStringsReadToTheirCasesAndEveryOtherStringIsKeptVerbatim) {
    struct Case {
        const char* text;
        K kind;
    };
    const Case cases[] = {
        {"corner:topLeading", K::corner},
        {"split:trailing", K::split},
        {"splitLarge:leading", K::splitLarge},
        {"split2:leading", K::split2},
        {"floatingCard2:trailing", K::floatingCard2},
        {"stage:trailing", K::stageTrailing},
        {"stage2:trailing", K::stage2Trailing},
        {"stage", K::stage},
        {"asRecorded", K::asRecorded},
        {"hidden", K::hidden},
        {"cameraFull", K::cameraFull},
        {"floatingCard", K::floatingCard},
        {"", K::unknown},
        {"Stage", K::unknown},
        {"split:", K::unknown},
        {"corner:middle", K::unknown},
        {"corner:", K::unknown},
    };
    for (const auto& c : cases) {
        const auto layout = layoutOf(c.text);
        EXPECT_EQ(layout.kind(), c.kind) << c.text;
        EXPECT_EQ(layout.toJson(), Json(c.text)) << c.text;
        EXPECT_EQ(layout.isDirected(), c.kind != K::unknown && c.kind != K::asRecorded) << c.text;
    }
    EXPECT_EQ(layoutOf("corner:topLeading").cornerValue(), CameraSceneCorner::topLeading);
    EXPECT_THROW(CameraSceneLayout::fromJson(Json(7)), JsonError);
    EXPECT_FALSE(
        layoutOf("corner:middle").bubbleRect({0, 0, 1920, 1080}, std::nullopt, false, 0.035, std::nullopt));
}

TEST(CameraSceneLayouts, SplitAndPaddingFractionsResolveAsTheStudioShowsThem) {
    struct Case {
        CameraSceneLayout layout;
        std::optional<double> track, scene;
        double expected;
    };
    const Case cases[] = {
        {CameraSceneLayout::split(Side::leading), std::nullopt, 0.5, 0.45},
        {CameraSceneLayout::splitLarge(Side::leading), 0.4, 0.3, 0.5},
        {CameraSceneLayout::splitLarge(Side::leading), 0.4, std::nullopt, 0.4},
        {CameraSceneLayout::split(Side::leading), std::nullopt, 0.2, 0.38},
        {CameraSceneLayout::split2(Side::leading), 0.1, std::nullopt, 0.25},
        {CameraSceneLayout::corner(CameraSceneCorner::topLeading), 0.4, 0.4, 0.3},
        {CameraSceneLayout::split(Side::leading), std::numeric_limits<double>::quiet_NaN(), std::nullopt,
         0.38},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.layout.resolvedSplitFraction(c.track, c.scene), c.expected) << c.layout.rawValue();
    EXPECT_DOUBLE_EQ(CameraSceneLayout::resolvedPaddingFraction(std::nullopt), 0.035);
    EXPECT_DOUBLE_EQ(CameraSceneLayout::resolvedPaddingFraction(0), 0.02);
    EXPECT_DOUBLE_EQ(CameraSceneLayout::resolvedPaddingFraction(0.1), 0.08);
}

TEST(CameraSceneLayouts, GeometryOnAFullHdFrameGivesTheWorkedRectangles) {
    const Rect frame{0, 0, 1920, 1080};
    struct Case {
        const char* layout;
        bool padded;
        std::optional<Rect> camera, screen;
    };
    const std::optional<Rect> none;
    const Case cases[] = {
        {"corner:bottomTrailing", false, Rect{1516.8, 676.8, 345.6, 345.6}, none},
        {"split:leading", false, Rect{0, 0, 729, 1080}, Rect{729, 0, 1191, 1080}},
        {"split2:leading", false, Rect{67, 201.375, 515, 677.25}, Rect{649, 201.375, 1204, 677.25}},
        {"stage", false, Rect{38.4, 542.4, 499.2, 499.2}, Rect{134.4, 134.4, 1651.2, 811.2}},
        {"stage2", false, Rect{38.4, 657.6, 384, 384}, Rect{134.4, 134.4, 1651.2, 811.2}},
        {"floatingCard2:trailing", false, Rect{1248, 676.8, 614.4, 345.6}, none},
        {"floatingCard", false, Rect{1324.8, 484.8, 537.6, 537.6}, none},
        {"cameraFull", true, frame, none},
        {"hidden", false, none, none},
        {"asRecorded", false, none, none},
    };
    for (const auto& c : cases) {
        const auto layout = layoutOf(c.layout);
        const auto camera = layout.bubbleRect(frame, std::nullopt, c.padded, 0.035, std::nullopt);
        const auto screen = layout.screenCardRect(frame, c.padded, 0.035, std::nullopt, 1);
        if (c.camera)
            expectRect(camera, *c.camera, std::string(c.layout) + " camera");
        else
            EXPECT_FALSE(camera) << c.layout;
        if (c.screen)
            expectRect(screen, *c.screen, std::string(c.layout) + " screen");
        else
            EXPECT_FALSE(screen) << c.layout;
    }
    const Rect fitted = CameraSceneLayout::paddedFittedScreenRect(frame, 0.035);
    expectRect(fitted, Rect{119.4667, 67.2, 1681.0667, 945.6}, "padded and fitted");
    const double side = 0.18 * fitted.width();
    expectRect(layoutOf("corner:bottomTrailing").bubbleRect(frame, std::nullopt, true, 0.035, std::nullopt),
               CameraSceneLayout::cornerRect(side, CameraSceneCorner::bottomTrailing, fitted),
               "padded corner");
    const auto grid = CameraSceneLayout::split2GutterGrid(Side::leading, 0.3, Rect{0, 0, 40, 30}, 0.08);
    EXPECT_DOUBLE_EQ(grid.first.origin.x, 3);                              // gap 3
    EXPECT_DOUBLE_EQ(grid.first.size.width + grid.second.size.width, 31);  // available width
}

TEST(CameraSceneLayouts, StageLayoutsOnDegenerateFramesPlaceNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    for (Rect frame : {Rect{0, 0, 0, 0}, Rect{0, 0, inf, 100}, Rect{std::nan(""), 0, 100, 100}}) {
        EXPECT_FALSE(layoutOf("stage").bubbleRect(frame, std::nullopt, false, 0.035, std::nullopt));
        EXPECT_FALSE(layoutOf("stage2:trailing").screenCardRect(frame, false, 0.035, std::nullopt, 1));
    }
    // A very tall frame still gets a screen card, from the fallback inset.
    EXPECT_TRUE(layoutOf("stage").screenCardRect(Rect{0, 0, 100, 2000}, false, 0.035, std::nullopt, 20));
}

const char* kStyle = R"({"shape":"circle","cornerRadiusFraction":0.5,"borderWidth":2,"shadowEnabled":true})";

TEST(CameraStyles, RequiredKeysOnlyRoundTripAndOutOfRangeValuesAreKept) {
    EXPECT_EQ(ZoomCameraStyle::fromJson(Json::parse(kStyle)).toJson(), Json::parse(kStyle));
    auto loose = Json::parse(kStyle);
    loose["cropScale"] = 5;
    loose["cornerRadiusFraction"] = 0.9;
    loose["cropOffsetX"] = -3;
    loose["borderColor"] = {1, 1, 1};
    loose["frameId"] = "future";
    EXPECT_EQ(ZoomCameraStyle::fromJson(loose).toJson(), loose);
    for (const char* broken :
         {R"({"shape":"circle","cornerRadiusFraction":0.5,"borderWidth":2})",
          R"({"shape":"circle","cornerRadiusFraction":0.5,"borderWidth":"2","shadowEnabled":true})"})
        EXPECT_THROW(ZoomCameraStyle::fromJson(Json::parse(broken)), JsonError) << broken;
    auto a = ZoomCameraStyle::fromJson(Json::parse(kStyle));
    auto b = a;
    b.shadowRadius = 10;
    EXPECT_NE(a, b);
}

TEST(CameraZoomResponses, ReadingReportsTheFirstProblemInReadingOrder) {
    struct Case {
        const char* json;
        const char* detailStart;  // nullptr: reads
    };
    const Case cases[] = {
        {R"({"version":1,"sizeFactor":0.4,"trigger":"zoomMagnification","anchor":"center"})", nullptr},
        {R"({"version":1,"sizeFactor":1.0,"trigger":"zoomMagnification","anchor":"center"})", nullptr},
        {R"({"version":1,"sizeFactor":0.3999,"trigger":"zoomMagnification","anchor":"center"})",
         "Camera size during zoom must be between 40% and 100%."},
        {R"({"version":1,"sizeFactor":1.0001,"trigger":"zoomMagnification","anchor":"center"})",
         "Camera size during zoom must be between 40% and 100%."},
        {R"({"version":2,"sizeFactor":5})", "Unsupported camera zoom response version 2."},
        {R"({"version":1,"sizeFactor":5,"anchor":"center"})", "Malformed camera zoom response: "},
        {R"({"version":1,"sizeFactor":0.5,"trigger":"zoom","anchor":"center"})",
         "Malformed camera zoom response: "},
        {R"({"version":1,"sizeFactor":0.5,"trigger":"zoomMagnification","anchor":"Center"})",
         "Malformed camera zoom response: "},
        {R"("shrink")", "Malformed camera zoom response: "},
        {R"([1])", "Malformed camera zoom response: "},
    };
    for (const auto& c : cases) {
        if (!c.detailStart) {
            EXPECT_NO_THROW(ZoomCameraZoomResponse::fromJson(Json::parse(c.json))) << c.json;
            continue;
        }
        try {
            ZoomCameraZoomResponse::fromJson(Json::parse(c.json));
            ADD_FAILURE() << c.json;
        } catch (const ZoomTimelineError& error) {
            EXPECT_EQ(error.code(), ZoomTimelineErrorCode::invalidCameraZoomResponse);
            EXPECT_EQ(error.text().rfind(c.detailStart, 0), 0u) << error.text();
            EXPECT_EQ(error.description().rfind("Cannot use this camera zoom response. ", 0), 0u);
        }
    }
    EXPECT_EQ(
        ZoomCameraZoomResponse::defaultResponse().toJson(),
        Json::parse(R"({"version":1,"sizeFactor":0.6,"trigger":"zoomMagnification","anchor":"center"})"));
    for (const char* mode : {"shrink", "none"})
        EXPECT_NO_THROW(ZoomCameraZoomResponse::validate(std::string(mode)));
    for (auto mode : {std::optional<std::string>{}, std::optional<std::string>{""},
                      std::optional<std::string>{"Shrink"}, std::optional<std::string>{"fade"}})
        EXPECT_EQ(zoomErrorOf([&] { ZoomCameraZoomResponse::validate(mode); }),
                  ZoomTimelineErrorCode::invalidCameraZoomResponse);
}

TEST(CameraScenes, LayoutAndSplitFractionNeverFailAndRectanglesStoreAbsoluteSizes) {
    for (const char* layout : {"", R"(,"layout":null)", R"(,"layout":7)"}) {
        const auto scene = ZoomCameraScene::fromJson(
            Json::parse(std::string(R"({"id":"a","start":0,"end":1)") + layout + "}"));
        EXPECT_EQ(scene.layout().kind(), K::asRecorded);
        EXPECT_EQ(scene.toJson()["layout"], "asRecorded");
    }
    struct Case {
        const char* fraction;
        std::optional<double> stored;
    };
    const Case fractions[] = {{"0.25", 0.25},
                              {"0.5", 0.5},
                              {"0.2499", std::nullopt},
                              {"0.51", std::nullopt},
                              {R"("0.3")", std::nullopt}};
    for (const auto& c : fractions) {
        const auto scene = ZoomCameraScene::fromJson(
            Json::parse(std::string(R"({"id":"a","start":5,"end":2,"splitFraction":)") + c.fraction + "}"));
        EXPECT_EQ(scene.splitFraction(), c.stored) << c.fraction;
        EXPECT_EQ(scene.toJson().contains("splitFraction"), c.stored.has_value()) << c.fraction;
        EXPECT_EQ(scene.start(), 5);
    }
    ZoomCameraScene scene("a", 0, 1, layoutOf("stage"));
    scene.setSplitFraction(0.7);
    EXPECT_FALSE(scene.splitFraction());
    scene.setSplitFraction(0.45);
    EXPECT_EQ(scene.splitFraction(), 0.45);
    scene.setBubbleRect(Rect{10, 20, -30, 40});
    EXPECT_EQ(
        scene.toJson(),
        Json::parse(
            R"({"id":"a","start":0,"end":1,"layout":"stage","x":10,"y":20,"w":30,"h":40,"splitFraction":0.45})"));
    const auto partial =
        ZoomCameraScene::fromJson(Json::parse(R"({"id":"a","start":0,"end":1,"x":1,"y":2,"w":3})"));
    EXPECT_FALSE(partial.bubbleRect());
    EXPECT_EQ(partial.toJson()["w"], 3);

    struct Probe {
        const char* json;
        bool present;
    };
    const Probe probes[] = {{R"({"scenes":[{"splitFraction":0.3}]})", true},
                            {R"({"scenes":[1,{"splitFraction":0.45}]})", true},
                            {R"({"scenes":[{"splitFraction":0.6}]})", false},
                            {R"({"scenes":[{"splitFraction":"0.3"}]})", false},
                            {R"({"scenes":"x"})", false},
                            {R"({})", false}};
    for (const auto& p : probes)
        EXPECT_EQ(ZoomCameraSceneSplitFractionPresence::hasAuthoredFraction(Json::parse(p.json)), p.present)
            << p.json;
}

Json withEvents(const char* events) {
    Json j =
        Json::parse(std::string(R"({"version":1,"coordinateSpace":"displayTopLeftEvenPixels","style":)") +
                    kStyle + R"(,"mirrored":false})");
    j["events"] = Json::parse(events);
    return j;
}

Json track(const std::string& extra = {}) {
    return Json::parse(std::string(R"({"version":1,"coordinateSpace":"displayTopLeftEvenPixels","style":)") +
                       kStyle + R"(,"mirrored":false,"events":[])" + extra + "}");
}

const char* kResponse =
    R"(,"zoomResponse":{"version":1,"sizeFactor":0.6,"trigger":"zoomMagnification","anchor":"center"})";

TEST(CameraTimelines, CoreKeysRoundTripAndFailuresAreWordedByWhatTheTrackHolds) {
    EXPECT_EQ(ZoomCameraTimeline::fromJson(track()).toJson(), track());
    EXPECT_EQ(ZoomCameraTimeline::fromJson(track(R"(,"zoomResponse":null)")).toJson(), track());
    const auto withResponse =
        ZoomCameraTimeline::fromJson(track(std::string(kResponse) + R"(,"zoomOcclusionMode":"shrink")"));
    EXPECT_EQ(withResponse.toJson(), track(std::string(kResponse) + R"(,"zoomOcclusionMode":"shrink")"));
    EXPECT_NE(ZoomCameraTimeline::fromJson(track(R"(,"scenes":[])")), ZoomCameraTimeline::fromJson(track()));

    struct Case {
        Json json;
        std::optional<ZoomTimelineErrorCode> code;
        const char* detailStart;
    };
    auto noEvents = [](Json j) {
        j.erase("events");
        return j;
    };
    const Case cases[] = {
        {track(kResponse), ZoomTimelineErrorCode::invalidCameraZoomResponse,
         "A versioned response requires a supported camera zoom mode."},
        {track(std::string(kResponse) + R"(,"zoomOcclusionMode":"fade")"),
         ZoomTimelineErrorCode::invalidCameraZoomResponse, "A versioned response requires"},
        {noEvents(track(std::string(kResponse) + R"(,"zoomOcclusionMode":"shrink")")),
         ZoomTimelineErrorCode::invalidCameraZoomResponse,
         "The camera timeline containing a zoom response is invalid: "},
        {noEvents(track(R"(,"zoomResponse":{"version":2})")),
         ZoomTimelineErrorCode::invalidCameraZoomResponse, "Unsupported camera zoom response version 2."},
        {[] {
             auto j = track(
                 R"(,"scenes":[{"id":"a","start":0,"end":1},{"id":"b","start":1,"end":2,"splitFraction":0.3}])");
             j["mirrored"] = "no";
             return j;
         }(),
         ZoomTimelineErrorCode::invalidCameraSceneSplitFraction,
         "The camera timeline containing an authored split width is invalid: "},
    };
    for (const auto& c : cases) {
        try {
            ZoomCameraTimeline::fromJson(c.json);
            ADD_FAILURE() << c.json.dump();
        } catch (const ZoomTimelineError& error) {
            EXPECT_EQ(error.code(), c.code) << c.json.dump();
            EXPECT_EQ(error.text().rfind(c.detailStart, 0), 0u) << error.text();
        }
    }
    auto plainFailure = track(R"(,"scenes":[{"id":"b","start":1,"end":2,"splitFraction":0.6}])");
    plainFailure["mirrored"] = "no";
    EXPECT_THROW(ZoomCameraTimeline::fromJson(plainFailure), JsonError);

    auto unsupported = withResponse;
    unsupported.zoomOcclusionMode.reset();
    EXPECT_EQ(zoomErrorOf([&] { unsupported.toJson(); }), ZoomTimelineErrorCode::invalidCameraZoomResponse);
}

TEST(CameraTimelines, EventsReadOutOfOrderAreStablySortedSoBisectionFindsTheEventInForce) {
    const auto read = ZoomCameraTimeline::fromJson(
        withEvents(R"([{"t":2,"x":1},{"t":1,"mirrored":true},{"t":2,"visible":false},{"t":0.5}])"));
    std::vector<Json> order;
    for (const auto& e : read.events) order.push_back(e.toJson());
    EXPECT_EQ(order, (std::vector<Json>{
                         Json::parse(R"({"t":0.5})"), Json::parse(R"({"mirrored":true,"t":1})"),
                         Json::parse(R"({"t":2,"x":1})"), Json::parse(R"({"t":2,"visible":false})")}));
    EXPECT_FALSE(read.events[2].isGeometry());
    EXPECT_FALSE(read.events[0].isHidden());
    EXPECT_TRUE(read.events[3].isHidden());
    EXPECT_THROW(ZoomCameraTimeline::fromJson(withEvents(R"([{"t":1,"hiddenReason":"bored"}])")), JsonError);
    const auto geometry = ZoomCameraEvent::geometry(1, Rect{5, 6, -40, 30});
    EXPECT_EQ(geometry.w, 40);
    EXPECT_EQ(geometry.x, 5);
    auto discrete = geometry;
    discrete.isDiscretePlacement = true;
    EXPECT_NE(discrete, geometry);
    EXPECT_EQ(discrete.toJson(), geometry.toJson());
}

}  // namespace
}  // namespace doziv::test
