#include "Utilities/EngineResourceBundle.h"
#include "Utilities/FileSystem.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

using namespace doziv;
namespace stdfs = std::filesystem;

namespace {

class EngineResourceBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto name : {"first", "second", "third"}) stdfs::create_directories(root / name);
    }
    test::TemporaryFolder folder{fs::privateTemporaryDirectory(), "bundle-"};
    stdfs::path root = folder.path();
};

TEST_F(EngineResourceBundleTest, FirstCandidateHoldingTheBundleFolderWins) {
    stdfs::create_directories(root / "second" / EngineResourceBundle::bundleName);
    stdfs::create_directories(root / "third" / EngineResourceBundle::bundleName);
    auto found = EngineResourceBundle::locate({root / "first", root / "second", root / "third"});
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, root / "second" / EngineResourceBundle::bundleName);
}

TEST_F(EngineResourceBundleTest, APlainFileOfThatNameIsNotABundle) {
    { std::ofstream(root / "first" / EngineResourceBundle::bundleName) << "x"; }
    EXPECT_FALSE(EngineResourceBundle::locate({root / "first", root / "missing"}));
    EXPECT_FALSE(EngineResourceBundle::locate({}));
}

TEST(EngineResourceBundleSearch, AnAbsentBundleIsNotSearchedForAgain) {
    auto candidates = EngineResourceBundle::candidateFolders();
    // The test program's own folder is always among them.
    ASSERT_FALSE(candidates.empty());
    for (auto& folder : candidates) EXPECT_TRUE(stdfs::is_directory(folder)) << folder;

    if (EngineResourceBundle::bundle()) GTEST_SKIP() << "a bundle folder lies beside the test program";
    auto late = stdfs::read_symlink("/proc/self/exe").parent_path() / EngineResourceBundle::bundleName;
    ASSERT_TRUE(stdfs::create_directory(late));
    bool stillNone = !EngineResourceBundle::bundle();
    stdfs::remove(late);
    EXPECT_TRUE(stillNone);
}

}  // namespace
