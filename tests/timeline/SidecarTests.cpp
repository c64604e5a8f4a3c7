#include "TimelineFixture.h"

#include "Utilities/FileSystem.h"
#include "ZoomTimeline/ZoomTimelinePreparedWrite.h"
#include "storage/StorageFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

namespace doziv::test {
namespace {

using Type = ZoomTimelineEvent::EventType;
using Doc = ZoomTimelineDocument;

class ZoomSidecar : public StorageFixture {
protected:
    std::filesystem::path loose(const std::string& name) {
        std::filesystem::create_directories(base / "loose");
        return base / "loose" / name;
    }
    std::vector<std::string> namesIn(const std::filesystem::path& folder, const std::string& containing) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.find(containing) != std::string::npos) names.push_back(name);
        }
        return names;
    }
};

TEST(ZoomSidecarLocation, NamesBesideTheMaster) {
    struct Case {
        const char* master;
        const char* sidecar;
        const char* back;
    };
    for (const auto& c : {Case{"/r/Demo.mp4", "/r/Demo.doziv-zoom.json", "/r/Demo.mp4"},
                          Case{"/r/a.b.mp4", "/r/a.b.doziv-zoom.json", "/r/a.b.mp4"},
                          Case{"/r/Talk.final.mov", "/r/Talk.final.doziv-zoom.json", "/r/Talk.final.mp4"}}) {
        EXPECT_EQ(Doc::sidecarURL(c.master), c.sidecar);
        EXPECT_EQ(Doc::masterURL(c.sidecar), c.back);
    }
    EXPECT_EQ(Doc::masterURL("/r/Notes.json"), "/r/Notes.mp4");
}

TEST_F(ZoomSidecar, WriteStampsTheRequiredVersionAndTheFirstWriteTakesTheProjectTitle) {
    auto project = storage::update(reserve(), [](auto& manifest) { manifest.title = "Quarterly demo"; });
    const auto sidecar = Doc::sidecarURL(project.masterURL());
    auto document = minimalDocument();
    document.timeline.overlayStyle = ZoomOverlayStyle{};
    document.timeline.overlayStyle->highlightStyle = "circle";
    document.schemaVersion = 2;
    document.write(sidecar);
    EXPECT_EQ(document.schemaVersion, 2) << "the caller's document keeps its version";
    auto stored = Json::parse(readText(sidecar));
    EXPECT_EQ(stored["schemaVersion"], 8);
    EXPECT_EQ(stored["title"], "Quarterly demo");

    auto loaded = Doc::load(sidecar);
    ASSERT_TRUE(loaded.storageOrigin.reference);
    EXPECT_EQ(loaded.storageOrigin.reference->id, project.manifest.id);
    loaded.title.reset();
    loaded.write(sidecar);
    EXPECT_FALSE(Json::parse(readText(sidecar)).contains("title")) << "an existing file is never refilled";
}

TEST_F(ZoomSidecar, UnchangedDocumentLeavesBytesAndTimesAlone) {
    const auto sidecar = loose("Same.doziv-zoom.json");
    auto document = minimalDocument();
    EXPECT_TRUE(document.writeIfChanged(sidecar));
    const auto before = ZoomTimelineFileIdentity::read(sidecar);
    EXPECT_FALSE(document.writeIfChanged(sidecar));
    EXPECT_EQ(ZoomTimelineFileIdentity::read(sidecar), before);
    writeText(sidecar, "{ broken");
    EXPECT_TRUE(document.writeIfChanged(sidecar));
    EXPECT_EQ(readText(sidecar), document.encodedData());
}

TEST_F(ZoomSidecar, CrashFlushDiffersFromASaveOnlyInWhitespace) {
    const auto sidecar = loose("Flush.doziv-zoom.json");
    auto document = minimalDocument();
    document.timeline.events = {ZoomTimelineEvent::make(1, Type::click, 10, 20),
                                ZoomTimelineEvent::make(2, Type::keystroke)};
    document.timeline.events[1].label = "a/b \"c\"";
    document.writeCrashFlush(sidecar);
    const std::string compact = readText(sidecar);
    EXPECT_EQ(compact.find('\n'), std::string::npos);
    EXPECT_EQ(compact, json::dump(Json::parse(document.encodedData())));
    EXPECT_EQ(Doc::load(sidecar), Doc::decode(document.encodedData()));
}

