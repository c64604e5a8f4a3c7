#include "CoordinatorFakes.h"

#include "Coordinator/RecordingSalvagePolicy.h"

#include <fstream>

namespace doziv::test {
namespace {

using Kind = PartialFileOutcome::Kind;

class CoordinatorSalvageTest : public CoordinatorFixture {
public:
    std::filesystem::path writeFile(const std::string& name, size_t bytes) {
        auto path = base / name;
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }
};

TEST_F(CoordinatorSalvageTest, PlainFilesAreMovedDeletedOrLeft) {
    struct Case {
        const char* name;
        size_t bytes;
        bool preserve;
        Kind kind;
    };
    for (auto& test : std::vector<Case>{{"big.mp4", 1'000'000, true, Kind::preserved},
                                        {"small.mp4", 999'999, true, Kind::deleted},
                                        {"off.mp4", 5'000'000, false, Kind::deleted}}) {
        SCOPED_TRACE(test.name);
        auto path = writeFile(test.name, test.bytes);
        auto outcome = RecordingSalvagePolicy::handlePartialOutputFile(path, test.preserve, 1'000'000);
        EXPECT_EQ(outcome.kind, test.kind);
        EXPECT_FALSE(std::filesystem::exists(path));
        if (test.kind == Kind::preserved) {
            EXPECT_EQ(outcome.url, base / "Recovering" / test.name);
        }
    }
    EXPECT_EQ(RecordingSalvagePolicy::handlePartialOutputFile(base / "none.mp4", true, 1).kind,
              Kind::missing);
}

TEST_F(CoordinatorSalvageTest, ASecondMasterOfTheSameNameGetsASuffix) {
    auto first = RecordingSalvagePolicy::handlePartialOutputFile(writeFile("take.mp4", 10), true, 1);
    auto second = RecordingSalvagePolicy::handlePartialOutputFile(writeFile("take.mp4", 10), true, 1);
    ASSERT_EQ(second.kind, Kind::preserved);
    EXPECT_NE(second.url, first.url);
    auto name = second.url.filename().string();
    EXPECT_EQ(name.size(), std::string("take_12345678.mp4").size());
    EXPECT_EQ(name.rfind("take_", 0), 0u);
}

TEST_F(CoordinatorSalvageTest, ASymlinkedRecoveringFolderIsNeverUsed) {
    std::filesystem::create_directory(base / "elsewhere");
    std::filesystem::create_directory_symlink(base / "elsewhere", base / "Recovering");
    auto path = writeFile("take.mp4", 10);
    auto outcome = RecordingSalvagePolicy::handlePartialOutputFile(path, true, 1);
    EXPECT_EQ(outcome.kind, Kind::leftInPlace);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::is_empty(base / "elsewhere"));
}

TEST_F(CoordinatorSalvageTest, ManagedMastersGoToTheProjectsRecoveringFolder) {
    auto project = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
    std::ofstream(project.masterURL()) << "x";
    auto outcome = RecordingSalvagePolicy::handlePartialOutputFile(project.masterURL(), false, 1'000'000);
    ASSERT_EQ(outcome.kind, Kind::preserved);
    EXPECT_EQ(outcome.url, project.directory / "Recovering" / project.manifest.masterFileName);
    EXPECT_EQ(RecordingProjectStorage::load(project.directory).manifest.state,
              RecordingProjectStorage::CaptureState::recoveryRequired);

    auto linked = RecordingProjectStorage::reserve(root, "Recording", std::chrono::system_clock::now());
    std::filesystem::create_directory(base / "outside");
    std::filesystem::create_directory_symlink(base / "outside", linked.directory / "Recovering");
    std::ofstream(linked.masterURL()) << "x";
    EXPECT_EQ(RecordingSalvagePolicy::handlePartialOutputFile(linked.masterURL(), true, 1).kind,
              Kind::leftInPlace);
    EXPECT_TRUE(std::filesystem::exists(linked.masterURL()));
    EXPECT_EQ(RecordingProjectStorage::load(linked.directory).manifest.state,
              RecordingProjectStorage::CaptureState::recoveryRequired);
}

}  // namespace
}  // namespace doziv::test
