#include "ZoomTimeline/ZoomCaptionLanguage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace doziv::test {
namespace {

namespace language = ZoomCaptionLanguage;
using Text = std::optional<std::string_view>;
using Result = std::optional<std::string>;

TEST(CaptionLanguage, PrimarySubtag) {
    const std::pair<Text, Result> cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" \t\n ", std::nullopt},
        {"  AR-eg \n", "ar"},
        {"zh-Hant-TW", "zh"},
        {"-fa", "fa"},
        {"---", "---"},
        {"pt_BR", "pt_br"},
        {"\u00A0\u2028ÉN-x", "\u00E9n"},  // Unicode spaces trimmed, full lowercase mapping
    };
    for (const auto& [tag, expected] : cases)
        EXPECT_EQ(language::primarySubtag(tag), expected) << (tag ? *tag : "(none)");
}

TEST(CaptionLanguage, DirectionAndCueLengthFollowRightToLeftLanguages) {
    const std::pair<Text, bool> cases[] = {
        {"he-IL", true}, {"FA", true},  {"ug", true},     {"dv", true},          {"ur-PK", true},
        {"iw", false},   {"en", false}, {"ar_EG", false}, {std::nullopt, false}, {"en-US", false},
    };
    for (const auto& [tag, rtl] : cases) {
        SCOPED_TRACE(tag ? *tag : "(none)");
        EXPECT_EQ(language::isRTL(tag), rtl);
        EXPECT_EQ(language::baseWritingDirection(tag),
                  rtl ? language::WritingDirection::rightToLeft : language::WritingDirection::leftToRight);
        EXPECT_EQ(language::maxCueCharacters(tag), rtl ? 70 : 84);
    }
}

TEST(CaptionLanguage, DominantScriptCountsLettersOnly) {
    const std::pair<const char*, Result> cases[] = {
        {"Hello world", std::nullopt},
        {"\u05E9\u05DC\u05D5\u05DD", "he"},              // a Hebrew word
        {"\u0645\u0631\u062D\u0628\u0627", "ar"},        // an Arabic word
        {"abcd\u05D0\u05D1\u05D2\u05D3", std::nullopt},  // four against four: a tie
        {"abc\u05D0\u05D1\u05D2\u05D3", "he"},           // three against four
        {"\u060C\u05E9\u05DC\u05D5\u05DD", "ar"},        // the Arabic comma decides the script
        {"\u0661\u0662\u0663", std::nullopt},            // Arabic-Indic digits are not letters
        {"\u0710\u0712\u0713", "ar"},                    // Syriac letters
        {"", std::nullopt},
        {"\xFF\xFE\u05D0", "he"},  // malformed bytes are skipped
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(language::dominantScriptLanguage(text), expected) << text;
}

TEST(CaptionLanguage, ResolvedLanguagePrefersHintThenDetectedThenScript) {
    EXPECT_EQ(language::resolvedLanguage("pt-BR", "es", std::nullopt), "pt");
    EXPECT_EQ(language::resolvedLanguage("  ", "AR", std::nullopt), "ar");
    EXPECT_EQ(language::resolvedLanguage(std::nullopt, std::nullopt, "\u05E9\u05DC\u05D5\u05DD"), "he");
    EXPECT_EQ(language::resolvedLanguage(std::nullopt, std::nullopt, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace doziv::test
