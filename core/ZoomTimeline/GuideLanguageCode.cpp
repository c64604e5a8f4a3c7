#include "ZoomTimeline/GuideLanguageCode.h"

#include "ZoomTimeline/ZoomCaptionTrack.h"

#include <algorithm>
#include <vector>

namespace doziv::GuideLanguageCode {

namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool all(const std::string& s, bool (*test)(char)) {
    return std::all_of(s.begin(), s.end(), test);
}
char lower(char c) {
    return isAlpha(c) ? static_cast<char>(c | 0x20) : c;
}
char upper(char c) {
    return isAlpha(c) ? static_cast<char>(c & ~0x20) : c;
}

}  // namespace

std::optional<std::string> canonical(const std::optional<std::string>& code) {
    if (!code) return std::nullopt;
    std::string text = trimmedCaptionText(*code);
    std::replace(text.begin(), text.end(), '_', '-');
    std::vector<std::string> parts;
    size_t begin = 0;
    while (true) {
        const size_t hyphen = text.find('-', begin);
        parts.push_back(text.substr(begin, hyphen == std::string::npos ? std::string::npos : hyphen - begin));
        if (hyphen == std::string::npos) break;
        begin = hyphen + 1;
    }
    const std::string& first = parts.front();
    if (first.size() < 2 || first.size() > 3 || !all(first, isAlpha)) return std::nullopt;
    std::string result;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        if (i > 0) {
            if (part.empty() || part.size() > 8 ||
                !all(part, [](char c) { return isAlpha(c) || isDigit(c); }))
                return std::nullopt;
            result += '-';
        }
        std::transform(part.begin(), part.end(), part.begin(), lower);
        if (i > 0 && part.size() == 4 && all(part, isAlpha)) {
            part[0] = upper(part[0]);
        } else if (i > 0 &&
                   ((part.size() == 2 && all(part, isAlpha)) || (part.size() == 3 && all(part, isDigit)))) {
            std::transform(part.begin(), part.end(), part.begin(), upper);
        }
        result += part;
    }
    return result;
}

}  // namespace doziv::GuideLanguageCode
