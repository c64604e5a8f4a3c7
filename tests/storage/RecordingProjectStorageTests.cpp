#include "StorageFixture.h"

#include "Utilities/Json.h"

#include <sys/stat.h>

#include <regex>

namespace doziv::test {
namespace {

using storage::CaptureState;
using storage::ExportPolicy;
using Code = StorageErrorCode;

class ProjectStorageTest : public StorageFixture {};

TEST_F(ProjectStorageTest, ReserveCreatesFolderManifestAndNames) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 31;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    const auto now = std::chrono::system_clock::from_time_t(std::mktime(&local));
    auto project = storage::reserve(root, "Recording", now,
                                    [] { return std::string("ab12cd34-0000-4000-8000-000000000000"); });

    EXPECT_EQ(project.directory.filename(), "Recording_2026-03-31_14-05-09_AB12CD34");
    EXPECT_EQ(project.manifest.masterFileName, "Recording_2026-03-31_14-05-09.mp4");
    EXPECT_EQ(project.manifest.state, CaptureState::reserved);
    EXPECT_TRUE(storage::looksLikeRecordingDirectory(project.directory));
    struct stat info {};
    ASSERT_EQ(::stat(project.directory.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700);

    // Keys in sorted order, no title, no export policy when none was given.
    const auto text = readText(project.manifestURL());
    const std::regex keys(
        R"(^\{"containerIdentity":\{"fileID":\d+,"volumeID":"[0-9a-f]+"\},"createdAt":[0-9.e+]+,"id":"AB12CD34-0000-4000-8000-000000000000","layoutVersion":1,"masterFileName":"Recording_2026-03-31_14-05-09.mp4","state":"reserved"\}$)");
    EXPECT_TRUE(std::regex_match(text, keys)) << text;
    EXPECT_EQ(storage::load(project.directory), project);
}

TEST_F(ProjectStorageTest, ReserveWithPolicyWritesItAndHidesScreenRecordings) {
    struct Case {
        std::optional<ExportPolicy> policy;
        bool hidden;
    };
    for (const auto& c :
         {Case{ExportPolicy::screenDirectV1, true}, Case{ExportPolicy::screenEditableV1, true},
          Case{ExportPolicy::cameraExemptV1, false}, Case{std::nullopt, false}}) {
        auto project = reserve(c.policy);
        EXPECT_EQ(storage::isHidden(project.directory), c.hidden);
        EXPECT_EQ(storage::load(project.directory).manifest.exportPolicy, c.policy);
        EXPECT_EQ(readText(project.manifestURL()).find("exportPolicy") != std::string::npos,
                  c.policy.has_value());
    }
    // The hidden list names each hidden folder once, one a line.
    const auto list = readText(root / ".hidden");
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2);
}

TEST_F(ProjectStorageTest, FailingHideStillReturnsTheProject) {
    auto project = storage::reserve(root, "Recording", std::chrono::system_clock::now(), makeUuidString,
                                    std::nullopt, ExportPolicy::screenDirectV1,
                                    [](const std::filesystem::path&) { throw std::runtime_error("no"); });
    EXPECT_TRUE(storage::isRegularFile(project.manifestURL()));
    EXPECT_FALSE(storage::isHidden(project.directory));
}

TEST_F(ProjectStorageTest, ReserveRefusesBadPrefixesAndRootsWithoutCreatingAnything) {
    for (const std::string prefix : {"a/b", "a\\b", "..", "", "."}) {
        EXPECT_EQ(storageErrorOf([&] { storage::reserve(root, prefix, std::chrono::system_clock::now()); }),
                  Code::unavailableLocation)
            << prefix;
    }
    EXPECT_EQ(storageErrorOf([&] {
                  storage::reserve("https://example.com/x", "Recording", std::chrono::system_clock::now());
              }),
              Code::unavailableLocation);
    EXPECT_EQ(storageErrorOf(
                  [&] { storage::reserve(root / "missing", "Recording", std::chrono::system_clock::now()); }),
              Code::unavailableLocation);
    EXPECT_TRUE(std::filesystem::is_empty(root));
}

TEST_F(ProjectStorageTest, ReserveRefusesAReplacedRootBeforeMakingAFolder) {
    const auto identity = storage::LocationIdentity::fromDirectory(root);
    std::filesystem::rename(root, base / "Old");
    std::filesystem::create_directory(root);
    EXPECT_EQ(storageErrorOf([&] {
                  storage::reserve(root, "Recording", std::chrono::system_clock::now(), makeUuidString,
                                   identity);
              }),
              Code::identityChanged);
    EXPECT_TRUE(std::filesystem::is_empty(root));
}

TEST_F(ProjectStorageTest, SameIdInTheSameSecondCollidesSixteenTimes) {
    const auto now = std::chrono::system_clock::now();
    int calls = 0;
    auto sameID = [&] {
        ++calls;
        return std::string("11111111-2222-4333-8444-555555555555");
    };
    storage::reserve(root, "Recording", now, sameID);
    calls = 0;
    EXPECT_EQ(storageErrorOf([&] { storage::reserve(root, "Recording", now, sameID); }), Code::cannotReserve);
    EXPECT_EQ(calls, 16);
}

TEST_F(ProjectStorageTest, RootThroughSymbolicLinkIsResolvedForReserveButRefusedByPolicy) {
    std::filesystem::create_directory_symlink(root, base / "Link");
    auto project = storage::reserve(base / "Link", "Recording", std::chrono::system_clock::now());
    EXPECT_EQ(project.directory.parent_path(), root);
    EXPECT_THROW(RecordingLocationPolicy::validateDirectory(base / "Link"),
                 RecordingLocationPolicy::LocationError);
}

// Manifest edits that load must refuse, with the error each gets.
TEST_F(ProjectStorageTest, LoadRefusesDamagedManifests) {
    struct Case {
        std::string name;
        std::function<void(Json&)> edit;
        Code code;
        int64_t version;
    };
    const std::vector<Case> cases = {
        {"version 2", [](Json& j) { j["layoutVersion"] = 2; }, Code::unsupportedVersion, 2},
        {"version 0", [](Json& j) { j["layoutVersion"] = 0; }, Code::unsupportedVersion, 0},
        {"no identity", [](Json& j) { j.erase("containerIdentity"); }, Code::identityChanged, 0},
        {"other inode", [](Json& j) { j["containerIdentity"]["fileID"] = 1; }, Code::identityChanged, 0},
        {"avi master", [](Json& j) { j["masterFileName"] = "a.avi"; }, Code::invalidDescriptor, 0},
        {"slash master", [](Json& j) { j["masterFileName"] = "a/b.mp4"; }, Code::invalidDescriptor, 0},
        {"unknown state", [](Json& j) { j["state"] = "done"; }, Code::invalidDescriptor, 0},
        {"unknown policy", [](Json& j) { j["exportPolicy"] = "v2"; }, Code::invalidDescriptor, 0},
        {"missing id", [](Json& j) { j.erase("id"); }, Code::invalidDescriptor, 0},
        {"string date", [](Json& j) { j["createdAt"] = "2026-01-01T00:00:00Z"; }, Code::invalidDescriptor, 0},
        {"version 2 undecodable",
         [](Json& j) {
             j["layoutVersion"] = 2;
             j.erase("state");
         },
         Code::invalidDescriptor, 0},
    };
    for (const auto& c : cases) {
        auto project = reserve();
        auto manifest = json::parse(readText(project.manifestURL()));
        c.edit(manifest);
        writeText(project.manifestURL(), manifest.dump());
        try {
            storage::load(project.directory);
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const storage::StorageError& error) {
            EXPECT_EQ(error.code(), c.code) << c.name;
            EXPECT_EQ(error.version(), c.version) << c.name;
        }
    }
}

TEST_F(ProjectStorageTest, LoadAcceptsCapitalExtensionAndMissingMasterButNotAFolderThere) {
    auto project = reserve();
    project = storage::update(project, [](storage::Manifest& m) { m.masterFileName = "Take.MOV"; });
    EXPECT_NO_THROW(storage::load(project.directory));
    std::filesystem::create_directory(project.masterURL());
    EXPECT_EQ(storageErrorOf([&] { storage::load(project.directory); }), Code::invalidDescriptor);
}

TEST_F(ProjectStorageTest, CopiedProjectFolderHasAnotherIdentity) {
    auto project = reserve();
    const auto copy = root / "Copy_2026-01-01_00-00-00_ABCDEF12";
    ASSERT_EQ(std::system(("cp -a '" + project.directory.string() + "' '" + copy.string() + "'").c_str()), 0);
    EXPECT_EQ(storageErrorOf([&] { storage::load(copy); }), Code::identityChanged);
    EXPECT_NE(storage::LocationIdentity::fromDirectory(copy), project.locationIdentity);
}

TEST_F(ProjectStorageTest, ContainingProjectOfSubfolders) {
    auto project = reserve();
    std::filesystem::create_directories(project.guideImagesDirectory());
    std::filesystem::create_directories(project.recoveryDirectory());
    EXPECT_EQ(storage::projectContaining(project.guideImagesDirectory() / "1.png"), project);
    EXPECT_EQ(storage::projectContaining(project.recoveryDirectory() / "x.mp4"), project);
    EXPECT_EQ(storage::projectContaining(project.directory / "Assets" / "x.png"), std::nullopt);
    EXPECT_EQ(storage::projectContaining(base / "loose.mp4"), std::nullopt);
    EXPECT_EQ(storageErrorOf([&] { storage::projectContaining(std::filesystem::path("relative/x.mp4")); }),
              Code::invalidDescriptor);

    const auto damaged = root / "Recording_2026-01-01_00-00-00_abcdef12";
    std::filesystem::create_directory(damaged);
    EXPECT_EQ(storageErrorOf([&] { storage::projectContaining(damaged / "a.mp4"); }),
              Code::invalidDescriptor);
}

TEST_F(ProjectStorageTest, ProjectForMasterRequiresTheMaster) {
    auto project = reserve();
    EXPECT_EQ(storage::projectForMaster(project.masterURL()), project);
    EXPECT_EQ(storageErrorOf([&] { storage::projectForMaster(project.directory / "other.mp4"); }),
              Code::identityChanged);
}

TEST_F(ProjectStorageTest, UpdateRefusesChangesToFixedFieldsAndKeepsTheFile) {
    auto project = reserve(ExportPolicy::screenDirectV1);
    const auto before = readText(project.manifestURL());
    const std::vector<std::function<void(storage::Manifest&)>> mutations = {
        [](storage::Manifest& m) { m.exportPolicy = ExportPolicy::cameraExemptV1; },
        [](storage::Manifest& m) { m.exportPolicy.reset(); },
        [](storage::Manifest& m) { m.id = makeUuidString(); },
        [](storage::Manifest& m) { m.layoutVersion = 2; },
        [](storage::Manifest& m) { m.containerIdentity.reset(); },
        [](storage::Manifest& m) { m.masterFileName = "../x.mp4"; },
        [](storage::Manifest& m) { m.masterFileName = "x.avi"; },
    };
    for (size_t index = 0; index < mutations.size(); ++index) {
        EXPECT_EQ(storageErrorOf([&] { storage::update(project, mutations[index]); }),
                  Code::invalidDescriptor)
            << index;
    }
    EXPECT_EQ(readText(project.manifestURL()), before);
}

TEST_F(ProjectStorageTest, UpdateAppliesToTheFreshManifestAndMarkSetsState) {
    auto project = reserve();
    auto stale = project;
    storage::update(project, [](storage::Manifest& m) { m.title = "Demo"; });
    auto updated = storage::update(stale, [](storage::Manifest& m) { m.state = CaptureState::recording; });
    EXPECT_EQ(updated.manifest.title, "Demo");
    storage::mark(CaptureState::ready, project.masterURL());
    EXPECT_EQ(storage::load(project.directory).manifest.state, CaptureState::ready);
    EXPECT_NO_THROW(storage::mark(CaptureState::ready, base / "elsewhere.mp4"));
}

TEST(ProjectNamesTest, SafeNamesAndFolderPattern) {
    struct Case {
        std::string name;
        bool safe;
    };
    for (const auto& c :
         {Case{"a.mp4", true}, Case{"", false}, Case{".", false}, Case{"..", false}, Case{"a/b", false},
          Case{"a\\b", false}, Case{std::string("a\0b", 3), false}, Case{"...", true}}) {
        EXPECT_EQ(storage::isSafeFileName(c.name), c.safe) << c.name;
    }
    struct Folder {
        std::string name;
        bool matches;
    };
    for (const auto& c :
         {Folder{"Recording_2026-03-31_14-05-09_ab12CD34", true},
          Folder{"x_2026-03-31_14-05-09_ABCDEF12", true}, Folder{"_2026-03-31_14-05-09_ABCDEF12", false},
          Folder{"Recording_2026-03-31_14-05-09_ABCDEF1", false},
          Folder{"Recording_2026-03-31_14-05-09_ABCDEFG1", false},
          Folder{"Recording_2026-3-31_14-05-09_ABCDEF12", false},
          Folder{"Recording_2026-03-31_14-05-09_ABCDEF123", false},
          Folder{"A_B_2026-03-31_14-05-09_00000000", true}}) {
        EXPECT_EQ(storage::looksLikeRecordingDirectory("/r/" + c.name), c.matches) << c.name;
    }
    EXPECT_TRUE(storage::hasAllowedMasterExtension("a.M4V"));
    EXPECT_FALSE(storage::hasAllowedMasterExtension("mp4"));
}

TEST(StorageErrorTest, TextsAndEquality) {
    EXPECT_EQ(storage::StorageError(Code::busy).description(),
              "This recording is in use. Finish its current operation before moving it to Trash.");
    EXPECT_EQ(storage::StorageError::unsupportedVersion(2).description(),
              "This recording requires a newer version of Doziv. Its files have been kept.");
    EXPECT_EQ(storage::StorageError::unsupportedVersion(2), storage::StorageError::unsupportedVersion(2));
    EXPECT_FALSE(storage::StorageError::unsupportedVersion(2) ==
                 storage::StorageError::unsupportedVersion(3));
}

}  // namespace
}  // namespace doziv::test
