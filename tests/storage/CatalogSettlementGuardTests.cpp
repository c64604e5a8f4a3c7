#include "StorageFixture.h"

#include "Utilities/Storage/RecordingOutputGuard.h"
#include "Utilities/Storage/RecordingProjectCatalog.h"

namespace doziv::test {
namespace {

using Code = StorageErrorCode;
namespace catalog = RecordingProjectCatalog;

class CatalogTest : public StorageFixture {};

TEST_F(CatalogTest, UnavailableRoots) {
    EXPECT_FALSE(catalog::scan(base / "missing").rootAvailable);
    writeText(base / "file", "x");
    auto snapshot = catalog::scan(base / "file");
    EXPECT_FALSE(snapshot.rootAvailable);
    EXPECT_TRUE(snapshot.projects.empty() && snapshot.looseFiles.empty() && snapshot.issues.empty());
}

TEST_F(CatalogTest, FixtureFolderReportsEachIssue) {
    auto ready = reserve();
    writeText(ready.masterURL(), std::string(100, 'm'));
    std::filesystem::create_directories(ready.guideImagesDirectory());
    writeText(ready.guideImagesDirectory() / "1.png", std::string(10, 'g'));
    writeText(ready.directory / "Assets" / "loose.png", "not owned");
    ready = storage::update(ready, [](storage::Manifest& m) { m.state = storage::CaptureState::ready; });

    auto reservedEmpty = reserve();
    auto damaged = reserve();
    writeText(damaged.manifestURL(), "{broken");
    auto missingMaster =
        storage::update(reserve(), [](storage::Manifest& m) { m.state = storage::CaptureState::ready; });

    // A copy made in place of the original: same id, new folder identity; the original's manifest is
    // rewritten for the copy so both load and share one id.
    auto original = reserve();
    writeText(original.masterURL(), "x");
    const auto copy = root / ("Copy" + original.directory.filename().string().substr(9));
    ASSERT_EQ(std::system(("cp -a '" + original.directory.string() + "' '" + copy.string() + "'").c_str()),
              0);
    auto copyManifest = original.manifest;
    copyManifest.containerIdentity = storage::LocationIdentity::fromDirectory(copy);
    writeText(copy / "recording.json", copyManifest.encoded());

    std::filesystem::create_directory(root /
                                      "Recording_2026-01-01_00-00-00_abcdef12");  // pattern, no manifest
    std::filesystem::create_directory(root / "Other folder");
    writeText(root / "loose.mp4", std::string(7, 'l'));
    writeText(root / ".dotfile", "x");
    writeText(root / "listed.mp4", "x");
    writeText(root / ".hidden", "listed.mp4\n");

    auto snapshot = catalog::scan(root);
    ASSERT_TRUE(snapshot.rootAvailable);
    EXPECT_EQ(snapshot.projects.size(), 5u);
    EXPECT_EQ(snapshot.looseFiles, (std::vector<std::filesystem::path>{root / "loose.mp4"}));

    auto issuesOf = [&](const std::filesystem::path& folder) {
        std::vector<std::string> messages;
        for (const auto& issue : snapshot.issues)
            if (issue.directory == folder) messages.push_back(issue.message);
        return messages;
    };
    const std::string invalid = storage::StorageError(Code::invalidDescriptor).description();
    EXPECT_TRUE(issuesOf(ready.directory).empty());
    EXPECT_EQ(issuesOf(reservedEmpty.directory), std::vector<std::string>{catalog::needsRecoveryMessage});
    EXPECT_EQ(issuesOf(damaged.directory), std::vector<std::string>{invalid});
    EXPECT_EQ(issuesOf(missingMaster.directory), std::vector<std::string>{catalog::needsRecoveryMessage});
    EXPECT_EQ(issuesOf(root / "Recording_2026-01-01_00-00-00_abcdef12"), std::vector<std::string>{invalid});
    EXPECT_TRUE(issuesOf(root / "Other folder").empty());
    EXPECT_EQ(issuesOf(copy),
              (std::vector<std::string>{catalog::needsRecoveryMessage, catalog::copiesMessage}));
    EXPECT_EQ(issuesOf(original.directory),
              (std::vector<std::string>{catalog::needsRecoveryMessage, catalog::copiesMessage}));
    EXPECT_EQ(snapshot.issues.back().message, catalog::copiesMessage);

    const int64_t readyBytes = 100 + 10 + static_cast<int64_t>(readText(ready.manifestURL()).size());
    EXPECT_EQ(snapshot.bytesByMaster.at(ready.masterURL().string()), readyBytes);
    int64_t sum = 7;
    for (const auto& [master, bytes] : snapshot.bytesByMaster) sum += bytes;
    EXPECT_EQ(snapshot.totalBytes, sum);
    EXPECT_FALSE(snapshot.fileVersions.count((ready.directory / "Assets" / "loose.png").string()));
    const auto stamp = snapshot.fileVersions.at((root / "loose.mp4").string());
    EXPECT_EQ(stamp.substr(stamp.find('|')), "|7|" + stamp.substr(stamp.rfind('|') + 1));
    EXPECT_EQ(catalog::version(root / "nothing"), "unavailable");
}

class SettlementTest : public StorageFixture {};

TEST_F(SettlementTest, DiscardOnlyEmptyReservedFolders) {
    auto project = reserve();
    EXPECT_TRUE(storage::holdsOnlyMetadata(project));
    EXPECT_TRUE(storage::discardEmptyReservation(project));
    EXPECT_FALSE(std::filesystem::exists(project.directory));

    for (auto state : {storage::CaptureState::ready, storage::CaptureState::recording}) {
        auto other = storage::update(reserve(), [state](storage::Manifest& m) { m.state = state; });
        const auto before = readText(other.manifestURL());
        EXPECT_FALSE(storage::discardEmptyReservation(other));
        EXPECT_EQ(readText(other.manifestURL()), before);
        EXPECT_TRUE(storage::settleUnfinishedProject(storage::Reference::from(other)));
        EXPECT_FALSE(std::filesystem::exists(other.directory));
    }
}

TEST_F(SettlementTest, SidecarOnlyIsRemovedAndMediaIsKept) {
    auto withSidecar = reserve();
    const auto sidecar =
        withSidecar.directory / storage::zoomSidecarName(withSidecar.manifest.masterFileName);
    writeText(sidecar, "{}");
    EXPECT_TRUE(storage::holdsOnlyMetadata(withSidecar));
    EXPECT_TRUE(storage::settleUnfinishedProject(storage::Reference::from(withSidecar)));
    EXPECT_FALSE(std::filesystem::exists(withSidecar.directory));

    auto withMaster = reserve();
    writeText(withMaster.masterURL(), "media");
    writeText(withMaster.directory / storage::zoomSidecarName(withMaster.manifest.masterFileName), "{}");
    EXPECT_FALSE(storage::holdsOnlyMetadata(withMaster));
    EXPECT_FALSE(storage::settleUnfinishedProject(storage::Reference::from(withMaster)));
    EXPECT_EQ(readText(withMaster.masterURL()), "media");
    EXPECT_EQ(storage::load(withMaster.directory).manifest.state, storage::CaptureState::recoveryRequired);
}

class OutputGuardTest : public StorageFixture {};

TEST_F(OutputGuardTest, RefusesMasterAndCameraButNotOtherFiles) {
    auto project = reserve();
    auto camera = project.masterURL();
    camera.replace_extension();
    camera += "-camera.mp4";
    EXPECT_EQ(storageErrorOf([&] { RecordingOutputGuard guard(project.masterURL()); }), Code::occupied);
    EXPECT_EQ(storageErrorOf([&] { RecordingOutputGuard guard(camera); }), Code::occupied);

    RecordingOutputGuard guard(project.directory / "export.mp4");
    EXPECT_EQ(guard.reference(), storage::Reference::from(project));
    writeText(project.directory / "export.tmp", "done");
    guard.promote(project.directory / "export.tmp");
    EXPECT_EQ(readText(project.directory / "export.mp4"), "done");
}

TEST_F(OutputGuardTest, PromoteAndRemoveStayInTheFolder) {
    RecordingOutputGuard guard(base / "out.mp4");
    writeText(root / "out.tmp", "x");
    EXPECT_EQ(storageErrorOf([&] { guard.promote(root / "out.tmp"); }), Code::invalidDescriptor);
    EXPECT_TRUE(std::filesystem::exists(root / "out.tmp"));
    EXPECT_FALSE(std::filesystem::exists(base / "out.mp4"));

    writeText(base / "out.mp4", "existing");
    guard.removeTemporaryFile(base / "out.mp4");
    EXPECT_TRUE(std::filesystem::exists(base / "out.mp4"));
    writeText(base / "job.tmp", "x");
    guard.removeTemporaryFile(base / "job.tmp");
    EXPECT_FALSE(std::filesystem::exists(base / "job.tmp"));

    // The folder replaced underneath (another folder renamed into its place): refused.
    std::filesystem::create_directory(root / "Replacement");
    std::filesystem::rename(base, base.string() + "-moved");
    std::filesystem::create_directory(base);
    EXPECT_EQ(storageErrorOf([&] { guard.validate(); }), Code::identityChanged);
    std::filesystem::remove_all(base);
    std::filesystem::rename(base.string() + "-moved", base);
    EXPECT_NO_THROW(guard.validate());
}

// A project that could not be validated when the guard was made must not let the guard overwrite
// its master later: the master and camera check runs when the guard is used.
TEST_F(OutputGuardTest, FailsClosedWhenTheProjectCouldNotBeCheckedAtCreation) {
    auto project = reserve();
    int calls = 0;
    auto flaky = [&calls](const storage::Reference& reference) {
        if (calls++ == 0) throw storage::StorageError(Code::unavailableLocation);
        return reference.validate();
    };
    RecordingOutputGuard guard(project.masterURL(), flaky);  // made, as before
    writeText(project.directory / "master.tmp", "new");
    EXPECT_EQ(storageErrorOf([&] { guard.validate(); }), Code::occupied);
    EXPECT_EQ(storageErrorOf([&] { guard.promote(project.directory / "master.tmp"); }), Code::occupied);
    EXPECT_FALSE(std::filesystem::exists(project.masterURL()));

    calls = 0;
    RecordingOutputGuard other(project.directory / "export.mp4", flaky);
    EXPECT_NO_THROW(other.promote(project.directory / "master.tmp"));
}

}  // namespace
}  // namespace doziv::test
