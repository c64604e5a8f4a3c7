#include "TimelineFixture.h"

#include "ZoomTimeline/ZoomTimelineDocument.h"

#include <gtest/gtest.h>

namespace doziv::test {
namespace {

using Type = ZoomTimelineEvent::EventType;

TEST(ZoomTimelineDocumentRecord, NewCaptureDocumentEncodesExactlyTheSevenRequiredKeys) {
    auto capture =
        ZoomCaptureInfo::make(ZoomCaptureInfo::CaptureMode::display, 1, Rect(0, 0, 1920, 1080), 1920, 1080);
    auto document = ZoomTimelineDocument::makeForCapture(capture, std::chrono::system_clock::now());
    document.creatorBadgesEligible.reset();
    const Json json = document.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"capture", "capturedAt", "generator", "recordingId",
                                              "schemaVersion", "segments", "timeline"}));
    EXPECT_EQ(json["schemaVersion"], 2);
    EXPECT_TRUE(isUuidString(json["recordingId"].get<std::string>()));
    EXPECT_EQ(
        json["generator"],
        Json::parse(R"({"policy":"intentAwareV1","inactivitySeconds":1.2,"clickDebounceSeconds":0.15})"));
    EXPECT_EQ(json["timeline"],
              Json::parse(R"({"epoch":"hostTimeAtStart","pauseExcluded":true,"events":[]})"));
    EXPECT_EQ(ZoomTimelineDocument::makeForCapture(capture, {}).creatorBadgesEligible, true);
}

struct SchemaCase {
    const char* name;
    std::function<void(ZoomTimelineDocument&)> change;
    int64_t required;
};

TEST(ZoomTimelineDocumentRecord, RequiredSchemaVersionFollowsTheContent) {
    const std::vector<SchemaCase> cases = {
        {"nothing", [](auto&) {}, 2},
        {"pointer guidance",
         [](auto& d) {
             auto s = segment(1, 2);
             s.pointerGuidance = "guided";
             d.setSegments({s});
         },
         6},
        {"plain baseline, flag false",
         [](auto& d) {
             d.setZoomsRecordedBaseline(ZoomRecordedZoomState{{segment(1, 2)}, false});
         },
         2},
        {"baseline bypassed",
         [](auto& d) {
             d.setZoomsRecordedBaseline(ZoomRecordedZoomState{{}, true});
         },
         6},
        {"legacy landscape", [](auto& d) { d.setLandscapeLayoutPolicy(ZoomLandscapeLayoutPolicy::legacy); },
         11},
        {"stage landscape",
         [](auto& d) { d.setLandscapeLayoutPolicy(ZoomLandscapeLayoutPolicy::splitStageV1); }, 12},
        {"pointer hidden",
         [](auto& d) {
             d.timeline.overlayStyle = ZoomOverlayStyle{};
             d.timeline.overlayStyle->pointerVisible = false;
         },
         6},
        {"pointer shown",
         [](auto& d) {
             d.timeline.overlayStyle = ZoomOverlayStyle{};
             d.timeline.overlayStyle->pointerVisible = true;
         },
         2},
        {"highlight style",
         [](auto& d) {
             d.timeline.overlayStyle = ZoomOverlayStyle{};
             d.timeline.overlayStyle->highlightStyle = "circle";
         },
         8},
        {"cursor click event",
         [](auto& d) { d.timeline.events.push_back(ZoomTimelineEvent::make(1, Type::cursorClick, 2, 2)); },
         8},
        {"focus observation",
         [](auto& d) {
             auto e = ZoomTimelineEvent::make(1, Type::focusRegion);
             e.focusObservation = ZoomFocusObservation{std::nullopt, true};
             d.timeline.events.push_back(e);
         },
         6},
        {"camera zoom response",
         [](auto& d) {
             d.setCamera(Json{{"zoomResponse", Json::object()}, {"zoomOcclusionMode", "shrink"}});
         },
         7},
        {"split fraction before response",
         [](auto& d) {
             d.setCamera(Json{{"zoomResponse", Json::object()},
                              {"scenes", Json::array({Json{{"splitFraction", 0.4}}})}});
         },
         10},
        {"creator badge",
         [](auto& d) {
             d.setSocialBadges(Json{{"items", Json::array({Json{{"kind", "creator"}}})}});
         },
         9},
        {"stored 9 without creator data", [](auto& d) { d.schemaVersion = 9; }, 9},
    };
    for (const auto& c : cases) {
        auto document = minimalDocument();
        c.change(document);
        EXPECT_EQ(document.requiredSchemaVersion(), c.required) << c.name;
    }
}

