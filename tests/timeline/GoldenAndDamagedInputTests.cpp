#include "TimelineFixture.h"

#include "Utilities/FileSystem.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace doziv::test {
namespace {

using Type = ZoomTimelineEvent::EventType;
using Doc = ZoomTimelineDocument;

const std::filesystem::path kFixtures = std::filesystem::path(DOZIV_FIXTURES_DIR) / "timeline";

std::string readText(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// A document with one of each kind of content, built the same way every time.
Doc goldenDocument() {
    auto document = minimalDocument();
    document.capturedAt = *json::fromIso8601("2026-05-01T10:20:30Z");
    document.title = "Golden";
    document.lastEditedAt = *json::fromIso8601("2026-05-02T08:00:00Z");
    auto click = ZoomTimelineEvent::make(1.5, Type::click, 640, 360);
    ZoomStepCaptureContext context;
    context.appBundleID = "org.example.editor";
    context.windowTitle = "Notes";
    click.context = context;
    auto cursor = ZoomTimelineEvent::make(2, Type::cursorSample, 642, 362);
    cursor.cursorVisible = true;
    cursor.cursorAnimationTime = 2;
    cursor.shape = ZoomCursorShape::iBeam;
    auto key = ZoomTimelineEvent::make(2.25, Type::keystroke);
    key.label = "⌘K";
    document.timeline.events = {click, cursor, key, ZoomTimelineEvent::make(3, Type::pauseStart),
                                ZoomTimelineEvent::make(3, Type::pauseEnd)};
    document.timeline.overlayStyle = ZoomOverlayStyle{};
    document.timeline.overlayStyle->pointerVisible = true;
    document.timeline.overlayStyle->highlightColor = ZoomColor{1, 0.5, 0, 1};
    auto zoom = segment(1.4, 3.4);
    zoom.id = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
    zoom.center = {640, 360};
    document.setSegments({zoom});
    document.segmentsGeneratedAt = 1777630830;
    document.setZoomsRecordedBaseline(ZoomRecordedZoomState{{zoom}, false});
    document.sectionCuts = std::vector<ZoomExportCutRange>{{5, 6, std::string("liveRewind")}};
    document.schemaVersion = document.requiredSchemaVersion();  // as a reader sees it
    return document;
}

TEST(ZoomSidecarGolden, CommittedSidecarReadsBackEqualAndWritesTheSameBytes) {
    const auto golden = kFixtures / "written-v8.doziv-zoom.json";
    const Doc document = goldenDocument();
    if (std::getenv("DOZIV_WRITE_GOLDENS")) fs::writeFileAtomically(golden, document.encodedData(), 0644);
    const std::string bytes = readText(golden);
    EXPECT_EQ(document.encodedData(), bytes);
    EXPECT_EQ(Doc::decode(bytes), document);
}

TEST(ZoomSidecarGolden, OlderSchemaSidecarIsUpgradedWithItsBackup) {
    TemporaryFolder folder(std::filesystem::temp_directory_path(), "doziv-golden-");
    const auto sidecar = folder.path() / "Older.doziv-zoom.json";
    const std::string original = readText(kFixtures / "older-v5.doziv-zoom.json");
    fs::writeFileAtomically(sidecar, original);

    auto document = Doc::load(sidecar);
    EXPECT_EQ(document.schemaVersion, 5);
    EXPECT_EQ(document.timeline.events.size(), 3u) << "the unknown event type is skipped";
    document.setAutomaticZoomsBypassed(true);
    document.write(sidecar);

    std::vector<std::filesystem::path> backups;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename().string().find(".pre-authoring-v6-") != std::string::npos)
            backups.push_back(entry.path());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(readText(backups[0]), original);
    auto upgraded = Doc::load(sidecar);
    EXPECT_EQ(upgraded.schemaVersion, 6);
    EXPECT_EQ(upgraded.automaticZoomsBypassed(), true);
    EXPECT_EQ(upgraded.segments()[0].enabledBeforeMasterBypass, true);
    EXPECT_EQ(upgraded.title, "Older recording");
}

// Damaged sidecars give a clear error or a lenient skip, never a crash, and the file stays as it was.
TEST(ZoomSidecarDamagedInput, DamagedFilesFailCleanlyOrSkipAndAreNeverTouched) {
    const std::string valid = minimalDocumentJson().dump();
    auto with = [](const std::function<void(Json&)>& change) {
        Json json = minimalDocumentJson();
        change(json);
        return json.dump();
    };
    auto eventWith = [&](const std::string& event) {
        std::string text = valid;
        const std::string marker = "\"events\":[]";
        text.replace(text.find(marker), marker.size(), "\"events\":[" + event + "]");
        return text;
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool decodes;
    };
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::vector<Case> cases = {
        {"empty", "", false},
        {"truncated", valid.substr(0, valid.size() / 2), false},
        {"not an object", "[1,2,3]", false},
        {"capture as array", with([](Json& j) { j["capture"] = Json::array(); }), false},
        {"events as object", with([](Json& j) { j["timeline"]["events"] = Json::object(); }), false},
        {"huge schema version", with([](Json& j) { j["schemaVersion"] = 1e308; }), false},
        {"number beyond double range", eventWith(R"({"t":1e400,"type":"click"})"), false},
        {"huge finite event time", eventWith(R"({"t":1e300,"type":"click","x":-1e300})"), true},
        {"huge integer display", with([](Json& j) { j["capture"]["displayID"] = 99999999999999999999.0; }),
         false},
        {"NaN text", eventWith(R"({"t":NaN,"type":"click"})"), false},
        {"Infinity text", with([](Json&) {}).replace(1, 0, "\"x\":Infinity,"), false},
        {"deep nesting in a pass-through record",
         with([](Json&) {}).replace(1, 0, "\"backdrop\":{\"a\":" + deep + "},"), false},
        {"deep nesting in an unknown key", with([](Json&) {}).replace(1, 0, "\"later\":" + deep + ","), true},
        {"deep nesting in an event", eventWith("{\"t\":1,\"type\":\"click\",\"later\":" + deep + "}"), true},
        {"50 MB title", with([](Json& j) { j["title"] = std::string(50u << 20, 'a'); }), true},
        {"50 MB label",
         eventWith(R"({"t":1,"type":"keystroke","label":")" + std::string(50u << 20, 'k') + "\"}"), true},
        {"invalid UTF-8", with([](Json&) {}).replace(1, 0, "\"title\":\"\xff\xfe\","), false},
        {"mask with NaN-like text", with([](Json& j) {
             j["redactions"] = Json::array({{{"start", "NaN"}}});
         }),
         false},
    };
    TemporaryFolder folder(std::filesystem::temp_directory_path(), "doziv-damaged-");
    for (const auto& c : cases) {
        const auto sidecar = folder.path() / "Damaged.doziv-zoom.json";
        fs::writeFileAtomically(sidecar, c.bytes);
        try {
            auto document = Doc::load(sidecar);
            EXPECT_TRUE(c.decodes) << c.name;
        } catch (const Error& error) {
            EXPECT_FALSE(c.decodes) << c.name << ": " << error.description();
            EXPECT_FALSE(error.description().empty()) << c.name;
        }
        EXPECT_EQ(fs::readFile(sidecar, 128u << 20), c.bytes) << c.name;
    }
}

}  // namespace
}  // namespace doziv::test
