#include "Utilities/FileSystem.h"
#include "ZoomTimeline/GuideDocument.h"
#include "ZoomTimeline/ZoomContainedFile.h"
#include "ZoomTimeline/ZoomTimelineError.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace doziv {
namespace {

namespace stdfs = std::filesystem;

stdfs::path fixture(const char* name) {
    return stdfs::path(DOZIV_FIXTURES_DIR) / "guides" / name;
}

class GuideSidecar : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::privateTemporaryDirectory() /
                  ("guides-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        stdfs::remove_all(folder_);
        stdfs::create_directories(folder_);
        sidecar_ = GuideDocument::sidecarURL(folder_ / "Take 1.mp4");
    }
    void TearDown() override { stdfs::remove_all(folder_); }

    stdfs::path folder_;
    stdfs::path sidecar_;
};

GuideStep step(const std::string& id, double anchor) {
    GuideStep s;
    s.id = id;
    s.markerIds = {"M-" + id};
    s.anchorTime = anchor;
    return s;
}

TEST(GuideDocuments, SidecarNamesReplaceOnlyTheLastExtension) {
    EXPECT_EQ(GuideDocument::sidecarURL("/r/Take 1.mp4"), "/r/Take 1.doziv-guide.json");
    EXPECT_EQ(GuideDocument::sidecarURL("/r/a.b.mov"), "/r/a.b.doziv-guide.json");
    EXPECT_EQ(GuideDocument::sidecarURL("/r/master"), "/r/master.doziv-guide.json");
}

TEST(GuideDocuments, GoldenFilesAreTheExactBytesWritten) {
    const std::string empty = fs::readFile(fixture("empty.doziv-guide.json"));
    EXPECT_EQ(empty, R"({"guides":[],"schemaVersion":1})");
    EXPECT_EQ(GuideDocument{}.encodedData(), empty);
    EXPECT_EQ(GuideDocument::decode("{}").encodedData(), empty);

    GuideDocument document;
    Guide guide;
    guide.id = "6F1C2B9A-0D4E-4C4B-9E57-3A1F0B2C8D11";
    guide.title = "Share a file / folder in Doziv";
    guide.revision = 3;
    guide.language = "de";
    guide.createdAt = *json::fromIso8601("2025-03-01T09:30:00Z");
    auto first = step("A", 1.5);
    first.instruction = "Klicke auf „Teilen“";
    first.screenshotCacheKey = "step-a";
    first.markFieldUserEdited("instruction");
    auto second = step("B", 4.25);
    second.title = "Done";
    second.sourceStepHashes = std::map<std::string, std::string>{{"M-B", "00112233aabbccdd"}};
    guide.steps = {first, second};
    document.guides = {guide};
    document.lastEditedAt = *json::fromIso8601("2025-03-01T09:31:00Z");
    const std::string golden = fs::readFile(fixture("one-guide-two-steps.doziv-guide.json"));
    EXPECT_EQ(document.encodedData(), golden);
    EXPECT_EQ(GuideDocument::decode(golden), document);
    EXPECT_NE(golden.find(R"(Share a file \/ folder)"), std::string::npos);
    EXPECT_NE(golden.find("„Teilen“"), std::string::npos);  // non-ASCII raw
}

TEST(GuideDocuments, ReadingRules) {
    struct Case {
        const char* json;
        bool loads;
    };
    const Case cases[] = {
        {R"({"schemaVersion":0})", true},
        {R"({"schemaVersion":2})", false},
        {R"({"schemaVersion":"1"})", false},
        {R"({"lastEditedAt":"yesterday"})", true},
        {R"({"lastEditedAt":"2025-03-01T09:30:00.5Z"})", true},
        {R"({"guides":[{"id":"g","steps":[],"revision":1,"createdAt":"yesterday"}]})", false},
        {R"({"guides":[{"id":"g","steps":[]}]})", false},
        {R"({"guides":[{"id":"g","steps":[{"id":"s","anchorTime":1}],"revision":1}]})", false},
        {R"({"hostedDeletionTombstones":[{"id":"t","guideID":"g","videoGuids":[]}]})", false},
        {R"({"guides":[{"id":"g","steps":[{"id":"s","markerIds":[],"anchorTime":1,"confidence":1.7,"type":"note"}],"revision":1}]})",
         true},
    };
    for (const auto& c : cases) {
        bool loaded = true;
        try {
            const auto document = GuideDocument::decode(c.json);
            if (document.schemaVersion > GuideDocument::maxSupportedSchemaVersion)
                throw ZoomTimelineError::unsupportedSchemaVersion(document.schemaVersion);
            EXPECT_FALSE(document.lastEditedAt) << c.json;
        } catch (const std::exception&) {
            loaded = false;
        }
        EXPECT_EQ(loaded, c.loads) << c.json;
    }
}

