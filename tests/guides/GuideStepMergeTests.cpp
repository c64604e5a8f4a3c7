#include "ZoomTimeline/GuideEditingPolicy.h"
#include "ZoomTimeline/GuideStepMerge.h"

#include <gtest/gtest.h>

namespace doziv {
namespace {

using Strings = std::vector<std::string>;
const std::string emDashTitle = " \xE2\x80\x94 ";

GuideStep step(std::string id, std::optional<std::string> title, std::optional<std::string> instruction,
               Strings markers = {}) {
    GuideStep s;
    s.id = std::move(id);
    s.title = std::move(title);
    s.instruction = std::move(instruction);
    s.markerIds = std::move(markers);
    return s;
}

TEST(GuideEditingPolicy, FieldValueOfCommittedTexts) {
    struct Case {
        const char* text;
        const char* field;
        bool translated;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {"", "title", false, std::nullopt},
        {"", "instruction", false, std::nullopt},
        {"", "tip", false, ""},
        {"", "detail", false, ""},
        {"", "warning", false, ""},
        {"", "title", true, ""},
        {"", "instruction", true, ""},
        {"  Click Save ", "title", false, "  Click Save "},
        {"\n", "instruction", false, "\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuideEditingPolicy::fieldValue(c.text, c.field, c.translated), c.stored)
            << c.field << " translated=" << c.translated;
    EXPECT_EQ(GuideEditingPolicy::proseFields.size(), 5u);
    EXPECT_EQ(GuideEditingPolicy::proseFields[0], "title");
    EXPECT_EQ(GuideEditingPolicy::proseFields[4], "warning");
    EXPECT_TRUE(GuideEditingPolicy::isOptionalField("tip"));
    EXPECT_FALSE(GuideEditingPolicy::isOptionalField("instruction"));
    EXPECT_FALSE(GuideEditingPolicy::isProseField("type"));
}

TEST(GuideEditingPolicy, JoinKeepsNonBlankTextsOnceInOrder) {
    using O = std::optional<std::string>;
    struct Case {
        O a, b, joined;
    };
    const std::string nbsp = "\xC2\xA0";
    const std::string ideographicSpace = "\xE3\x80\x80";
    const Case cases[] = {
        {"Open", "Save", "Open|Save"},
        {"Same", "Same", "Same"},
        {"same", "Same", "same|Same"},
        {" padded ", "x", " padded |x"},
        {"Open", std::nullopt, "Open"},
        {std::nullopt, "Save", "Save"},
        {"Open", "  \n\t", "Open"},
        {nbsp + ideographicSpace, "Save", "Save"},
        {std::nullopt, std::nullopt, std::nullopt},
        {" ", "\n", " "},
        {std::nullopt, "\n", "\n"},
        {"\xFF", "", "\xFF"},  // broken UTF-8 is text, not blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuideEditingPolicy::joined(c.a, c.b, "|"), c.joined) << c.a.value_or("<none>");
}

Guide twoSteps(GuideStep first, GuideStep second) {
    return Guide::make("g", {std::move(first), std::move(second)}, 7);
}

TEST(GuideStepMerge, ProseIsJoinedFieldByFieldAndCountsAsEdited) {
    auto first = step("s1", "Open the menu", "Click File.", {"m1", "m2"});
    first.userEditedFields = Strings{"warning"};
    first.tip = "  ";
    first.sourceStepHashes = std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}};
    first.generatedValues = std::map<std::string, std::string>{{"title", "Open the menu"}};
    first.confidence = 0.4;
    first.anchorTime = 2.5;
    auto second = step("s2", "Save", "Click Save.", {"m2", "m3"});
    second.detail = "Saved files appear in the list.";
    second.userEditedFields = Strings{"instruction", "type"};
    second.sourceStepHashes = std::map<std::string, std::string>{{"b", "9"}, {"c", "3"}};
    second.confidence = 0.9;
    second.anchorTime = 8;
    auto guide = twoSteps(first, second);
    guide.revision = 42;

    mergeContentWithPrevious(guide, "s2");

    ASSERT_EQ(guide.steps.size(), 1u);
    const auto& merged = guide.steps[0];
    EXPECT_EQ(merged.id, "s1");
    EXPECT_EQ(merged.title, "Open the menu" + emDashTitle + "Save");
    EXPECT_EQ(merged.instruction, "Click File.\n\nClick Save.");
    EXPECT_EQ(merged.detail, "Saved files appear in the list.");
    EXPECT_EQ(merged.tip, "  ");  // blank on one side, absent on the other: kept as it was
    EXPECT_FALSE(merged.warning);
    EXPECT_EQ(merged.userEditedFields, (Strings{"warning", "title", "instruction", "detail", "tip", "type"}));
    EXPECT_EQ(merged.markerIds, (Strings{"m1", "m2", "m3"}));
    EXPECT_EQ(merged.usesAuthoredAnchor, std::nullopt);
    EXPECT_EQ(merged.anchorTime, 2.5);
    EXPECT_EQ(merged.sourceStepHashes,
              (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    EXPECT_FALSE(merged.generatedValues);
    EXPECT_EQ(merged.confidence, 0.4);
    EXPECT_EQ(guide.revision, 42);
}

TEST(GuideStepMerge, EqualAndAbsentTextsMergeWithoutNoise) {
    auto guide = twoSteps(step("s1", "Save", std::nullopt), step("s2", "Save", std::nullopt));
    mergeContentWithPrevious(guide, "s2");
    ASSERT_EQ(guide.steps.size(), 1u);
    EXPECT_EQ(guide.steps[0].title, "Save");
    EXPECT_FALSE(guide.steps[0].instruction);
    EXPECT_EQ(guide.steps[0].userEditedFields, Strings{"title"});
    EXPECT_EQ(guide.steps[0].usesAuthoredAnchor, true);  // the first step had no markers
    EXPECT_FALSE(guide.steps[0].sourceStepHashes);

    auto bare = twoSteps(step("s1", std::nullopt, std::nullopt), step("s2", std::nullopt, std::nullopt));
    mergeContentWithPrevious(bare, "s2");
    EXPECT_FALSE(bare.steps[0].userEditedFields);
}

TEST(GuideStepMerge, FirstStepOrUnknownIdChangesNothing) {
    auto first = step("s1", "A", std::nullopt);
    first.screenshotCacheKey = "k1";
    auto second = step("s2", "B", std::nullopt);
    second.screenshotCacheKey = "k2";
    second.screenshotUserProvided = true;
    const auto guide = twoSteps(first, second);
    for (const char* id : {"s1", "nope", ""}) {
        auto copy = guide;
        mergeContentWithPrevious(copy, id);
        EXPECT_EQ(copy, guide) << id;
        EXPECT_FALSE(mergeWouldDiscardEditedScreenshot(guide, id)) << id;
    }
    EXPECT_TRUE(mergeWouldDiscardEditedScreenshot(guide, "s2"));
    Guide empty = Guide::make("g", {}, 1);
    mergeContentWithPrevious(empty, "s1");
    EXPECT_TRUE(empty.steps.empty());
}

TEST(GuideStepMerge, ScreenshotMovesToAStepWithoutOne) {
    auto second = step("s2", "B", std::nullopt);
    second.screenshotCacheKey = "k2";
    second.screenshotPerceptualHash = "ph";
    second.screenshotUserProvided = true;
    second.screenshotHidden = false;
    second.screenshotDisplaySize = "large";
    second.screenshotSourceKey = "src";
    second.screenshotCrop = GuideNormalizedRect{0.1, 0.2, 0.5, 0.5};
    second.screenshotAlignment = "center";
    second.screenshotAnnotations = std::vector<GuideScreenshotAnnotation>(1);
    auto guide = twoSteps(step("s1", "A", std::nullopt), second);
    EXPECT_FALSE(mergeWouldDiscardEditedScreenshot(guide, "s2"));
    mergeContentWithPrevious(guide, "s2");
    const auto& merged = guide.steps.at(0);
    EXPECT_EQ(merged.id, "s1");
    EXPECT_EQ(merged.screenshotCacheKey, "k2");
    EXPECT_EQ(merged.screenshotPerceptualHash, "ph");
    EXPECT_EQ(merged.screenshotUserProvided, true);
    EXPECT_EQ(merged.screenshotHidden, false);
    EXPECT_EQ(merged.screenshotDisplaySize, "large");
    EXPECT_EQ(merged.screenshotSourceKey, "src");
    EXPECT_EQ(merged.screenshotCrop, second.screenshotCrop);
    EXPECT_EQ(merged.screenshotAlignment, "center");
    EXPECT_EQ(merged.screenshotAnnotations, second.screenshotAnnotations);

    // The previous step's own screenshot wins, with all of its fields.
    auto first = step("s1", "A", std::nullopt);
    first.screenshotCacheKey = "k1";
    auto kept = twoSteps(first, second);
    mergeContentWithPrevious(kept, "s2");
    EXPECT_EQ(kept.steps[0].screenshotCacheKey, "k1");
    EXPECT_FALSE(kept.steps[0].screenshotCrop);
    EXPECT_FALSE(kept.steps[0].screenshotAlignment);
}

TEST(GuideStepMerge, WouldDiscardEditedScreenshotCases) {
    struct Case {
        const char* name;
        std::optional<std::string> prevKey, curKey;
        bool userProvided, cropped, annotated, emptyAnnotations;
        Json variants;
        bool discards;
    };
    const Json none;
    const Case cases[] = {
        {"different, cropped", "k1", "k2", false, true, false, false, none, true},
        {"different, user provided", "k1", "k2", true, false, false, false, none, true},
        {"different, annotated", "k1", "k2", false, false, true, false, none, true},
        {"different, empty annotation list", "k1", "k2", false, false, false, true, none, false},
        {"different, unedited", "k1", "k2", false, false, false, false, none, false},
        {"same key, cropped", "k1", "k1", false, true, false, false, none, false},
        {"no previous screenshot, cropped", std::nullopt, "k2", false, true, false, false, none, false},
        {"variant keys differ", "k1", "k1", false, false, false, false,
         Json::parse(R"([{"screenshotCacheKeys":{"s1":"v1","s2":"v2"}}])"), true},
        {"variant key for cur differs from prev's own key", "k1", "k1", false, false, false, false,
         Json::parse(R"([{"screenshotCacheKeys":{"s2":"v2"}}])"), true},
        {"variant key for cur equals prev's own key", "k1", "k1", false, false, false, false,
         Json::parse(R"([{"screenshotCacheKeys":{"s2":"k1"}}])"), false},
        {"variant key for cur, nothing to compare", std::nullopt, std::nullopt, false, false, false, false,
         Json::parse(R"([{"screenshotCacheKeys":{"s2":"v2"}}])"), false},
        {"variant without key for cur", "k1", "k2", false, false, false, false,
         Json::parse(R"([{"screenshotCacheKeys":{"s1":"v1"}}, {"screenshotCacheKeys":{}}, {}])"), false},
    };
    for (const auto& c : cases) {
        auto first = step("s1", "A", std::nullopt);
        first.screenshotCacheKey = c.prevKey;
        auto second = step("s2", "B", std::nullopt);
        second.screenshotCacheKey = c.curKey;
        if (c.userProvided) second.screenshotUserProvided = true;
        if (c.cropped) second.screenshotCrop = GuideNormalizedRect{0, 0, 0.5, 0.5};
        if (c.annotated) second.screenshotAnnotations = std::vector<GuideScreenshotAnnotation>(1);
        if (c.emptyAnnotations) second.screenshotAnnotations.emplace();
        auto guide = twoSteps(first, second);
        if (!c.variants.is_null()) guide.languageVariants = c.variants;
        EXPECT_EQ(mergeWouldDiscardEditedScreenshot(guide, "s2"), c.discards) << c.name;
    }
}

TEST(GuideStepMerge, LanguageVariantsMergeTranslationsAndScreenshotKeys) {
    auto first = step("s1", "Open", "Click File.");
    auto second = step("s2", "Save", "Click Save.");
    auto guide = twoSteps(first, second);
    guide.languageVariants = Json::parse(R"([
        {"language": "de", "steps": {"s2": {"title": "Speichern", "instruction": "", "userEditedFields": ["title"]}},
         "screenshotCacheKeys": {"s2": "de2"}},
        {"language": "fr", "steps": {"s1": {"title": "Ouvrir"}, "s2": {"title": "Ouvrir"}},
         "screenshotCacheKeys": {"s1": "fr1", "s2": "fr2"}},
        {"language": "it", "steps": {"s9": {"title": "Altro"}}},
        {"language": "es"}
    ])");

    mergeContentWithPrevious(guide, "s2");

    const Json& variants = *guide.languageVariants;
    // Only the second step was translated: the merged translation starts with the source text.
    EXPECT_EQ(variants[0]["steps"], Json::parse(R"({"s1": {
        "title": "Open \u2014 Speichern", "instruction": "Click File.",
        "userEditedFields": ["title", "instruction"]}})"));
    EXPECT_EQ(variants[0]["screenshotCacheKeys"], Json::parse(R"({"s1": "de2"})"));
    EXPECT_EQ(variants[1]["steps"], Json::parse(R"({"s1": {
        "title": "Ouvrir", "instruction": "Click File.\n\nClick Save.",
        "userEditedFields": ["title", "instruction"]}})"));
    EXPECT_EQ(variants[1]["screenshotCacheKeys"], Json::parse(R"({"s1": "fr1"})"));
    EXPECT_EQ(variants[2]["steps"], Json::parse(R"({"s9": {"title": "Altro"}})"));
    EXPECT_EQ(variants[3], Json::parse(R"({"language": "es"})"));

    // With a source screenshot on the previous step, a variant's key for the removed step is not moved.
    first.screenshotCacheKey = "k1";
    auto withShot = twoSteps(first, second);
    withShot.languageVariants = Json::parse(R"([{"screenshotCacheKeys": {"s2": "de2"}}])");
    mergeContentWithPrevious(withShot, "s2");
    EXPECT_EQ((*withShot.languageVariants)[0]["screenshotCacheKeys"], Json::object());
}

TEST(GuideStepMerge, SectionsAreRevalidatedAfterTheRemoval) {
    auto guide = Guide::make("g", {step("s1", "A", {}), step("s2", "B", {}), step("s3", "C", {})}, 1);
    guide.sections = std::vector<GuideSection>{{"one", "One", {"s1"}, std::nullopt},
                                               {"two", "Two", {"s2", "s3"}, std::nullopt}};
    auto expected = guide;
    expected.steps.erase(expected.steps.begin() + 1);
    mergeContentWithPrevious(guide, "s2");
    EXPECT_EQ(guide.sections, expected.validatedSections());
    EXPECT_EQ(guide.steps.size(), 2u);
    EXPECT_EQ(guide.steps[0].title, "A" + emDashTitle + "B");
}

TEST(GuideStepMerge, ScreenshotAlignmentSurvivesTheSidecar) {
    auto s = step("s1", "A", std::nullopt);
    s.screenshotAlignment = "leading";
    EXPECT_EQ(GuideStep::fromJson(s.toJson()), s);
}

}  // namespace
}  // namespace doziv
