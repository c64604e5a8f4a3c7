#include "TimelineFixture.h"

#include "Utilities/Storage/RecordingProjectOperations.h"
#include "ZoomTimeline/RecordingTitleStore.h"
#include "storage/StorageFixture.h"

#include <gtest/gtest.h>

namespace doziv::test {
namespace {

using Doc = ZoomTimelineDocument;

class RecordingTitles : public StorageFixture {};

TEST_F(RecordingTitles, TitleMovesFromTheManifestToTheSidecar) {
    auto project = reserve();
    const auto master = project.masterURL();
    const auto reference = storage::Reference::from(project);
    RecordingTitleStore::setTitle("  Weekly sync \n", master, reference);
    EXPECT_EQ(storage::load(project.directory).manifest.title, "Weekly sync");
    EXPECT_EQ(RecordingTitleStore::title(master), "Weekly sync");

    minimalDocument().write(Doc::sidecarURL(master));  // the first write takes the manifest's title
    EXPECT_EQ(RecordingTitleStore::title(master), "Weekly sync");
    RecordingTitleStore::setTitle("Renamed", master, reference);
    EXPECT_EQ(Doc::load(Doc::sidecarURL(master)).title, "Renamed");
    EXPECT_EQ(storage::load(project.directory).manifest.title, "Weekly sync") << "the manifest is left alone";

    RecordingTitleStore::setTitle("   ", master, reference);
    EXPECT_EQ(RecordingTitleStore::title(master), std::nullopt);
}

TEST_F(RecordingTitles, LenientAndStrictReadingsOfABrokenSidecar) {
    auto project = reserve();
    const auto master = project.masterURL();
    writeText(Doc::sidecarURL(master), R"({"title":" Only a title "})");
    EXPECT_EQ(RecordingTitleStore::title(master), "Only a title");
    EXPECT_THROW(RecordingTitleStore::titleForPublication(master), JsonError);
}

TEST_F(RecordingTitles, RenamesThatAreRefusedSayWhy) {
    auto project = reserve();
    const auto master = project.masterURL();
    EXPECT_EQ(storageErrorOf([&] { RecordingTitleStore::setTitle("x", master, std::nullopt); }),
              StorageErrorCode::identityChanged);
    auto editing = RecordingProjectOperations::acquire(master, "Edit recording");
    try {
        RecordingTitleStore::setTitle("x", master, storage::Reference::from(project));
        FAIL() << "renamed while open in the editor";
    } catch (const storage::StorageError& error) {
        EXPECT_EQ(error.code(), StorageErrorCode::busy);
        EXPECT_EQ(error.description(),
                  "This recording is in use. Finish its current operation before renaming it.");
    }
    editing->release();
    std::filesystem::create_directories(base / "loose");
    EXPECT_EQ(storageErrorOf(
                  [&] { RecordingTitleStore::setTitle("x", base / "loose" / "clip.mp4", std::nullopt); }),
              StorageErrorCode::invalidDescriptor);
}

}  // namespace
}  // namespace doziv::test
