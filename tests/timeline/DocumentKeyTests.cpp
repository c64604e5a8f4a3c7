#include "TimelineFixture.h"

#include "ZoomTimeline/ZoomEditTracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace doziv::test {
namespace {

// Every key the document stores, each holding a value, so that each one can be dropped or changed alone.
Json everyKeyDocument() {
    Json j = minimalDocumentJson();
    j.update(Json::parse(R"({
        "schemaVersion": 12,
        "segmentsGeneratedAt": 5,
        "cameraBurnedIntoMaster": false,
        "automaticZoomsBypassed": true,
        "captureIntent": "tutorial",
        "zoomsRecordedBaseline": {"segments": [], "automaticZoomsBypassed": false},
        "backdrop": {"mode": "fullClip", "background": {"contentBlur": {}}, "size": "balanced"},
        "overlaysExcludedFromCapture": true,
        "camera": {"version": 1, "coordinateSpace": "displayTopLeftEvenPixels", "mirrored": false, "events": [],
                   "style": {"shape": "circle", "cornerRadiusFraction": 0.5, "borderWidth": 0, "shadowEnabled": false}},
        "cameraRecordedBaseline": {"version": 1, "coordinateSpace": "displayTopLeftEvenPixels", "mirrored": true,
                   "events": [], "style": {"shape": "circle", "cornerRadiusFraction": 0.5, "borderWidth": 0,
                   "shadowEnabled": false}},
        "overlayStyleRecordedBaseline": {"cursorScale": 1.5},
        "exportCanvas": "vertical",
        "landscapeLayoutPolicy": "legacy",
        "canvasStackPosition": "top",
        "canvasStackFraction": 0.4,
        "canvasScreenFill": true,
        "canvasFraming": {"enabled": true},
        "sourceCrop": {"x": 0, "y": 0, "width": 100, "height": 100},
        "audio": {"volume": 0.5, "mutedRanges": []},
        "redactions": [{"id": "r", "start": 0, "end": 1, "style": "mystery", "rect": {"x": 0, "y": 0, "width": 10, "height": 10}}],
        "highlights": [{"id": "h", "start": 0, "end": 1, "rect": {"x": 0, "y": 0, "width": 10, "height": 10}}],
        "captions": {"cues": []},
        "sourceCaptions": {"cues": [], "language": "en"},
        "versions": [],
        "activeVersionId": "V",
        "timelineRebasedBySeconds": 0.5,
        "exportTrim": {"start": 1},
        "sectionCuts": [{"start": 1, "end": 2}],
        "speedRegions": [{"start": 3, "end": 4, "rate": 2}],
        "title": "Demo",
        "lastEditedAt": "2026-05-01T10:20:30Z",
        "lastRenderedAt": "2026-05-01T10:25:30Z",
        "steps": {"markers": []},
        "socialBadges": {"items": []},
        "creatorBadgesEligible": true
    })"));
    return j;
}

const std::set<std::string> kDocumentKeys = {"schemaVersion",
                                             "recordingId",
                                             "capturedAt",
                                             "capture",
                                             "timeline",
                                             "segments",
                                             "generator",
                                             "segmentsGeneratedAt",
                                             "cameraBurnedIntoMaster",
                                             "automaticZoomsBypassed",
                                             "captureIntent",
                                             "zoomsRecordedBaseline",
                                             "backdrop",
                                             "overlaysExcludedFromCapture",
                                             "camera",
                                             "cameraRecordedBaseline",
                                             "overlayStyleRecordedBaseline",
                                             "exportCanvas",
                                             "landscapeLayoutPolicy",
                                             "canvasStackPosition",
                                             "canvasStackFraction",
                                             "canvasScreenFill",
                                             "canvasFraming",
                                             "sourceCrop",
                                             "audio",
                                             "redactions",
                                             "highlights",
                                             "captions",
                                             "sourceCaptions",
                                             "versions",
                                             "activeVersionId",
                                             "timelineRebasedBySeconds",
                                             "exportTrim",
                                             "sectionCuts",
                                             "speedRegions",
                                             "title",
                                             "lastEditedAt",
                                             "lastRenderedAt",
                                             "steps",
                                             "socialBadges",
                                             "creatorBadgesEligible"};

TEST(ZoomTimelineDocumentKeys, AllFortyOneKeysAreWrittenAndEachOneTakesPartInEquality) {
    ASSERT_EQ(kDocumentKeys.size(), 41u);
    const Json full = everyKeyDocument();
    const auto document = ZoomTimelineDocument::fromJson(full);
    std::set<std::string> written;
    const Json written_ = document.toJson();
    for (const auto& [key, value] : written_.items()) written.insert(key);
    EXPECT_EQ(written, kDocumentKeys);
    EXPECT_EQ(ZoomTimelineDocument::fromJson(document.toJson()), document);

    const std::set<std::string> required = {"schemaVersion", "recordingId", "capturedAt", "capture",
                                            "timeline",      "segments",    "generator"};
    for (const auto& key : kDocumentKeys) {
        Json changed = full;
        if (required.count(key)) {
            if (key == "schemaVersion") changed[key] = 11;
            if (key == "recordingId") changed[key] = "0E621E1F-C36C-495A-93FC-0C247A3E6E5F";
            if (key == "capturedAt") changed[key] = "2026-05-01T10:20:31Z";
            if (key == "capture") changed[key]["displayID"] = 2;
            if (key == "timeline") changed[key]["pauseExcluded"] = false;
            if (key == "segments")
                changed[key] = Json::parse(
                    R"([{"id":"s","start":1,"end":2,"center":{"x":1,"y":1},"scale":2,"source":"user","motion":"smooth"}])");
            if (key == "generator") changed[key]["peakScale"] = 2;
        } else {
            changed.erase(key);
        }
        auto other = ZoomTimelineDocument::fromJson(changed);
        if (key == "schemaVersion") other.schemaVersion = 11;  // the decoder may raise it
        EXPECT_NE(other, document) << key;
    }
}

TEST(ZoomTimelineDocumentKeys, EditTracksReadAsTheirRecords) {
    const auto document = ZoomTimelineDocument::fromJson(everyKeyDocument());
    EXPECT_EQ(ZoomEditTracks::camera(document)->style.shape, "circle");
    EXPECT_TRUE(ZoomEditTracks::cameraRecordedBaseline(document)->mirrored);
    EXPECT_EQ(ZoomEditTracks::backdrop(document)->mode, ZoomBackdropMode::fullClip);
    EXPECT_TRUE(ZoomEditTracks::captions(document)->cues.empty());
    EXPECT_EQ(ZoomEditTracks::sourceCaptions(document)->language, "en");
    EXPECT_EQ(ZoomEditTracks::audio(document)->volume, 0.5);
    EXPECT_EQ(ZoomEditTracks::canvasFraming(document)->scale, 1);
    EXPECT_EQ(ZoomEditTracks::redactions(document).at(0).style, ZoomRedactionStyle::solid);
    EXPECT_EQ(ZoomEditTracks::highlights(document).at(0).effectiveDim(), ZoomHighlightDim::medium);
    EXPECT_FALSE(ZoomEditTracks::camera(minimalDocument()));
    EXPECT_TRUE(ZoomEditTracks::redactions(minimalDocument()).empty());
}

TEST(ZoomExportTrims, RangesStayInsideTheRecording) {
    struct Case {
        std::optional<double> start, end;
        double duration;
        std::optional<std::pair<double, double>> range;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {{}, {}, 10, std::pair{0.0, 10.0}},
        {{}, {}, 0, std::nullopt},
        {5, {}, 3, std::nullopt},
        {-1, {}, 3, std::pair{0.0, 3.0}},   // clamped to the recording's start
        {1, 30, 10, std::pair{1.0, 10.0}},  // clamped to the recording's end
        {20, 30, 10, std::nullopt},         // wholly past the end
        {2, 2, 10, std::nullopt},
        {nan, {}, 10, std::nullopt},
        {{}, {}, std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ((ZoomExportTrim{c.start, c.end}.trimRange(c.duration)), c.range)
            << c.start.value_or(-99) << " " << c.end.value_or(-99) << " " << c.duration;
}

}  // namespace
}  // namespace doziv::test
