#include "StorageFixture.h"

#include "Utilities/Log.h"
#include "Utilities/Storage/ActiveRecordingMarkerStore.h"
#include "Utilities/UserDefaults.h"

#include <mutex>

namespace doziv::test {
namespace {

namespace store = ActiveRecordingMarkerStore;
using Code = StorageErrorCode;

class MarkerTest : public StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        stateFolder = base / "State" / "DozivRuvozodu";
        store::setStorageDirectoryOverride(stateFolder);
        defaults = UserDefaults::inMemory();
        UserDefaults::overrideStandard(defaults);
        setLogSink([this](std::string_view line) {
            std::lock_guard lock(logMutex);
            logLines.emplace_back(line);
        });
    }
    void TearDown() override {
        setLogSink(nullptr);
        UserDefaults::overrideStandard(nullptr);
        store::setStorageDirectoryOverride(std::nullopt);
        StorageFixture::TearDown();
    }

    ActiveRecordingMarker managedMarker(const storage::Project& project,
                                        std::string session = makeUuidString()) {
        ActiveRecordingMarker marker;
        marker.outputPath = project.masterURL().string();
        marker.startedAt = *json::fromIso8601("2026-03-31T12:05:09Z");
        marker.projectReference = storage::Reference::from(project);
        marker.sessionID = session;
        return marker;
    }
    ActiveRecordingMarker plainMarker(const std::filesystem::path& output) {
        ActiveRecordingMarker marker;
        marker.outputPath = output.string();
        marker.startedAt = *json::fromIso8601("2026-03-31T12:05:09Z");
        return marker;
    }

    std::filesystem::path stateFolder;
    std::shared_ptr<UserDefaults> defaults;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

TEST_F(MarkerTest, MinimalMarkerHasOnlyRequiredKeysAndRoundTrips) {
    auto marker = plainMarker(base / "out.mp4");
    ASSERT_TRUE(store::write(marker));
    const auto text = readText(store::markerURL());
    std::string escaped;
    for (char c : marker.outputPath) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    EXPECT_EQ(text, "{\"outputPath\":\"" + escaped +
                        "\",\"startedAt\":\"2026-03-31T12:05:09Z\",\"studioMode\":false}");
    EXPECT_NE(text.find("\\/"), std::string::npos);
    EXPECT_EQ(store::read(), marker);
}

TEST_F(MarkerTest, FullMarkerKeysInOrderAndRoundTrip) {
    auto project = reserve();
    auto marker = managedMarker(project);
    auto withCamera = ActiveRecordingMarker{marker.outputPath,
                                            marker.startedAt,
                                            true,
                                            (project.directory / "Recording-camera.mp4").string(),
                                            marker.projectReference,
                                            marker.sessionID,
                                            4242,
                                            "screen"};
    auto json = withCamera.toJson();
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"cameraSidecarPath", "captureIntent", "outputPath", "ownerProcessID",
                                        "projectReference", "sessionID", "startedAt", "studioMode"}));
    EXPECT_EQ(ActiveRecordingMarker::fromJson(json::parse(json::dumpEscapingSlashes(json))), withCamera);
}

TEST_F(MarkerTest, ReadRefusesFractionalSecondsAndLinks) {
    std::filesystem::create_directories(stateFolder);
    writeText(store::markerURL(),
              R"({"outputPath":"/x.mp4","startedAt":"2026-03-31T12:05:09.5Z","studioMode":false})");
    EXPECT_EQ(store::read(), std::nullopt);
    writeText(base / "real.json",
              R"({"outputPath":"/x.mp4","startedAt":"2026-03-31T12:05:09Z","studioMode":false})");
    std::filesystem::remove(store::markerURL());
    std::filesystem::create_symlink(base / "real.json", store::markerURL());
    EXPECT_EQ(store::read(), std::nullopt);
    EXPECT_FALSE(store::write(plainMarker(base / "out.mp4")));  // persist refuses the link
    EXPECT_TRUE(std::filesystem::is_symlink(store::markerURL()));
}

TEST_F(MarkerTest, SymlinkedStateFolderIsRefused) {
    std::filesystem::create_directories(base / "Elsewhere");
    std::filesystem::create_directories(stateFolder.parent_path());
    std::filesystem::create_directory_symlink(base / "Elsewhere", stateFolder);
    EXPECT_FALSE(store::write(plainMarker(base / "out.mp4")));
    EXPECT_TRUE(std::filesystem::is_empty(base / "Elsewhere"));
}

TEST_F(MarkerTest, ManagedWriteRegistersAndReplacesTheEntry) {
    auto project = reserve();
    auto other = reserve();
    const auto session = makeUuidString();
    ASSERT_TRUE(store::write(managedMarker(project, session)));
    ASSERT_TRUE(store::write(managedMarker(other)));
    ASSERT_TRUE(store::write(managedMarker(project, session)));
    auto entries = store::unfinishedRecordings();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].projectReference, storage::Reference::from(project));

    // No matching entry: the file is untouched byte for byte.
    const auto before = readText(store::registryURL());
    store::resolveUnfinished(storage::Reference::from(project), makeUuidString());
    EXPECT_EQ(readText(store::registryURL()), before);

    store::resolveUnfinished(storage::Reference::from(project), std::nullopt);
    entries = store::unfinishedRecordings();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].projectReference, storage::Reference::from(other));
}