TEST_F(GuideSidecar, NewerSchemaIsRefusedAndWriteIfChangedLeavesEqualBytesAlone) {
    fs::writeFileAtomically(sidecar_, R"({"schemaVersion":2})");
    try {
        GuideDocument::load(sidecar_);
        ADD_FAILURE();
    } catch (const ZoomTimelineError& error) {
        EXPECT_EQ(error.description(), "Unsupported zoom timeline schema version 2");
    }
    fs::writeFileAtomically(sidecar_, R"({"schemaVersion":0})");
    GuideDocument::load(sidecar_).write(sidecar_);
    EXPECT_EQ(fs::readFile(sidecar_), R"({"guides":[],"schemaVersion":0})");

    stdfs::remove(sidecar_);
    GuideDocument document;
    EXPECT_TRUE(document.writeIfChanged(sidecar_));
    const auto before = stdfs::last_write_time(sidecar_);
    const auto inode = fs::lstatPath(sidecar_)->st_ino;
    EXPECT_FALSE(document.writeIfChanged(sidecar_));
    EXPECT_EQ(stdfs::last_write_time(sidecar_), before);
    EXPECT_EQ(fs::lstatPath(sidecar_)->st_ino, inode);
    fs::writeFileAtomically(sidecar_, R"({ "guides": [], "schemaVersion": 1 })");
    EXPECT_TRUE(document.writeIfChanged(sidecar_));  // same document, other bytes: written once more
}

TEST_F(GuideSidecar, ScreenshotKeysThatAreNotPlainNamesAreRefusedAndTheDocumentStillLoads) {
    const char* hostile[] = {"../x", "/etc/passwd", "..", ""};
    for (const char* key : hostile) {
        Json stepJson{{"id", "s"},
                      {"markerIds", Json::array()},
                      {"anchorTime", 1},
                      {"screenshotCacheKey", key},
                      {"screenshotSourceKey", key},
                      {"title", "kept"}};
        Json document{{"guides", {{{"id", "g"}, {"steps", {stepJson}}, {"revision", 1}}}}};
        const auto read = GuideDocument::fromJson(document);
        ASSERT_EQ(read.guides.at(0).steps.size(), 1u) << key;
        EXPECT_FALSE(read.guides[0].steps[0].screenshotCacheKey) << key;
        EXPECT_FALSE(read.guides[0].steps[0].screenshotSourceKey) << key;
        EXPECT_EQ(read.guides[0].steps[0].title, "kept");
        auto built = step("s", 1);
        built.screenshotCacheKey = key;
        EXPECT_THROW(built.screenshotURL(folder_), ZoomContainedFileError) << key;
    }
    // A key that names a symbolic link (here to a file outside the cache) is refused when resolved.
    const auto cache = folder_ / "cache";
    stdfs::create_directories(cache);
    stdfs::create_symlink("/etc/passwd", cache / "linked.jpg");
    fs::writeFileAtomically(cache / "plain.jpg", "jpeg");
    auto linked = step("s", 1);
    linked.screenshotCacheKey = "linked";
    try {
        linked.screenshotURL(cache);
        ADD_FAILURE();
    } catch (const ZoomContainedFileError& error) {
        EXPECT_NE(std::string(error.what()).find("symbolic link"), std::string::npos);
    }
    linked.screenshotCacheKey = "plain";
    EXPECT_EQ(linked.screenshotURL(cache), cache / "plain.jpg");
}

TEST_F(GuideSidecar, TwoWriterProcessesLoseNothing) {
    GuideDocument seed;
    Guide guide;
    guide.id = "g";
    seed.guides = {guide};
    seed.write(sidecar_);

    constexpr int kRounds = 40;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 0;
        try {
            for (int i = 0; i < kRounds; ++i)
                GuideDocument::update(sidecar_, [i](GuideDocument& d) {
                    GuideHostedDeletionTombstone t;
                    t.id = "T" + std::to_string(i);
                    t.guideID = "gone";
                    t.createdAt = *json::fromIso8601("2025-03-01T09:30:00Z");
                    if (!d.hostedDeletionTombstones) d.hostedDeletionTombstones.emplace();
                    d.hostedDeletionTombstones->push_back(t);
                });
        } catch (...) {
            status = 1;
        }
        ::_exit(status);
    }
    for (int i = 0; i < kRounds; ++i)
        GuideDocument::update(
            sidecar_, [i](GuideDocument& d) { d.guides.at(0).steps.push_back(step(std::to_string(i), i)); });
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const auto result = GuideDocument::load(sidecar_);
    EXPECT_EQ(result.guides.at(0).steps.size(), static_cast<size_t>(kRounds));
    ASSERT_TRUE(result.hostedDeletionTombstones);
    EXPECT_EQ(result.hostedDeletionTombstones->size(), static_cast<size_t>(kRounds));
}

