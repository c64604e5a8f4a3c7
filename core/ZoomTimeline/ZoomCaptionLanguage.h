#pragma once
#include <optional>
#include <string>
#include <string_view>

// The language questions captions raise: a tag's primary subtag, right-to-left languages and the
// writing direction and cue length that follow, the language to assume for a set of cues, and whether a
// text is mostly Arabic or Hebrew script. Tags are BCP 47 style ("en", "en-US", "ar-EG"); only the part
// before the first hyphen matters.
namespace doziv::ZoomCaptionLanguage {

enum class WritingDirection { leftToRight, rightToLeft };

inline constexpr int rtlMaxCueCharacters = 70;
inline constexpr int defaultMaxCueCharacters = 84;

// The lowercase primary subtag; nothing for an absent or blank tag. Only "-" separates ("pt_BR" gives
// "pt_br"); a tag of hyphens only comes back as it is.
std::optional<std::string> primarySubtag(std::optional<std::string_view> tag);
// Arabic, Hebrew, Persian, Urdu, Yiddish, Pashto, Sindhi, Uyghur, Dhivehi and Kurdish.
bool isRTL(std::optional<std::string_view> language);
WritingDirection baseWritingDirection(std::optional<std::string_view> language);
int maxCueCharacters(std::optional<std::string_view> language);
// The hint's subtag, else the detected language's, else the cue text's dominant script, else nothing.
std::optional<std::string> resolvedLanguage(std::optional<std::string_view> hint,
                                            std::optional<std::string_view> detected,
                                            std::optional<std::string_view> cueText);
// "ar" or "he" when right-to-left letters outnumber all other letters of the (UTF-8) text.
std::optional<std::string> dominantScriptLanguage(std::string_view text);

}  // namespace doziv::ZoomCaptionLanguage
