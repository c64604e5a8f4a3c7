#pragma once
#include <optional>
#include <string>

namespace doziv::GuideLanguageCode {

// One written form for a language code: language lower case, script title case, region upper case,
// joined by hyphens ("zh_hant_tw" gives "zh-Hant-TW"); none when the text is not a well-formed code.
std::optional<std::string> canonical(const std::optional<std::string>& code);

}  // namespace doziv::GuideLanguageCode