TEST(ZoomTimelineDocumentRecord, LandscapePolicyRaisesTheStoredVersionAndClearingItKeepsIt) {
    auto document = minimalDocument();
    document.setLandscapeLayoutPolicy(ZoomLandscapeLayoutPolicy::legacy);
    EXPECT_EQ(document.schemaVersion, 11);
    document.setLandscapeLayoutPolicy(std::nullopt);
    EXPECT_EQ(document.schemaVersion, 11);
}

TEST(ZoomTimelineDocumentRecord, BypassIsHeldAsTrueOrAbsentAndDisablesNewAutomaticSegments) {
    auto document = minimalDocument();
    document.setAutomaticZoomsBypassed(false);
    EXPECT_FALSE(document.toJson().contains("automaticZoomsBypassed"));
    EXPECT_EQ(document.schemaVersion, 2);

    document.setAutomaticZoomsBypassed(true);
    EXPECT_EQ(document.toJson()["automaticZoomsBypassed"], true);
    EXPECT_GE(document.schemaVersion, 6);

    auto user = segment(3, 4, ZoomSegment::Source::user);
    document.setSegments({segment(1, 2), user});
    EXPECT_EQ(document.segments()[0].enabled, false);
    EXPECT_EQ(document.segments()[0].enabledBeforeMasterBypass, true);
    EXPECT_EQ(document.segments()[1], user);

    document.setAutomaticZoomsBypassed(false);
    EXPECT_FALSE(document.segments()[0].enabled.has_value());
    EXPECT_FALSE(document.segments()[0].enabledBeforeMasterBypass.has_value());
    EXPECT_FALSE(document.automaticZoomsBypassed().has_value());
}

TEST(ZoomTimelineDocumentRecord, LanguageVersionStampOnlyLiftsOldDocumentsWithVersions) {
    struct Case {
        int64_t stored;
        Json versions;
        int64_t expected;
    };
    for (const auto& c : {Case{3, Json::array(), 3}, Case{3, Json::array({Json{{"languageId", "en"}}}), 4},
                          Case{5, Json::array({Json{{"languageId", "en"}}}), 5}}) {
        auto document = minimalDocument();
        document.schemaVersion = c.stored;
        document.versions = c.versions;
        document.stampLanguageVersionsSchemaIfNeeded();
        EXPECT_EQ(document.schemaVersion, c.expected) << c.versions.dump();
    }
}

TEST(ZoomTimelineDocumentRecord, QueriesOfCameraIntentAndGeometry) {
    auto document = minimalDocument();
    EXPECT_FALSE(document.isCameraBurnedIntoMaster());
    EXPECT_EQ(document.autoZoomSuppressionReason(), std::nullopt);
    document.cameraBurnedIntoMaster = false;
    document.setCamera(Json::object());
    EXPECT_TRUE(document.isCameraBurnedIntoMaster());
    EXPECT_EQ(document.autoZoomSuppressionReason(), "burnedInCamera");
    document.captureIntent = "agent";
    EXPECT_EQ(document.autoZoomSuppressionReason(), "agentRecording");
    document.setCamera(Json{{"excludedFromCapture", true}});
    document.captureIntent.reset();
    EXPECT_FALSE(document.isCameraBurnedIntoMaster());

    EXPECT_TRUE(document.hasValidCaptureGeometry());
    document.capture.outputSize.width = 0;
    EXPECT_FALSE(document.hasValidCaptureGeometry());

    for (auto type :
         {Type::click, Type::holdStart, Type::rightClick, Type::dragEnd, Type::scroll, Type::keystroke})
        document.timeline.events.push_back(ZoomTimelineEvent::make(1, type));
    EXPECT_EQ(document.clickClassCandidateCount(), 4);
}

TEST(ZoomTimelineDocumentRecord, EqualityIgnoresOriginButNotAbsentVersusEmptyLists) {
    auto a = minimalDocument();
    auto b = minimalDocument();
    b.storageOrigin.reference = RecordingProjectStorage::Reference{"X", "/elsewhere", "a.mp4", std::nullopt};
    EXPECT_EQ(a, b);
    b.redactions = Json::array();
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace doziv::test
