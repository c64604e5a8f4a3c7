#include "TimelineFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace doziv::test {
namespace {

// What decoding a changed minimal document gives: a document, a ZoomTimelineError of a code, or a
// plain decoding error.
enum class Outcome { decodes, plainError, zoomError };

struct DecodeCase {
    const char* name;
    std::function<void(Json&)> change;
    Outcome outcome;
    std::optional<ZoomTimelineErrorCode> code = std::nullopt;
    std::function<void(const ZoomTimelineDocument&)> check = nullptr;
};

void runCases(const std::vector<DecodeCase>& cases) {
    for (const auto& c : cases) {
        Json json = minimalDocumentJson();
        c.change(json);
        try {
            auto document = ZoomTimelineDocument::fromJson(json);
            EXPECT_EQ(c.outcome, Outcome::decodes) << c.name;
            if (c.check) c.check(document);
        } catch (const ZoomTimelineError& error) {
            EXPECT_EQ(c.outcome, Outcome::zoomError) << c.name << ": " << error.description();
            EXPECT_EQ(c.code, error.code()) << c.name << ": " << error.description();
        } catch (const JsonError& error) {
            EXPECT_EQ(c.outcome, Outcome::plainError) << c.name << ": " << error.what();
        }
    }
}

const Json kHiddenArea =
    Json::parse(R"({"id":"A","start":1,"end":2,"rect":{"x":0,"y":0,"width":10,"height":10},"style":"blur"})");

TEST(ZoomTimelineDocumentDecoding, RequiredKeysAndSchemaVersions) {
    runCases({
        {"minimal", [](Json&) {}, Outcome::decodes, {}, [](const auto& d) { EXPECT_EQ(d.schemaVersion, 2); }},
        {"no generator", [](Json& j) { j.erase("generator"); }, Outcome::plainError},
        {"no recordingId", [](Json& j) { j.erase("recordingId"); }, Outcome::plainError},
        {"no timeline", [](Json& j) { j.erase("timeline"); }, Outcome::plainError},
        {"null segments", [](Json& j) { j["segments"] = nullptr; }, Outcome::plainError},
        {"schema 13", [](Json& j) { j["schemaVersion"] = 13; }, Outcome::zoomError,
         ZoomTimelineErrorCode::unsupportedSchemaVersion},
        {"schema 13 with masks stays a version error",
         [](Json& j) {
             j["schemaVersion"] = 13;
             j["redactions"] = Json::array({kHiddenArea});
         },
         Outcome::zoomError, ZoomTimelineErrorCode::unsupportedSchemaVersion},
        {"schema 5 read as any other",
         [](Json& j) { j["schemaVersion"] = 5; },
         Outcome::decodes,
         {},
         [](const auto& d) { EXPECT_EQ(d.schemaVersion, 5); }},
        {"schema -3 kept",
         [](Json& j) { j["schemaVersion"] = -3; },
         Outcome::decodes,
         {},
         [](const auto& d) { EXPECT_EQ(d.schemaVersion, -3); }},
        {"schema 2 with landscape policy is read at 11",
         [](Json& j) { j["landscapeLayoutPolicy"] = "split-v1"; },
         Outcome::decodes,
         {},
         [](const auto& d) { EXPECT_EQ(d.schemaVersion, 11); }},
        {"schema as text", [](Json& j) { j["schemaVersion"] = "2"; }, Outcome::plainError},
        {"schema huge", [](Json& j) { j["schemaVersion"] = 1e300; }, Outcome::plainError},
        {"capturedAt with a fraction is read", [](Json& j) { j["capturedAt"] = "2026-05-01T10:20:30.250Z"; },
         Outcome::decodes},
        {"capturedAt malformed", [](Json& j) { j["capturedAt"] = "yesterday"; }, Outcome::plainError},
    });
}

TEST(ZoomTimelineDocumentDecoding, StrictAndLenientOptionalKeys) {
    runCases({
        {"bypass as text", [](Json& j) { j["automaticZoomsBypassed"] = "yes"; }, Outcome::plainError},
        {"bypass false reads as absent",
         [](Json& j) { j["automaticZoomsBypassed"] = false; },
         Outcome::decodes,
         {},
         [](const auto& d) { EXPECT_FALSE(d.automaticZoomsBypassed().has_value()); }},
        {"bypass true disables automatic segments",
         [](Json& j) {
             j["automaticZoomsBypassed"] = true;
             j["segments"] = Json::array({segment(1, 2).toJson()});
         },
         Outcome::decodes,
         {},
         [](const auto& d) {
             EXPECT_EQ(d.segments()[0].enabled, false);
             EXPECT_EQ(d.segments()[0].enabledBeforeMasterBypass, true);
             EXPECT_GE(d.schemaVersion, 6);
         }},
        {"segmentsGeneratedAt as text is dropped",
         [](Json& j) { j["segmentsGeneratedAt"] = "now"; },
         Outcome::decodes,
         {},
         [](const auto& d) { EXPECT_FALSE(d.segmentsGeneratedAt); }},
        {"baseline without its flag is dropped",
         [](Json& j) {
             j["zoomsRecordedBaseline"] = {{"segments", Json::array()}};
         },
         Outcome::decodes,
         {},
         [](const auto& d) { EXPECT_FALSE(d.zoomsRecordedBaseline()); }},
        {"captureIntent as number is dropped",
         [](Json& j) { j["captureIntent"] = 4; },
         Outcome::decodes,
         {},
         [](const auto& d) { EXPECT_FALSE(d.captureIntent); }},
        {"sourceCrop unreadable is dropped",
         [](Json& j) {
             j["sourceCrop"] = {{"x", 1}};
         },
         Outcome::decodes,
         {},
         [](const auto& d) { EXPECT_FALSE(d.sourceCrop); }},
        {"overlay baseline unreadable is dropped",
         [](Json& j) { j["overlayStyleRecordedBaseline"] = 7; },
         Outcome::decodes,
         {},
         [](const auto& d) { EXPECT_FALSE(d.overlayStyleRecordedBaseline); }},
        {"malformed edit date is dropped",
         [](Json& j) { j["lastEditedAt"] = "2026-13-45T99:00:00Z"; },
         Outcome::decodes,
         {},
         [](const auto& d) { EXPECT_FALSE(d.lastEditedAt); }},
        {"title as number", [](Json& j) { j["title"] = 3; }, Outcome::plainError},
        {"exportTrim as array", [](Json& j) { j["exportTrim"] = Json::array(); }, Outcome::plainError},
        {"unknown keys are ignored",
         [](Json& j) {
             j["fromTheFuture"] = {{"a", 1}};
         },
         Outcome::decodes,
         {},
         [](const auto& d) { EXPECT_FALSE(d.toJson().contains("fromTheFuture")); }},
        {"unknown landscape policy", [](Json& j) { j["landscapeLayoutPolicy"] = "wide"; }, Outcome::zoomError,
         ZoomTimelineErrorCode::invalidLandscapeLayoutPolicy},
    });
}

TEST(ZoomTimelineDocumentDecoding, FailuresAreClassifiedByWhatTheFileCarries) {
    runCases({
        {"hidden area and no recordingId",
         [](Json& j) {
             j.erase("recordingId");
             j["redactions"] = Json::array({kHiddenArea});
         },
         Outcome::zoomError, ZoomTimelineErrorCode::invalidMaskData},
        {"empty masks leave the plain error",
         [](Json& j) {
             j.erase("recordingId");
             j["redactions"] = Json::array();
             j["highlights"] = nullptr;
         },
         Outcome::plainError},
        {"hidden area with bad timing",
         [](Json& j) {
             Json area = kHiddenArea;
             area["end"] = 0.5;
             j["redactions"] = Json::array({area});
         },
         Outcome::zoomError, ZoomTimelineErrorCode::invalidMaskData},
        {"camera response and a broken field",
         [](Json& j) {
             j["camera"] = {{"zoomResponse", Json::object()}};
             j["title"] = 1;
         },
         Outcome::zoomError, ZoomTimelineErrorCode::invalidCameraZoomResponse},
        {"null camera response is no response",
         [](Json& j) {
             j["camera"] = {{"zoomResponse", nullptr}};
             j["title"] = 1;
         },
         Outcome::plainError},
        {"split fraction and a broken field",
         [](Json& j) {
             j["camera"] = {{"scenes", Json::array({{{"splitFraction", 0.3}}})}};
             j["title"] = 1;
         },
         Outcome::zoomError, ZoomTimelineErrorCode::invalidCameraSceneSplitFraction},
        {"unreadable camera baseline without a landscape policy is dropped",
         [](Json& j) { j["cameraRecordedBaseline"] = 5; },
         Outcome::decodes,
         {},
         [](const auto& d) { EXPECT_FALSE(d.cameraRecordedBaseline()); }},
        {"unreadable camera baseline with a landscape policy",
         [](Json& j) {
             j["cameraRecordedBaseline"] = 5;
             j["landscapeLayoutPolicy"] = "split-v1";
         },
         Outcome::zoomError, ZoomTimelineErrorCode::invalidLandscapeLayoutPolicy},
    });
}

TEST(ZoomTimelineDocumentDecoding, ErrorTextsCarryTheirPrefixes) {
    Json json = minimalDocumentJson();
    json["cameraRecordedBaseline"] = 5;
    json["landscapeLayoutPolicy"] = "split-v1";
    try {
        ZoomTimelineDocument::fromJson(json);
        FAIL() << "decoded";
    } catch (const ZoomTimelineError& error) {
        EXPECT_EQ(
            error.description().rfind(
                "Cannot use this landscape layout. The recorded camera baseline for this landscape layout is "
                "invalid: ",
                0),
            0u)
            << error.description();
    }
    EXPECT_EQ(ZoomTimelineError::unsupportedSchemaVersion(13).description(),
              "Unsupported zoom timeline schema version 13");
    EXPECT_EQ(ZoomTimelineError::wouldDowngradeSchema(9, 8).description(),
              "Cannot overwrite zoom edit data version 9 with older version 8. Reopen the recording before "
              "saving.");
}

TEST(ZoomTimelineDocumentDecoding, CameraZoomResponsesNeedASupportedOcclusionMode) {
    struct Case {
        Json camera;
        Json baseline;
        bool passes;
    };
    const Json response = Json::object();
    for (const auto& c : {Case{{{"zoomResponse", response}}, nullptr, false},
                          Case{{{"zoomResponse", response}, {"zoomOcclusionMode", "shrink"}}, nullptr, true},
                          Case{{{"zoomResponse", response}, {"zoomOcclusionMode", "none"}}, nullptr, true},
                          Case{{{"zoomResponse", response}, {"zoomOcclusionMode", "none"}},
                               {{"zoomResponse", response}, {"zoomOcclusionMode", "fade"}},
                               false},
                          Case{Json::object(), nullptr, true}}) {
        auto document = minimalDocument();
        document.setCamera(c.camera);
        if (!c.baseline.is_null()) document.setCameraRecordedBaseline(c.baseline);
        EXPECT_EQ(!zoomErrorOf([&] { document.validateCameraZoomResponses(); }).has_value(), c.passes)
            << c.camera.dump() << " " << c.baseline.dump();
    }
}

TEST(ZoomTimelineDocumentDecoding, RoundTripKeepsEveryField) {
    Json json = minimalDocumentJson();
    json["schemaVersion"] = 8;
    json["title"] = "Demo";
    json["lastEditedAt"] = "2026-05-02T08:00:00Z";
    json["exportTrim"] = {{"start", 1.5}};
    json["sectionCuts"] = Json::array({{{"start", 2}, {"end", 3}, {"origin", "liveRewind"}}});
    json["speedRegions"] = Json::array({{{"start", 4}, {"end", 6}, {"rate", 2}}});
    json["redactions"] = Json::array({kHiddenArea});
    json["steps"] = {{"markers", Json::array()}, {"numberingMode", "numeric"}};
    json["segments"] = Json::array({segment(1, 2).toJson()});
    json["segments"][0]["motion"] = "smooth";  // a field owned by another part of the system passes through
    json["timeline"]["events"] =
        Json::parse(R"([{"t":1,"type":"click","x":10,"y":12,"guideStepExcluded":false},
        {"t":2,"type":"cursorSample","x":4,"y":6,"cursorVisible":true,"cursorAnimationTime":2,"shape":"iBeam"}])");
    auto document = ZoomTimelineDocument::fromJson(json);
    EXPECT_EQ(document.toJson(), json);
    EXPECT_EQ(ZoomTimelineDocument::fromJson(document.toJson()), document);
}

}  // namespace
}  // namespace doziv::test
