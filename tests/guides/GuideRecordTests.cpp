#include "ZoomTimeline/Guide.h"
#include "ZoomTimeline/GuideLanguageCode.h"
#include "ZoomTimeline/GuideNormalizedRect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace doziv {
namespace {

TEST(GuideLanguageCodes, CanonicalFormsOfTheWorkedExamples) {
    struct Case {
        const char* input;
        std::optional<std::string> canonical;
    };
    const Case cases[] = {
        {"en", "en"},
        {"EN", "en"},
        {" en_us ", "en-US"},
        {"pt-br", "pt-BR"},
        {"zh_hant_tw", "zh-Hant-TW"},
        {"ZH-HANT", "zh-Hant"},
        {"es-419", "es-419"},
        {"de-1996", "de-1996"},
        {"en-abc", "en-abc"},
        {"\ten\n", "en"},
        {"e", {}},
        {"english", {}},
        {"e1", {}},
        {"en-", {}},
        {"en--us", {}},
        {"en-abcdefghi", {}},
        {"", {}},
        {"   ", {}},
        {"\xC3\xA9n", {}},
        {"en US", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GuideLanguageCode::canonical(std::string(c.input)), c.canonical) << c.input;
        if (c.canonical) EXPECT_EQ(GuideLanguageCode::canonical(c.canonical), c.canonical) << c.input;
    }
    EXPECT_FALSE(GuideLanguageCode::canonical(std::nullopt));
    EXPECT_EQ(Guide::make("g", {}, 1, "en_us").language, "en-US");
    EXPECT_EQ(Guide::make("g", {}, 1, "english").language, "english");
    auto assigned = Guide::make("g", {}, 1);
    assigned.language = "en_us";
    EXPECT_EQ(assigned.language, "en_us");
}

TEST(GuideScreenshots, CropsClampIntoTheUnitSquareAndMarksRoundTrip) {
    struct Case {
        GuideNormalizedRect in, out;
    };
    const Case cases[] = {
        {{-0.1, 0.5, 0.005, 0.5}, {0, 0.5, 0.02, 0.5}},
        {{0.95, 0.5, 0.2, 0.5}, {0.8, 0.5, 0.2, 0.5}},
        {{0.3, 0.5, 1.5, 0.5}, {0, 0.5, 1, 0.5}},
        {{0, 0.5, 0.02, 0.5}, {0, 0.5, 0.02, 0.5}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.in.clamped(0.02), c.out) << c.in.x << " " << c.in.w;
    EXPECT_TRUE((GuideNormalizedRect{0.001, 0.001, 0.999, 0.999}.isFullFrame()));
    EXPECT_FALSE((GuideNormalizedRect{0.0011, 0, 1, 1}.isFullFrame()));
    EXPECT_FALSE((GuideNormalizedRect{std::nan(""), 0, 1, 1}.isFullFrame()));
    EXPECT_EQ(GuideNormalizedRect::fromRect(Rect{0.5, 0, -0.3, 1}).w, 0.3);

    const Json step =
        Json::parse(R"({"id":"s","markerIds":[],"anchorTime":1,"screenshotCrop":{"x":0,"y":0,"w":1,"h":0.5},
        "screenshotAnnotations":[{"id":"a","kind":"arrow","rect":{"x":0.1,"y":0.1,"w":0.2,"h":0.2}}]})");
    EXPECT_EQ(GuideStep::fromJson(step).toJson(), step);
    EXPECT_THROW(GuideStep::fromJson(Json::parse(
                     R"({"id":"s","markerIds":[],"anchorTime":1,"screenshotCrop":{"x":0,"y":0,"w":1}})")),
                 JsonError);
}

Guide guideWith(std::vector<std::string> stepIds, std::vector<GuideSection> sections) {
    Guide guide;
    guide.id = "g";
    for (auto& id : stepIds) {
        GuideStep step;
        step.id = id;
        guide.steps.push_back(step);
    }
    guide.sections = std::move(sections);
    return guide;
}

using Runs = std::vector<std::pair<std::string, std::vector<std::string>>>;

std::optional<Runs> runsOf(const Guide& guide) {
    auto sections = guide.validatedSections();
    if (!sections) return std::nullopt;
    Runs runs;
    for (const auto& s : *sections) runs.push_back({s.id, s.stepIds});
    return runs;
}

TEST(GuideSections, StoredChaptersBecomeContiguousRunsCoveringEveryStepOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::vector<GuideSection> sections;
        std::optional<Runs> expected;
    };
    const Case cases[] = {
        {"plain",
         {"1", "2", "3", "4"},
         {{"A", {}, {"1", "2"}, {}}, {"B", {}, {"3", "4"}, {}}},
         Runs{{"A", {"1", "2"}}, {"B", {"3", "4"}}}},
        {"first claim wins",
         {"1", "2", "3", "4"},
         {{"A", {}, {"1", "2"}, {}}, {"B", {}, {"2", "3", "4"}, {}}},
         Runs{{"A", {"1", "2"}}, {"B", {"3", "4"}}}},
        {"leading and trailing steps",
         {"0", "1", "2", "3"},
         {{"A", {}, {"1"}, {}}, {"B", {}, {"2"}, {}}},
         Runs{{"A", {"0", "1"}}, {"B", {"2", "3"}}}},
        {"a left section is not re-entered",
         {"1", "2", "3"},
         {{"A", {}, {"1", "3"}, {}}, {"B", {}, {"2"}, {}}},
         Runs{{"A", {"1"}}, {"B", {"2", "3"}}}},
        {"one chapter only", {"1", "2"}, {{"A", {}, {"1"}, {}}, {"B", {}, {"x"}, {}}}, std::nullopt},
        {"no claimed step", {"1", "2"}, {{"A", {}, {}, {}}}, std::nullopt},
        {"no steps", {}, {{"A", {}, {"1"}, {}}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(runsOf(guideWith(c.steps, c.sections)), c.expected) << c.name;
    GuideSection flagged{"A", {}, {}, false};
    EXPECT_NE(flagged, (GuideSection{"A", {}, {}, std::nullopt}));
    EXPECT_EQ(GuideSection::fromJson(flagged.toJson()), flagged);
}

}  // namespace
}  // namespace doziv