TEST_F(ZoomSidecar, PreparedWritesCommitOnlyOverTheFileTheyChecked) {
    const auto sidecar = loose("Prepared.doziv-zoom.json");
    auto document = minimalDocument();
    auto fresh = document.prepareWrite(sidecar, std::nullopt);
    EXPECT_FALSE(fresh.identity.exists);
    EXPECT_FALSE(fresh.isUnchanged);
    EXPECT_TRUE(fresh.commit());

    auto same = document.prepareWrite(sidecar, ZoomTimelineFileIdentity::read(sidecar));
    EXPECT_TRUE(same.isUnchanged);
    EXPECT_FALSE(same.commit());

    const auto seen = ZoomTimelineFileIdentity::read(sidecar);
    document.title = "changed";
    auto pending = document.prepareWrite(sidecar, seen);
    minimalDocument().write(sidecar);  // another writer replaces the file meanwhile
    EXPECT_EQ(zoomErrorOf([&] { pending.commit(); }), ZoomTimelineErrorCode::preparedWriteSourceChanged);
    EXPECT_EQ(zoomErrorOf([&] { document.prepareWrite(sidecar, seen); }),
              ZoomTimelineErrorCode::preparedWriteSourceChanged);
    EXPECT_EQ(Doc::load(sidecar).title, std::nullopt) << "the other writer's file stays";
}

