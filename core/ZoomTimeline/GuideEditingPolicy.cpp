#include "ZoomTimeline/GuideEditingPolicy.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace doziv {
namespace {

bool isWhiteSpace(uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The next code point of well-formed UTF-8; a malformed byte reads as itself, which is never white space
// above 0x7F, so broken text is never taken for blank.
uint32_t nextCodePoint(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    i += length;
    return c;
}

}  // namespace

bool GuideEditingPolicy::isProseField(std::string_view field) {
    return std::find(proseFields.begin(), proseFields.end(), field) != proseFields.end();
}

bool GuideEditingPolicy::isOptionalField(std::string_view field) {
    return std::find(optionalFields.begin(), optionalFields.end(), field) != optionalFields.end();
}

std::string_view GuideEditingPolicy::separator(std::string_view field) {
    return field == "title" ? titleSeparator : paragraphSeparator;
}

std::optional<std::string> GuideEditingPolicy::fieldValue(std::string_view text, std::string_view field,
                                                          bool translated) {
    if (!text.empty()) return std::string(text);
    if (translated || isOptionalField(field)) return std::string();
    return std::nullopt;
}

bool GuideEditingPolicy::isBlank(std::string_view text) {
    for (size_t i = 0; i < text.size();)
        if (!isWhiteSpace(nextCodePoint(text, i))) return false;
    return true;
}

std::optional<std::string> GuideEditingPolicy::joined(const std::optional<std::string>& a,
                                                      const std::optional<std::string>& b,
                                                      std::string_view separator) {
    std::vector<const std::string*> kept;
    for (const auto* value : {&a, &b}) {
        if (!*value || isBlank(**value)) continue;
        if (std::none_of(kept.begin(), kept.end(), [&](const std::string* k) { return *k == **value; }))
            kept.push_back(&**value);
    }
    if (kept.empty()) return a ? a : b;
    std::string result = *kept.front();
    for (size_t i = 1; i < kept.size(); ++i) result.append(separator).append(*kept[i]);
    return result;
}

}  // namespace doziv
