#include "IPC/Version.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>
#include <string>

using namespace doziv;

namespace {

TEST(VersionTest, VersionInfoHasExactlyTheTenKeysWithIntegerComponents) {
    Json info = DozivRuvozoduVersion::versionInfo();
    ASSERT_TRUE(info.is_object());
    std::set<std::string> keys;
    for (auto& [key, value] : info.items()) keys.insert(key);
    EXPECT_EQ(keys, (std::set<std::string>{"version", "major", "minor", "patch", "buildNumber", "buildDate",
                                           "gitCommit", "fullVersion", "protocolVersion", "minimumMacOS"}));
    for (auto& [key, value] : info.items()) {
        bool isComponent = key == "major" || key == "minor" || key == "patch";
        if (isComponent) {
            EXPECT_TRUE(value.is_number_integer()) << key;
        } else {
            EXPECT_TRUE(value.is_string()) << key;
        }
    }
}

TEST(VersionTest, TextsAgreeWithTheComponentsAndTheBuild) {
    Json info = DozivRuvozoduVersion::versionInfo();
    std::string version =
        fmt::format("{}.{}.{}", info["major"].get<int>(), info["minor"].get<int>(), info["patch"].get<int>());
    EXPECT_EQ(version, DOZIV_VERSION);
    EXPECT_EQ(info["version"], version);
    // No build number is stamped into this build, so it reads "1".
    EXPECT_EQ(info["buildNumber"], "1");
    EXPECT_EQ(info["fullVersion"], version + " (build 1)");
    EXPECT_EQ(DozivRuvozoduVersion::userAgent(), "DozivRuvozodu/" + version);
    EXPECT_EQ(info["protocolVersion"], "1.2.0");
    EXPECT_EQ(info["minimumMacOS"], "12.3");
}

TEST(VersionTest, BuildInfoDefaultsAndUpdate) {
    EXPECT_EQ(BuildMetadata::buildDate(), "2025-12-25");
    EXPECT_EQ(BuildMetadata::gitCommit(), "unknown");
    EXPECT_STREQ(BuildMetadata::buildConfiguration, "release");
    EXPECT_FALSE(BuildMetadata::isDebugBuild);

    BuildMetadata::updateBuildInfo("2026-01-02", "abc1234");
    Json info = DozivRuvozoduVersion::versionInfo();
    EXPECT_EQ(info["buildDate"], "2026-01-02");
    EXPECT_EQ(info["gitCommit"], "abc1234");
    BuildMetadata::updateBuildInfo("2025-12-25", "unknown");
}

}  // namespace
