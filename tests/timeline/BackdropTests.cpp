#include "TimelineFixture.h"

#include "Utilities/FileSystem.h"
#include "ZoomTimeline/ZoomBackdropPreferences.h"
#include "ZoomTimeline/ZoomContainedFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace doziv::test {
namespace {

using Kind = ZoomBackdropBackground::Kind;

TEST(BackdropBackgrounds, ReadingNeverFailsAndTakesTheFirstReadableCase) {
    struct Case {
        const char* json;
        Kind kind;
        const char* written;  // nullptr: the input itself
    };
    const Case cases[] = {
        {R"("solid")", Kind::contentBlur, R"({"contentBlur":{}})"},
        {R"(7)", Kind::contentBlur, R"({"contentBlur":{}})"},
        {R"([])", Kind::contentBlur, R"({"contentBlur":{}})"},
        {R"({})", Kind::contentBlur, R"({"contentBlur":{}})"},
        {R"({"other":{}})", Kind::contentBlur, R"({"contentBlur":{}})"},
        {R"({"contentBlur":3})", Kind::contentBlur, R"({"contentBlur":{}})"},
        {R"({"contentBlur":{},"solid":{"hex":"#fff"}})", Kind::contentBlur, R"({"contentBlur":{}})"},
        {R"({"solid":{},"wallpaper":{"name":"w"}})", Kind::wallpaper, R"({"wallpaper":{"name":"w"}})"},
        {R"({"image":{"path":"bg.png"}})", Kind::image, R"({"image":{"path":"bg.png","blur":0,"dim":0}})"},
        {R"({"gradient":{"topHex":"a","bottomHex":"b","angle":"9"}})", Kind::gradient,
         R"({"gradient":{"topHex":"a","bottomHex":"b"}})"},
        {R"({"gradient":{"topHex":"a","bottomHex":"b","angle":0}})", Kind::gradient, nullptr},
        // Image paths are plain names inside the recording's folder: anything else is refused.
        {R"({"image":{"path":"../x","blur":2,"dim":0.1}})", Kind::contentBlur, R"({"contentBlur":{}})"},
        {R"({"image":{"path":"/etc/passwd","blur":2,"dim":0.1}})", Kind::contentBlur,
         R"({"contentBlur":{}})"},
    };
    for (const auto& c : cases) {
        const auto background = ZoomBackdropBackground::fromJson(Json::parse(c.json));
        EXPECT_EQ(background.kind, c.kind) << c.json;
        EXPECT_EQ(background.toJson(), Json::parse(c.written ? c.written : c.json)) << c.json;
    }
    EXPECT_NE(ZoomBackdropBackground::gradient("a", "b", 0), ZoomBackdropBackground::gradient("a", "b"));
}

TEST(BackdropBackgrounds, ImageFilesResolveOnlyToRegularFilesInsideTheGivenFolders) {
    const auto folder = fs::privateTemporaryDirectory() / ("backdrop-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "app");
    fs::writeFileAtomically(folder / "app" / "bg.png", "png");
    std::filesystem::create_symlink("/etc/passwd", folder / "linked.png");
    const std::vector<std::filesystem::path> folders{folder, folder / "app"};
    EXPECT_EQ(ZoomBackdropBackground::image("bg.png", 0, 0).imageURL(folders), folder / "app" / "bg.png");
    for (const char* path : {"../x", "/etc/passwd", "linked.png"})
        EXPECT_THROW(ZoomBackdropBackground::image(path, 0, 0).imageURL(folders), ZoomContainedFileError)
            << path;

    // A document holding a hostile backdrop still loads; the backdrop falls back to the recording's blur.
    Json document = minimalDocumentJson();
    document["backdrop"] =
        Json::parse(R"({"mode":"fullClip","background":{"image":{"path":"../../x"}},"size":"bold"})");
    const auto loaded = ZoomTimelineDocument::fromJson(document);
    ASSERT_TRUE(loaded.backdrop);
    EXPECT_EQ(ZoomBackdropPreferences::fromJson(*loaded.backdrop).background.kind, Kind::contentBlur);
    std::filesystem::remove_all(folder);
}

TEST(BackdropPreferences, CustomValuesAreKeptWhenReadAndCanonicalisedWhenMade) {
    const auto read = ZoomBackdropPreferences::fromJson(Json::parse(
        R"({"mode":"zoomsOnly","background":"x","size":"subtle","customPadding":0.3,"customCornerRadius":12,"customShadow":0.3})"));
    EXPECT_EQ(read.customPadding, 0.3);
    EXPECT_EQ(read.corners(), ZoomBackdropPreferences::Corners::rounded);
    EXPECT_EQ(read.shadow(), ZoomBackdropPreferences::Shadow::standard);
    const auto canonical = read.canonicalized();
    EXPECT_EQ(canonical.customPadding, 0.5);
    EXPECT_FALSE(canonical.customCornerRadius);
    EXPECT_FALSE(canonical.customShadow);
    struct Padding {
        double in;
        std::optional<double> out;
    };
    for (auto [in, out] : {Padding{1.2, 0.98}, {0.75, 0.75}, {std::nan(""), std::nullopt}})
        EXPECT_EQ(ZoomBackdropPreferences::make(ZoomBackdropMode::off, {}, ZoomBackdropSize::bold, in)
                      .customPadding,
                  out);
    auto square =
        ZoomBackdropPreferences::make(ZoomBackdropMode::off, {}, ZoomBackdropSize::bold, {}, -0.0, 0.5);
    EXPECT_EQ(square.corners(), ZoomBackdropPreferences::Corners::square);
    EXPECT_EQ(square.shadow(), ZoomBackdropPreferences::Shadow::light);
    square.setCorners(ZoomBackdropPreferences::Corners::rounded);
    EXPECT_FALSE(square.toJson().contains("customCornerRadius"));
    for (const char* bad : {R"({"mode":"fullClip","background":{},"size":"huge"})",
                            R"({"mode":"fullClip","background":{}})", R"({"mode":"fullClip","size":"bold"})",
                            R"({"mode":"fullClip","background":{},"size":"bold","customShadow":"0"})"})
        EXPECT_THROW(ZoomBackdropPreferences::fromJson(Json::parse(bad)), JsonError) << bad;
    EXPECT_EQ(
        ZoomBackdropPreferences::recommended().toJson(),
        Json::parse(
            R"({"mode":"fullClip","background":{"wallpaper":{"name":"sys-monterey-dark"}},"size":"balanced"})"));
}

}  // namespace
}  // namespace doziv::test
