#include "TimelineFixture.h"

#include "Utilities/FileSystem.h"
#include "ZoomTimeline/ZoomLanguageVersion.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace doziv::test {
namespace {

using V = ZoomLanguageVersion;

TEST(ZoomLanguageVersions, IdsNormaliseAndTheRecordRoundTrips) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (auto [in, out] : {Case{"en-US", "en"},
                           {" PT-br ", "pt"},
                           {"zh-Hans-CN", "zh"},
                           {"EN", "en"},
                           {"en_US", "en_us"},
                           {"und", "und"},
                           {"", "und"},
                           {"  ", "und"},
                           {"--", "--"},
                           {"-fa", "fa"}})
        EXPECT_EQ(V::normalizedLanguageId(in), out) << in;
    EXPECT_EQ(V::knownLanguageIds().size(), 54u);
    EXPECT_EQ(V::make(" PT-br ").languageId, "pt");

    const Json bare = Json::parse(R"({"languageId":" PT-br "})");
    EXPECT_EQ(V::fromJson(bare).toJson(), bare);
    EXPECT_THROW(V::fromJson(Json::parse(R"({"captions":{"cues":[]}})")), JsonError);
    const Json full =
        Json::parse(R"({"languageId":"fr","captions":{"cues":[],"style":{"preset":"clean","size":"medium",
        "position":"bottom","backgroundEnabled":false,"animation":"none"},"isEnabled":true},"dubAudioFileName":"demo-fr-dub.m4a",
        "lastDubbedAt":"2026-05-01T10:20:30Z","dubFitMaxCharactersByCueID":{"a":12},"dubFitOverrunSeconds":0.5})");
    EXPECT_EQ(V::fromJson(full).toJson(), full);

    auto version = V::make("fr");
    EXPECT_FALSE(version.hasDubAlignedCaptionTiming());
    version.lastDubbedAt = std::chrono::system_clock::now();
    EXPECT_TRUE(version.hasDubAlignedCaptionTiming());
    version.dubCaptionTimingApplied = false;
    EXPECT_FALSE(version.hasDubAlignedCaptionTiming());
}

TEST(ZoomLanguageVersions, FileNamesBesideTheMasterAreAlwaysPlainNames) {
    const std::filesystem::path master = "/r/demo.mov";
    EXPECT_EQ(V::versionedZoomedURL(master, "fr"), "/r/demo-fr-zoomed.mp4");
    EXPECT_EQ(V::dubAudioURL(master, "FR-ca"), "/r/demo-fr-dub.m4a");
    EXPECT_EQ(V::unversionedZoomedURL(master), "/r/demo-zoomed.mp4");
    EXPECT_EQ(V::generatedDubAudioURL(master, "fr", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"),
              "/r/demo-fr-E621E1F8-C36C-495A-93FC-0C247A3E6E5F-dub.m4a");
    for (const char* hostile : {"../x", "/etc/passwd", "..", "a/b"}) {
        EXPECT_THROW(V::versionedZoomedURL(master, hostile), ZoomLanguageFileNameError) << hostile;
        EXPECT_THROW(V::dubAudioURL(master, hostile), ZoomLanguageFileNameError) << hostile;
        auto version = V::make("fr");
        version.dubAudioFileName = hostile;
        EXPECT_FALSE(V::referencedDubAudioURL(master, version)) << hostile;
    }
    auto version = V::make("fr");
    version.dubAudioFileName = "demo-fr-dub.m4a";
    EXPECT_EQ(V::referencedDubAudioURL(master, version), std::filesystem::path("/r/demo-fr-dub.m4a"));

    using Parsed = std::optional<std::pair<std::string, std::string>>;
    const std::pair<const char*, Parsed> names[] = {
        {"demo-fr-zoomed", std::pair<std::string, std::string>{"demo", "fr"}},
        {"demo-FR-zoomed", std::pair<std::string, std::string>{"demo", "fr"}},
        {"my-demo-de-zoomed", std::pair<std::string, std::string>{"my-demo", "de"}},
        {"demo-xx-zoomed", std::nullopt},
        {"-fr-zoomed", std::nullopt},
        {"demo-fr-zoomed.mp4", std::nullopt},
    };
    for (const auto& [name, parsed] : names) EXPECT_EQ(V::parseVersionedZoomedBaseName(name), parsed) << name;
    EXPECT_TRUE(V::isUnversionedZoomedBaseName("demo-zoomed"));
    EXPECT_TRUE(V::isUnversionedZoomedBaseName("my-demo-zoomed"));
    EXPECT_FALSE(V::isUnversionedZoomedBaseName("demo-fr-zoomed"));
}

TEST(ZoomLanguageVersions, PerLanguageFilesAreFoundOnlyBesideTheirMaster) {
    const auto folder = fs::privateTemporaryDirectory() / ("languages-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "other");
    const auto master = folder / "demo.mp4";
    const char* files[] = {"demo-fr-zoomed.mp4",
                           "demo-xx-zoomed.mp4",
                           "demo-zoomed.mov",
                           "demo-fr-dub.m4a",
                           "demo-und-dub.m4a",
                           "demo-fr-notauuid-dub.m4a",
                           "demo-de-E621E1F8-C36C-495A-93FC-0C247A3E6E5F-dub.m4a",
                           "other-fr-zoomed.mp4"};
    for (const char* name : files) fs::writeFileAtomically(folder / name, "x");
    auto sorted = [](std::vector<std::filesystem::path> paths) {
        std::vector<std::string> names;
        for (const auto& p : paths) names.push_back(p.filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(sorted(V::languageVersionZoomedURLs(master)), (std::vector<std::string>{"demo-fr-zoomed.mp4"}));
    EXPECT_EQ(sorted(V::languageVersionDubURLs(master)),
              (std::vector<std::string>{"demo-de-E621E1F8-C36C-495A-93FC-0C247A3E6E5F-dub.m4a",
                                        "demo-fr-dub.m4a"}));
    EXPECT_TRUE(V::isZoomedExport(folder / "demo-zoomed.mov", master));
    EXPECT_FALSE(V::isZoomedExport(folder / "other" / "demo-zoomed.mov", master));
    EXPECT_TRUE(V::languageVersionDubURLs(folder / "missing" / "demo.mp4").empty());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace doziv::test
