#include "Utilities/BetaBuildBadgePolicy.h"
#include "Utilities/SemanticVersion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doziv {
namespace {

TEST(SemanticVersion, ParsesLenientlyButNeverGuessesTheMajorNumber) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> version;  // description, nullopt: no version
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"v", std::nullopt},
        {".", std::nullopt},
        {"-1.2", std::nullopt},
        {"vv1.2", std::nullopt},
        {"x.1.2", std::nullopt},
        {"99999999999999999999.1.2", std::nullopt},
        {"1", "1.0.0"},
        {"v2.10", "2.10.0"},
        {" V1.2.3 \n", "1.2.3"},
        {"\u00A01.2.3\u3000", "1.2.3"},
        {"1.x.3", "1.0.3"},
        {"1. 2.3", "1.0.3"},
        {"1.2.99999999999999999999", "1.2.0"},
        {"1..2", "1.2.0"},
        {".1.2", "1.2.0"},
        {"1.2.3.4", "1.2.3"},
        {"01.002.0003", "1.2.3"},
        {"1.2.3-beta.1", "1.2.3"},
        {"1.2.3+45", "1.2.3"},
        {"1.2.3-rc.1+build.5", "1.2.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        const auto parsed =
            c.text ? SemanticVersion::parse(std::string_view(*c.text)) : SemanticVersion::parse(std::nullopt);
        ASSERT_EQ(parsed.has_value(), c.version.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->description(), *c.version);
        }
    }
}

TEST(SemanticVersion, OrdersByMajorThenMinorThenPatch) {
    auto v = [](const char* text) { return *SemanticVersion::parse(text); };
    EXPECT_EQ(v("1.2.3-beta"), v("1.2.3"));
    EXPECT_GT(v("1.10.0"), v("1.9.9"));
    EXPECT_GT(v("2.0"), v("1.99.99"));
    EXPECT_EQ(v("1.2"), v("1.2.0"));
    EXPECT_LT(v("1.2.3"), v("1.2.4"));
    EXPECT_LE(v("1.2.3"), v("1.2.3"));
    EXPECT_GE(SemanticVersion(0, 0, 1), SemanticVersion(-1, 5, 5));
}

TEST(BetaBuildBadgePolicy, ShowsTheBadgeOnlyForTrueOrYes) {
    struct Case {
        const char* name;
        std::optional<QVariantMap> information;
        bool shows;
    };
    const std::vector<Case> cases = {
        {"no information", std::nullopt, false},
        {"empty", QVariantMap{}, false},
        {"key absent", QVariantMap{{"Other", true}}, false},
        {"YES with blanks", QVariantMap{{"DozivBetaBuild", QString("  YES \n")}}, true},
        {"True", QVariantMap{{"DozivBetaBuild", QString("True")}}, true},
        {"text 1", QVariantMap{{"DozivBetaBuild", QString("1")}}, false},
        {"text on", QVariantMap{{"DozivBetaBuild", QString("on")}}, false},
        {"number 1", QVariantMap{{"DozivBetaBuild", 1}}, false},
        {"number 0", QVariantMap{{"DozivBetaBuild", 0}}, false},
        {"Boolean true", QVariantMap{{"DozivBetaBuild", true}}, true},
        {"Boolean false", QVariantMap{{"DozivBetaBuild", false}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BetaBuildBadgePolicy::showsBetaBadge(c.information), c.shows) << c.name;
}

}  // namespace
}  // namespace doziv
