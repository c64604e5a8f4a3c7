#include "ZoomTimeline/ZoomCaptionLanguage.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <array>

namespace doziv::ZoomCaptionLanguage {

namespace {

constexpr std::array<std::string_view, 10> kRtlPrefixes{"ar", "he", "fa", "ur", "yi",
                                                        "ps", "sd", "ug", "dv", "ku"};

struct Range {
    UChar32 first, last;
    bool contains(UChar32 c) const { return c >= first && c <= last; }
};

// Letters counted as right-to-left: Hebrew through Arabic Extended-A (Syriac and Thaana included), and
// the Hebrew and Arabic presentation forms.
constexpr std::array<Range, 3> kRtlLetters{{{0x0590, 0x08FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}}};

// Script ranges that name a language, in the order they are checked.
struct ScriptLanguage {
    Range range;
    const char* language;
};
constexpr std::array<ScriptLanguage, 4> kScriptLanguages{
    {{{0x08A0, 0x08FF}, "ar"}, {{0x0600, 0x06FF}, "ar"}, {{0x0750, 0x077F}, "ar"}, {{0x0590, 0x05FF}, "he"}}};

// Calls `visit` with every scalar of a UTF-8 text; malformed bytes are skipped.
template <typename Visit>
void forEachScalar(std::string_view text, Visit visit) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0) visit(c);
    }
}

bool isLetter(UChar32 c) {
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
}

bool isWhiteSpaceOrBreak(UChar32 c) {
    return u_isUWhiteSpace(c);
}

}  // namespace

std::optional<std::string> primarySubtag(std::optional<std::string_view> tag) {
    if (!tag) return std::nullopt;
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(tag->data(), int32_t(tag->size())));
    int32_t start = 0, end = text.length();
    while (start < end && isWhiteSpaceOrBreak(text.char32At(start))) start = text.moveIndex32(start, 1);
    while (end > start && isWhiteSpaceOrBreak(text.char32At(text.moveIndex32(end, -1))))
        end = text.moveIndex32(end, -1);
    if (start == end) return std::nullopt;
    icu::UnicodeString trimmed(text, start, end - start);
    // The first non-empty piece between hyphens; a text of hyphens only is its own subtag.
    icu::UnicodeString subtag = trimmed;
    int32_t pieceStart = 0;
    while (pieceStart < trimmed.length()) {
        int32_t hyphen = trimmed.indexOf(u'-', pieceStart);
        if (hyphen < 0) hyphen = trimmed.length();
        if (hyphen > pieceStart) {
            subtag = icu::UnicodeString(trimmed, pieceStart, hyphen - pieceStart);
            break;
        }
        pieceStart = hyphen + 1;
    }
    subtag.toLower(icu::Locale::getRoot());
    std::string out;
    subtag.toUTF8String(out);
    return out;
}

bool isRTL(std::optional<std::string_view> language) {
    const auto subtag = primarySubtag(language);
    if (!subtag) return false;
    for (const auto prefix : kRtlPrefixes)
        if (*subtag == prefix) return true;
    return false;
}

WritingDirection baseWritingDirection(std::optional<std::string_view> language) {
    return isRTL(language) ? WritingDirection::rightToLeft : WritingDirection::leftToRight;
}

int maxCueCharacters(std::optional<std::string_view> language) {
    return isRTL(language) ? rtlMaxCueCharacters : defaultMaxCueCharacters;
}

std::optional<std::string> resolvedLanguage(std::optional<std::string_view> hint,
                                            std::optional<std::string_view> detected,
                                            std::optional<std::string_view> cueText) {
    if (auto subtag = primarySubtag(hint)) return subtag;
    if (auto subtag = primarySubtag(detected)) return subtag;
    if (cueText) return dominantScriptLanguage(*cueText);
    return std::nullopt;
}

std::optional<std::string> dominantScriptLanguage(std::string_view text) {
    size_t rightToLeft = 0, other = 0;
    forEachScalar(text, [&](UChar32 c) {
        if (!isLetter(c)) return;
        bool rtl = false;
        for (const auto& range : kRtlLetters) rtl = rtl || range.contains(c);
        ++(rtl ? rightToLeft : other);
    });
    if (rightToLeft <= other) return std::nullopt;
    std::optional<std::string> language;
    forEachScalar(text, [&](UChar32 c) {
        if (language) return;
        for (const auto& script : kScriptLanguages)
            if (script.range.contains(c)) {
                language = script.language;
                return;
            }
    });
    return language ? language : std::optional<std::string>("ar");
}

}  // namespace doziv::ZoomCaptionLanguage