TEST_F(MarkerTest, ResolveWithoutRegistryCreatesNothing) {
    auto project = reserve();
    store::resolveUnfinished(storage::Reference::from(project), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(store::registryURL()));
}

TEST_F(MarkerTest, SwitchOffRegistersButWritesNoActiveMarker) {
    defaults->set(store::featureFlagKey, false);
    auto project = reserve();
    EXPECT_TRUE(store::write(managedMarker(project)));
    EXPECT_EQ(store::unfinishedRecordings().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(store::markerURL()));
    defaults->set(store::featureFlagKey, "no");
    EXPECT_TRUE(store::isEnabled());
}

TEST_F(MarkerTest, RefusedMarkers) {
    auto project = reserve();
    struct Case {
        std::string name;
        ActiveRecordingMarker marker;
    };
    auto noSession = managedMarker(project);
    noSession.sessionID.reset();
    auto wrongCamera = managedMarker(project);
    wrongCamera.cameraSidecarPath = (project.directory / "other-camera.mp4").string();
    auto unmanagedInsideProject = plainMarker(project.masterURL());
    auto notTheMaster = managedMarker(project);
    notTheMaster.outputPath = (project.directory / "x.mp4").string();
    for (const auto& c :
         {Case{"no session", noSession}, Case{"camera path", wrongCamera},
          Case{"unmanaged inside project", unmanagedInsideProject}, Case{"not the master", notTheMaster}}) {
        EXPECT_FALSE(store::write(c.marker)) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(store::markerURL()));
    EXPECT_EQ(storageErrorOf([&] { store::registerUnfinished(noSession); }), Code::invalidDescriptor);
    EXPECT_EQ(storageErrorOf([&] { wrongCamera.validateProject(); }), Code::identityChanged);
    std::lock_guard lock(logMutex);
    ASSERT_FALSE(logLines.empty());
    EXPECT_EQ(logLines.back().rfind(
                  "[ActiveRecordingMarker] Could not persist recording recovery information: ", 0),
              0u);
}

TEST_F(MarkerTest, OutputInRecoveringFolderAndMatchingCameraValidate) {
    auto project = reserve();
    auto marker = managedMarker(project);
    marker.outputPath = (project.recoveryDirectory() / project.manifest.masterFileName).string();
    EXPECT_EQ(marker.validateProject(), project);
    auto withCamera = managedMarker(project);
    auto camera = project.masterURL();
    camera.replace_extension();
    withCamera.cameraSidecarPath = camera.string() + "-camera.mp4";
    EXPECT_EQ(withCamera.validateProject(), project);
}

TEST_F(MarkerTest, ClearHonoursTheSession) {
    auto marker = plainMarker(base / "out.mp4");
    marker.sessionID = makeUuidString();
    ASSERT_TRUE(store::write(marker));
    store::clear(makeUuidString());
    EXPECT_TRUE(store::read());
    store::clear(marker.sessionID);
    EXPECT_FALSE(store::read());
    ASSERT_TRUE(store::write(marker));
    store::clear(std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(store::markerURL()));
}

TEST_F(MarkerTest, DetectInterruptedRecordingBySize) {
    writeText(base / "out.mp4", std::string(999'999, 'x'));
    ASSERT_TRUE(store::write(plainMarker(base / "out.mp4")));
    EXPECT_EQ(store::detectInterruptedRecording(1'000'000), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(store::markerURL()));  // stale unmanaged marker removed

    ASSERT_TRUE(store::write(plainMarker(base / "out.mp4")));
    EXPECT_TRUE(store::detectInterruptedRecording(999'999));

    // A link to a large file is no interrupted recording.
    writeText(base / "big.mp4", std::string(2'000'000, 'x'));
    std::filesystem::create_symlink(base / "big.mp4", base / "link.mp4");
    ASSERT_TRUE(store::write(plainMarker(base / "link.mp4")));
    EXPECT_EQ(store::detectInterruptedRecording(1'000'000), std::nullopt);

    auto project = reserve();
    writeText(project.masterURL(), "small");
    ASSERT_TRUE(store::write(managedMarker(project)));
    EXPECT_EQ(store::detectInterruptedRecording(1'000'000), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(store::markerURL()));  // kept for the registry's recovery
}

// A registry this version cannot read is kept aside; it does not block every later recording.
TEST_F(MarkerTest, UnreadableRegistryIsMovedAsideAndRegistrationContinues) {
    for (const std::string contents :
         {R"({"version":2,"entries":[]})", "{not json", R"({"version":1,"entries":[{}]})"}) {
        std::filesystem::remove_all(stateFolder);
        std::filesystem::create_directories(stateFolder);
        writeText(store::registryURL(), contents);
        EXPECT_THROW(store::unfinishedRecordings(), Error) << contents;

        auto project = reserve();
        EXPECT_TRUE(store::write(managedMarker(project))) << contents;
        EXPECT_EQ(store::unfinishedRecordings().size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(store::markerURL()));
        int kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(stateFolder)) {
            if (entry.path().filename().string().rfind("unfinished-recordings.json.unreadable-", 0) == 0) {
                ++kept;
                EXPECT_EQ(readText(entry.path()), contents);
            }
        }
        EXPECT_EQ(kept, 1);
    }
}

}  // namespace
}  // namespace doziv::test