TEST(GuideDocuments, MarkerContentHashesAndTheSourceHashesOfAStep) {
    GuideMarkerFingerprint plain{"M1", 100, 200.5, 5.0, "Open menu", {}, {}, {}, {}};
    EXPECT_EQ(GuideDocument::contentHash(plain), "f90a01c4d341404a");
    auto piped = plain;
    piped.name = "Open|menu";
    EXPECT_EQ(GuideDocument::contentHash(piped), "f53fc42174735213");  // the framed form
    ZoomStepCaptureContext context;
    context.appBundleID = "org.x";
    context.windowTitle = "Win";
    context.axLabel = "Save";
    context.axRole = "AXButton";
    context.axX = 5;  // geometry of the target does not count
    context.pageURL = "https://a/b";
    GuideMarkerFingerprint flagged{"M2", 1, 2, 0.14, {}, {}, true, true, context};
    EXPECT_EQ(GuideDocument::contentHash(flagged), "88da240bada5fb6c");

    // Moves below the written precision leave the hash as it was.
    auto nudged = plain;
    nudged.x += 0.0004;
    nudged.appearTime += 0.04;
    EXPECT_EQ(GuideDocument::contentHash(nudged), GuideDocument::contentHash(plain));

    GuideStep s;
    s.markerIds = {"M1", "gone", "M1", "M2"};
    const auto hashes = GuideDocument::sourceHashes(s, {plain, flagged, plain});
    EXPECT_EQ(hashes,
              (std::map<std::string, std::string>{{"M1", "f90a01c4d341404a"}, {"M2", "88da240bada5fb6c"}}));
    EXPECT_TRUE(GuideDocument::sourceHashes(s, {}).empty());
}

TEST(GuideRecords, HeaderEditsSlugsPrerequisitesAndLocalProse) {
    Guide guide;
    guide.id = "AB-cd";
    guide.title = "T";
    EXPECT_TRUE(guide.isHeaderUserEdited("title"));
    guide.markHeaderUserEdited("summary");
    guide.markHeaderUserEdited("summary");
    EXPECT_EQ(guide.userEditedHeaderFields, (std::vector<std::string>{"title", "summary"}));
    EXPECT_EQ(guide.attachmentSlug(), "abcd");
    guide.id = "6F1C2B9A-0D4E-4C4B";
    EXPECT_EQ(guide.attachmentSlug(), "6f1c2b9a0d4e");
    EXPECT_FALSE(Guide::effectivePrerequisites(std::vector<std::string>{"", "  "}));
    EXPECT_EQ(Guide::effectivePrerequisites(std::vector<std::string>{" word", ""}),
              (std::vector<std::string>{" word"}));
    auto local = step("L", 1);
    local.generationSource = "local";
    local.instruction = "x";
    auto emptyLocal = step("E", 2);
    emptyLocal.generationSource = "local";
    emptyLocal.instruction = "";
    guide.steps = {step("A", 0), local, emptyLocal};
    EXPECT_EQ(guide.localProseStepIds(), (std::vector<std::string>{"L"}));
}

TEST(GuideRecords, StepEditBookkeepingAndProseAccess) {
    auto s = step("s", 1);
    s.markFieldUserEdited("tip");
    s.markFieldUserEdited("tip");
    EXPECT_EQ(s.userEditedFields, (std::vector<std::string>{"tip"}));
    s.unmarkFieldUserEdited("tip");
    EXPECT_FALSE(s.toJson().contains("userEditedFields"));
    s.setProseValue("type", "ignored");
    EXPECT_FALSE(s.proseValue("type"));
    EXPECT_FALSE(s.type);
    s.setProseValue("warning", "careful");
    EXPECT_EQ(s.proseValue("warning"), "careful");
    const Json bare = Json::parse(R"({"id":"s","markerIds":["m"],"anchorTime":2})");
    EXPECT_EQ(GuideStep::fromJson(bare).toJson(), bare);
}

TEST(GuideRecords, PublishStateOwnsHostedVideos) {
    GuidePublishState state;
    state.publishedVideoGuid = "a";
    state.previousVideoGuids = std::vector<std::string>{"b", "a", ""};
    EXPECT_TRUE(state.ownedHostedVideoGuids().empty());
    state.hostedGuideId = "h";
    state.documentUpdatedAtMs = 5;
    state.hostedLanguages = std::vector<std::string>{"en"};
    EXPECT_EQ(state.ownedHostedVideoGuids(), (std::vector<std::string>{"a", "b"}));
    auto recorded = state;
    recorded.recordHostedVideo("c");
    EXPECT_EQ(recorded.hostedVideoGuids, (std::vector<std::string>{"a", "b", "c"}));
    state.relinquishHostedVideo("a");
    EXPECT_EQ(state.hostedVideoGuids, (std::vector<std::string>{"b"}));
    EXPECT_FALSE(state.hostedGuideId);
    EXPECT_FALSE(state.documentUpdatedAtMs);
    EXPECT_EQ(state.publishedVideoGuid, "a");
    EXPECT_EQ(state.ownedHostedVideoGuids(), (std::vector<std::string>{"b"}));
    GuidePublishState explicitEmpty;
    explicitEmpty.hostedGuideId = "h";
    explicitEmpty.publishedVideoGuid = "a";
    explicitEmpty.hostedVideoGuids = std::vector<std::string>{};
    EXPECT_TRUE(explicitEmpty.ownedHostedVideoGuids().empty());
    EXPECT_THROW(GuidePublishState::fromJson(Json::parse(R"({"publishedGuideRevision":"3"})")), JsonError);
}

}  // namespace
}  // namespace doziv
