#include "StorageFixture.h"

#include "Utilities/Storage/RecordingProjectOperations.h"

namespace doziv::test {
namespace {

using Code = StorageErrorCode;
namespace ops = RecordingProjectOperations;

class ReferenceTest : public StorageFixture {};

TEST_F(ReferenceTest, JsonRoundTripAndMissingIdentityNeverValidates) {
    auto project = reserve();
    auto reference = storage::Reference::from(project);
    EXPECT_EQ(storage::Reference::fromJson(reference.toJson()), reference);
    auto json = reference.toJson();
    json.erase("locationIdentity");
    auto bare = storage::Reference::fromJson(json);
    EXPECT_FALSE(bare.locationIdentity);
    EXPECT_EQ(storageErrorOf([&] { bare.validate(); }), Code::identityChanged);
    EXPECT_EQ(reference.validate(), project);
}

TEST_F(ReferenceTest, MovedReplacedAndRenamedMastersStopTheReference) {
    auto project = reserve();
    auto reference = storage::Reference::from(project);
    const auto moved = root / "Moved_2026-01-01_00-00-00_00000000";
    std::filesystem::rename(project.directory, moved);
    EXPECT_EQ(storageErrorOf([&] { reference.validate(); }), Code::unavailableLocation);

    // A new folder at the old path with a copied manifest is another folder.
    std::filesystem::create_directory(project.directory);
    std::filesystem::copy_file(moved / "recording.json", project.manifestURL());
    EXPECT_EQ(storageErrorOf([&] { reference.validate(); }), Code::identityChanged);

    // Another folder renamed into the old place.
    std::filesystem::remove_all(project.directory);
    auto other = reserve();
    std::filesystem::rename(other.directory, project.directory);
    EXPECT_EQ(storageErrorOf([&] { reference.validate(); }), Code::identityChanged);

    // Back in place, then the master renamed through update.
    std::filesystem::remove_all(project.directory);
    std::filesystem::rename(moved, project.directory);
    EXPECT_NO_THROW(reference.validate());
    storage::update(project, [](storage::Manifest& m) { m.masterFileName = "Renamed.mp4"; });
    EXPECT_EQ(storageErrorOf([&] { reference.validate(); }), Code::identityChanged);
}

TEST_F(ReferenceTest, SymlinkedProjectPathIsUnavailable) {
    auto project = reserve();
    std::filesystem::create_directory_symlink(root, base / "Link");
    auto reference = storage::Reference::from(project);
    reference.directoryPath = (base / "Link" / project.directory.filename()).string();
    EXPECT_EQ(storageErrorOf([&] { reference.validate(); }), Code::unavailableLocation);
}

TEST_F(ReferenceTest, AccessChecks) {
    auto a = reserve();
    auto b = reserve();
    auto refA = storage::Reference::from(a);
    auto refB = storage::Reference::from(b);
    writeText(a.masterURL(), "x");
    std::filesystem::create_directories(a.guideImagesDirectory());
    writeText(base / "outside.mp4", "x");
    std::filesystem::create_directory(base / "folder");

    struct Case {
        std::string name;
        std::function<void()> body;
        std::optional<Code> code;
    };
    const std::vector<Case> cases = {
        {"A's master with B's reference", [&] { storage::validateAccess(a.masterURL(), refB); },
         Code::identityChanged},
        {"missing file in project", [&] { storage::validateAccess(a.directory / "new.mp4", refA); },
         std::nullopt},
        {"the project folder itself", [&] { storage::validateAccess(a.directory, refA); },
         Code::identityChanged},
        {"a folder", [&] { storage::validateAccess(base / "folder"); }, Code::invalidDescriptor},
        {"relative path", [&] { storage::validateAccess("x.mp4"); }, Code::invalidDescriptor},
        {"queued outside", [&] { storage::validateQueuedAccess(base / "outside.mp4"); }, std::nullopt},
        {"queued master without reference", [&] { storage::validateQueuedAccess(a.masterURL()); },
         Code::identityChanged},
        {"queued master with reference", [&] { storage::validateQueuedAccess(a.masterURL(), refA); },
         std::nullopt},
        {"new output existing", [&] { storage::validateNewOutput(base / "outside.mp4"); }, Code::occupied},
        {"new output missing folder", [&] { storage::validateNewOutput(base / "none" / "x.mp4"); },
         Code::unavailableLocation},
        {"new output fine", [&] { storage::validateNewOutput(base / "new.mp4"); }, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(storageErrorOf(c.body), c.code) << c.name;

    std::filesystem::create_symlink(base / "outside.mp4", base / "link.mp4");
    EXPECT_EQ(storageErrorOf([&] { storage::validateAccess(base / "link.mp4"); }), Code::invalidDescriptor);
    EXPECT_EQ(storage::referenceFor(a.guideImagesDirectory() / "1.png"), refA);
    EXPECT_EQ(storage::referenceFor(base / "outside.mp4"), std::nullopt);
}

TEST_F(ReferenceTest, PromoteTemporaryFile) {
    writeText(base / "out.mp4", "old");
    writeText(base / "out.tmp", "new");
    storage::promoteTemporaryFile(base / "out.tmp", base / "out.mp4");
    EXPECT_EQ(readText(base / "out.mp4"), "new");
    EXPECT_FALSE(std::filesystem::exists(base / "out.tmp"));

    writeText(root / "elsewhere.tmp", "x");
    EXPECT_EQ(
        storageErrorOf([&] { storage::promoteTemporaryFile(root / "elsewhere.tmp", base / "out.mp4"); }),
        Code::invalidDescriptor);
    EXPECT_EQ(readText(base / "out.mp4"), "new");
    EXPECT_TRUE(std::filesystem::exists(root / "elsewhere.tmp"));
}

class LeaseTest : public StorageFixture {};

TEST_F(LeaseTest, SharedLeasesAndBusyOperations) {
    auto project = reserve();
    auto first = ops::acquire(project.masterURL(), "Upload recording");
    auto second = ops::acquire(project.directory / "other.mp4", "Edit recording");
    auto third = ops::acquire(project.directory / "x.json", "Edit recording");
    EXPECT_EQ(ops::busyOperations(project.masterURL()),
              (std::vector<std::string>{"Edit recording", "Upload recording"}));
    EXPECT_EQ(storageErrorOf([&] { ops::acquireExclusive(project.masterURL()); }), Code::busy);
    first->release();
    first->release();  // a second release does nothing
    second.reset();
    EXPECT_EQ(ops::busyOperations(project.masterURL()), (std::vector<std::string>{"Edit recording"}));
    third.reset();
    EXPECT_TRUE(ops::busyOperations(project.masterURL()).empty());

    auto trash = ops::acquireExclusive(project.masterURL());
    EXPECT_EQ(storageErrorOf([&] { ops::acquire(project.masterURL(), "Recording"); }), Code::busy);
    EXPECT_EQ(storageErrorOf([&] { ops::acquireOutputRead(project.directory / "a.mp4"); }), Code::busy);
    trash->release();
    EXPECT_NO_THROW(ops::acquire(project.masterURL(), "Recording"));
}

TEST_F(LeaseTest, DirectoryMaintenanceConflictsByPath) {
    auto project = reserve();
    {
        auto lease = ops::acquire(project.masterURL(), "Recording");
        EXPECT_EQ(storageErrorOf([&] { ops::acquireDirectoryMaintenance(root); }), Code::busy);
        EXPECT_TRUE(ops::hasOperations(root));
    }
    EXPECT_FALSE(ops::hasOperations(root));
    auto maintenance = ops::acquireDirectoryMaintenance(root);
    EXPECT_EQ(storageErrorOf([&] { ops::acquire(project.masterURL(), "Recording"); }), Code::busy);
    EXPECT_EQ(storageErrorOf([&] { ops::acquire(root / "loose.mp4", "Upload recording"); }), Code::busy);
    // A sibling whose name merely extends the folder's name does not overlap.
    EXPECT_NO_THROW(ops::acquire(base / "RecordingsMore" / "x.mp4", "Upload recording"));
    EXPECT_EQ(storageErrorOf([&] { ops::acquireDirectoryMaintenance("relative"); }), Code::invalidDescriptor);
}

TEST_F(LeaseTest, OutputReadersAndWriters) {
    auto project = reserve();
    const auto output = project.directory / "export.mp4";
    auto reader1 = ops::acquireOutputRead(output);
    auto reader2 = ops::acquireOutputRead(output);
    EXPECT_EQ(storageErrorOf([&] { ops::acquireOutputWrite(output); }), Code::busy);
    EXPECT_NO_THROW(ops::acquireOutputWrite(project.directory / "other.mp4"));
    reader1.reset();
    reader2.reset();
    auto writer = ops::acquireOutputWrite(output);
    EXPECT_EQ(storageErrorOf([&] { ops::acquireOutputRead(output); }), Code::busy);
    EXPECT_EQ(storageErrorOf([&] { ops::acquireOutputWrite(project.directory); }), Code::invalidDescriptor);
}

TEST_F(LeaseTest, RefusedLeaseLeavesNoPathBehind) {
    auto project = reserve();
    auto held = ops::acquire(project.masterURL(), "Recording");
    // The same project reached by another path (moved within the volume keeps its key).
    std::filesystem::create_directory(base / "Other");
    const auto moved = base / "Other" / project.directory.filename();
    std::filesystem::rename(project.directory, moved);
    EXPECT_EQ(storageErrorOf([&] { ops::acquireExclusive(moved / project.manifest.masterFileName); }),
              Code::busy);
    // The refused request recorded nothing: the other folder stays free for maintenance.
    EXPECT_FALSE(ops::hasOperations(base / "Other"));
    EXPECT_NO_THROW(ops::acquireDirectoryMaintenance(base / "Other"));
}

TEST_F(LeaseTest, UnloadableProjectFolderCountsAsBusy) {
    auto project = reserve();
    writeText(project.manifestURL(), "{");
    EXPECT_TRUE(ops::hasOperations(project.directory));
    EXPECT_EQ(storageErrorOf([&] { ops::acquire(project.masterURL(), "Recording"); }),
              Code::invalidDescriptor);
}

}  // namespace
}  // namespace doziv::test
