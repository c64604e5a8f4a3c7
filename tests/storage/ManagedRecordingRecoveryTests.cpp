#include "StorageFixture.h"

#include "Utilities/Log.h"
#include "Utilities/Storage/ActiveRecordingMarkerStore.h"
#include "Utilities/Storage/ManagedRecordingRecovery.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/UserDefaults.h"
#include "Video/MediaPlayability.h"

#include <algorithm>
#include <mutex>

namespace doziv::test {
namespace {

namespace store = ActiveRecordingMarkerStore;
namespace recovery = ManagedRecordingRecovery;
using recovery::KeptReason;

// Writes a short H.264 clip with ffmpeg; `fragmented` gives the layout the recorder writes.
void makeClip(const std::filesystem::path& path, bool fragmented, bool withVideo = true) {
    const std::string input = withVideo
                                  ? "-f lavfi -i testsrc2=size=128x72:rate=30 -c:v libx264 -pix_fmt yuv420p"
                                  : "-f lavfi -i sine=frequency=440:sample_rate=48000 -c:a aac";
    const std::string command = "ffmpeg -v error -y " + input + " -t 1 " +
                                (fragmented ? "-movflags frag_keyframe+empty_moov " : "") + "'" +
                                path.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// What a kill leaves when it strikes before the first fragment reached the disk: the headers alone.
void cutBeforeFirstFragment(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const auto moof = bytes.find("moof");
    ASSERT_NE(moof, std::string::npos);
    std::filesystem::resize_file(path, moof - 4);
}

class RecoveryTest : public StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        store::setStorageDirectoryOverride(base / "State");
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

    // A registered take in state `recording`, started `minute` minutes past noon.
    ActiveRecordingMarker registeredTake(storage::Project& project, int minute = 0) {
        project = storage::update(project, [](auto& m) { m.state = storage::CaptureState::recording; });
        ActiveRecordingMarker marker;
        marker.outputPath = project.masterURL().string();
        marker.startedAt = *json::fromIso8601("2026-03-31T12:00:00Z") + std::chrono::minutes(minute);
        marker.projectReference = storage::Reference::from(project);
        marker.sessionID = makeUuidString();
        store::registerUnfinished(marker);
        return marker;
    }

    bool logged(const std::string& text) {
        std::lock_guard lock(logMutex);
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const auto& line) { return line.find(text) != std::string::npos; });
    }

    static bool alwaysPlayable(const std::filesystem::path&) { return true; }