TEST_F(ZoomSidecar, SchemaGuardRefusesDowngradesAndBacksUpUpgrades) {
    struct Case {
        std::optional<int64_t> stored;  // nullopt: the file has no schemaVersion
        int64_t required;
        std::optional<ZoomTimelineErrorCode> error;
        const char* tag;  // nullptr: no backup
    };
    const std::vector<Case> cases = {
        {5, 6, std::nullopt, "pre-authoring-v6"},
        {5, 8, std::nullopt, "pre-camera-response-v7"},
        {7, 7, std::nullopt, nullptr},
        {9, 8, ZoomTimelineErrorCode::wouldDowngradeSchema, nullptr},
        {4, 3, std::nullopt, nullptr},
        {std::nullopt, 6, std::nullopt, "pre-authoring-v6"},
        {std::nullopt, 5, std::nullopt, nullptr},
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto folder = base / ("guard" + std::to_string(index++));
        std::filesystem::create_directories(folder);
        const auto sidecar = folder / "Demo.doziv-zoom.json";
        Json old = minimalDocumentJson();
        if (c.stored)
            old["schemaVersion"] = *c.stored;
        else
            old.erase("schemaVersion");
        const std::string oldBytes = old.dump();
        writeText(sidecar, oldBytes);
        auto document = minimalDocument();
        document.schemaVersion = c.required;
        EXPECT_EQ(zoomErrorOf([&] { document.write(sidecar); }), c.error) << c.required;
        auto backups = namesIn(folder, ".pre-");
        if (!c.tag) {
            EXPECT_TRUE(backups.empty()) << c.required;
            if (c.error) {
                EXPECT_EQ(readText(sidecar), oldBytes) << "refused saves leave the file alone";
            }
            continue;
        }
        ASSERT_EQ(backups.size(), 1u) << c.required;
        const std::regex name(std::string("Demo\\.doziv-zoom\\.json\\.") + c.tag +
                              "-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json");
        EXPECT_TRUE(std::regex_match(backups[0], name)) << backups[0];
        struct stat info {};
        ASSERT_EQ(::stat((folder / backups[0]).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(readText(folder / backups[0]), oldBytes);
    }
}

TEST_F(ZoomSidecar, SplitFractionOnDiskCountsAtTheVersionItNeeds) {
    const auto sidecar = loose("Split.doziv-zoom.json");
    Json old = minimalDocumentJson();
    old["schemaVersion"] = 9;
    old["camera"] = {{"scenes", Json::array({{{"splitFraction", 0.4}}})}, {"excludedFromCapture", true}};
    writeText(sidecar, old.dump());
    auto document = minimalDocument();
    document.schemaVersion = 9;
    try {
        document.write(sidecar);
        FAIL() << "saved";
    } catch (const ZoomTimelineError& error) {
        EXPECT_EQ(error.code(), ZoomTimelineErrorCode::wouldDowngradeSchema);
        EXPECT_EQ(error.existing(), 10);
        EXPECT_EQ(error.incoming(), 9);
    }
    Json response = minimalDocumentJson();
    response["camera"] = {{"zoomResponse", Json::object()}, {"zoomOcclusionMode", "fade"}};
    writeText(sidecar, response.dump());
    EXPECT_EQ(zoomErrorOf([&] { minimalDocument().write(sidecar); }),
              ZoomTimelineErrorCode::invalidCameraZoomResponse);
    response["camera"]["zoomResponse"] = nullptr;
    writeText(sidecar, response.dump());
    EXPECT_NO_THROW(minimalDocument().write(sidecar));
}

TEST_F(ZoomSidecar, OriginRefusesWritesIntoAnotherProject) {
    auto a = reserve();
    auto b = reserve();
    minimalDocument().write(Doc::sidecarURL(a.masterURL()));
    auto loaded = Doc::load(Doc::sidecarURL(a.masterURL()));
    EXPECT_EQ(storageErrorOf([&] { loaded.write(Doc::sidecarURL(b.masterURL())); }),
              StorageErrorCode::identityChanged);
    EXPECT_FALSE(fs::exists(Doc::sidecarURL(b.masterURL())));
    EXPECT_NO_THROW(loaded.write(loose("Export.doziv-zoom.json")));
    auto unbound = Doc::load(loose("Export.doziv-zoom.json"));
    EXPECT_FALSE(unbound.storageOrigin.reference);
}

TEST_F(ZoomSidecar, UnusableGeometryOnDiskIsKeptBeforeItIsReplaced) {
    const auto folder = base / "geometry";
    std::filesystem::create_directories(folder);
    const auto sidecar = folder / "Demo.doziv-zoom.json";
    Json old = minimalDocumentJson();
    old["capture"]["outputSize"]["width"] = 0;
    old["timeline"]["events"] = Json::array({{{"t", 1}, {"type", "click"}, {"x", 5}, {"y", 5}}});
    writeText(sidecar, old.dump());
    auto loaded = Doc::load(sidecar);
    EXPECT_TRUE(loaded.timeline.events.empty());
    loaded.write(sidecar);
    auto copies = namesIn(folder, ".unreadable-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readText(folder / copies[0]), old.dump());
}

// Two processes each add their own events through load, prepare and commit, retrying when the file
// moved underneath; every event of both must be in the final file.
TEST_F(ZoomSidecar, TwoWriterProcessesLoseNothing) {
    const auto sidecar = loose("Shared.doziv-zoom.json");
    minimalDocument().write(sidecar);
    constexpr int kEventsEach = 25;
    std::vector<pid_t> children;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            try {
                for (int added = 0; added < kEventsEach;) {
                    const auto identity = ZoomTimelineFileIdentity::read(sidecar);
                    auto document = Doc::decode(fs::readFile(sidecar));
                    document.timeline.events.push_back(
                        ZoomTimelineEvent::make(writer * 100 + added, Type::retakeMark));
                    try {
                        document.prepareWrite(sidecar, identity).commit();
                        ++added;
                    } catch (const ZoomTimelineError& error) {
                        if (error.code() != ZoomTimelineErrorCode::preparedWriteSourceChanged) throw;
                    }
                }
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Doc::load(sidecar).timeline.events.size(), 2u * kEventsEach);
}

}  // namespace
}  // namespace doziv::test