    std::shared_ptr<UserDefaults> defaults;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

TEST(MediaPlayabilityTest, OnlyAFileWithADecodableVideoFrameIsPlayable) {
    TemporaryFolder folder{std::filesystem::temp_directory_path(), "doziv-playable-"};
    const auto dir = folder.path();
    makeClip(dir / "whole.mp4", false);
    makeClip(dir / "fragmented.mp4", true);
    makeClip(dir / "cut.mp4", true);
    cutBeforeFirstFragment(dir / "cut.mp4");
    makeClip(dir / "audio.m4a", false, false);
    std::ofstream(dir / "text.mp4") << "not a movie";
    std::ofstream(dir / "empty.mp4");
    std::filesystem::create_symlink(dir / "whole.mp4", dir / "link.mp4");

    const std::pair<const char*, bool> cases[] = {
        {"whole.mp4", true}, {"fragmented.mp4", true}, {"cut.mp4", false},  {"audio.m4a", false},
        {"text.mp4", false}, {"empty.mp4", false},     {"link.mp4", false}, {"missing.mp4", false},
    };
    for (const auto& [name, playable] : cases)
        EXPECT_EQ(MediaPlayability::isPlayable(dir / name), playable) << name;
}

TEST_F(RecoveryTest, NothingUnfinishedFindsNothing) {
    auto discovery = recovery::discover(alwaysPlayable);
    EXPECT_TRUE(discovery.candidates.empty());
    EXPECT_TRUE(discovery.unavailable.empty());
    EXPECT_TRUE(discovery.nothingPlayable.empty());
    EXPECT_EQ(recovery::settleEntriesWithNothingToRecover(), 0);
}

TEST_F(RecoveryTest, SplitsTakesOldestFirstAndListsTheActiveMarkerOnce) {
    auto later = reserve();
    auto earlier = reserve();
    auto gone = reserve();
    auto laterMarker = registeredTake(later, 5);
    auto earlierMarker = registeredTake(earlier, 1);
    auto goneMarker = registeredTake(gone, 3);
    writeText(later.masterURL(), "video");
    // The earlier take's master was already moved aside for rebuilding.
    std::filesystem::create_directory(earlier.recoveryDirectory());
    writeText(earlier.recoveryDirectory() / earlier.manifest.masterFileName, "video");
    std::filesystem::remove_all(gone.directory);
    ASSERT_TRUE(store::write(laterMarker));  // the same take as a registry entry: listed once

    auto discovery = recovery::discover(alwaysPlayable);
    ASSERT_EQ(discovery.candidates.size(), 2u);
    EXPECT_EQ(discovery.candidates[0].marker, earlierMarker);
    EXPECT_EQ(discovery.candidates[0].sourceURL,
              earlier.recoveryDirectory() / earlier.manifest.masterFileName);
    EXPECT_EQ(discovery.candidates[1].marker, laterMarker);
    EXPECT_EQ(discovery.candidates[1].sourceURL, later.masterURL());
    ASSERT_EQ(discovery.unavailable.size(), 1u);
    EXPECT_EQ(discovery.unavailable[0], goneMarker);

    // The active marker of another session of the same project is a take of its own.
    auto again = laterMarker;
    again.sessionID = makeUuidString();
    again.startedAt += std::chrono::minutes(10);
    ASSERT_TRUE(store::write(again));
    discovery = recovery::discover(alwaysPlayable);
    ASSERT_EQ(discovery.candidates.size(), 3u);
    EXPECT_EQ(discovery.candidates[2].marker, again);
}

TEST_F(RecoveryTest, AMarkerOutsideManagedStorageIsNoCandidate) {
    ActiveRecordingMarker loose;
    loose.outputPath = (base / "plain.mp4").string();
    loose.startedAt = std::chrono::system_clock::now();
    writeText(loose.outputPath, "video");
    ASSERT_TRUE(store::write(loose));
    EXPECT_TRUE(recovery::isLoose(loose));
    auto discovery = recovery::discover(alwaysPlayable);
    EXPECT_TRUE(discovery.candidates.empty());
    EXPECT_TRUE(discovery.unavailable.empty());
    EXPECT_TRUE(discovery.nothingPlayable.empty());
}

TEST_F(RecoveryTest, ATakeCutBeforeItsFirstFragmentIsReportedAsNothingPlayable) {
    auto project = reserve();
    auto marker = registeredTake(project);
    makeClip(project.masterURL(), true);
    cutBeforeFirstFragment(project.masterURL());
    const auto size = std::filesystem::file_size(project.masterURL());

    auto discovery = recovery::discover();
    EXPECT_TRUE(discovery.candidates.empty());
    ASSERT_EQ(discovery.nothingPlayable.size(), 1u);
    EXPECT_EQ(discovery.nothingPlayable[0], marker);
    EXPECT_TRUE(logged("holds nothing playable"));

    // Forgetting it removes the recovery entry and leaves the file as it was.
    EXPECT_EQ(recovery::forget(discovery.nothingPlayable), 1);
    EXPECT_TRUE(store::unfinishedRecordings().empty());
    EXPECT_EQ(std::filesystem::file_size(project.masterURL()), size);
}

TEST_F(RecoveryTest, APlayableTakeIsACandidateAndIsNeverForgotten) {
    auto project = reserve();
    auto marker = registeredTake(project);
    makeClip(project.masterURL(), true);

    auto discovery = recovery::discover();
    ASSERT_EQ(discovery.candidates.size(), 1u);
    EXPECT_EQ(recovery::forget({marker}), 0);
    EXPECT_EQ(store::unfinishedRecordings().size(), 1u);
}

TEST_F(RecoveryTest, SettlesOnlyTakesThatLeftNothingButMetadata) {
    struct Case {
        const char* name;
        std::optional<storage::CaptureState> state;  // nullopt keeps `recording`
        bool withMaster;
        bool held;
        std::optional<KeptReason> kept;
    };
    const Case cases[] = {
        {"metadata only", std::nullopt, false, false, std::nullopt},
        {"with a master", std::nullopt, true, false, KeptReason::hasContent},
        {"finished", storage::CaptureState::ready, false, false, KeptReason::finished},
        {"held by another operation", std::nullopt, false, true, KeptReason::inUse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto project = reserve();
        auto marker = registeredTake(project);
        writeText(project.directory / storage::zoomSidecarName(project.manifest.masterFileName), "{}");
        if (c.state) storage::update(project, [&](auto& m) { m.state = *c.state; });
        if (c.withMaster) writeText(project.masterURL(), "video");
        RecordingProjectOperations::LeaseHandle holder;
        if (c.held) holder = RecordingProjectOperations::acquire(project.masterURL(), "Render video");

        EXPECT_EQ(recovery::settleIfNothingToRecover(marker, RecordingProjectOperations::acquireExclusive),
                  c.kept);
        EXPECT_EQ(std::filesystem::exists(project.directory), c.kept.has_value());
        EXPECT_EQ(store::unfinishedRecordings().size(), c.kept ? 1u : 0u);
        if (c.held) {
            EXPECT_EQ(recovery::forget({marker}), 0);
        }
        if (c.kept) store::resolveUnfinished(*marker.projectReference, marker.sessionID);
    }
}

TEST_F(RecoveryTest, SettlingLogsWhyAnEntryWasKept) {
    auto project = reserve();
    auto marker = registeredTake(project);
    writeText(project.masterURL(), "video");
    EXPECT_EQ(recovery::settleEntriesWithNothingToRecover(), 0);
    EXPECT_TRUE(
        logged("Kept unfinished recording " + *marker.sessionID + ": its folder holds media or other files"));
}

TEST_F(RecoveryTest, ForgetsATakeWhoseFolderIsGone) {
    auto project = reserve();
    auto marker = registeredTake(project);
    ASSERT_TRUE(store::write(marker));
    std::filesystem::remove_all(project.directory);
    EXPECT_EQ(recovery::forget({marker}), 1);
    EXPECT_TRUE(store::unfinishedRecordings().empty());
    EXPECT_FALSE(store::read());
}

}  // namespace
}  // namespace doziv::test
