#include "Utilities/SemanticVersion.h"

#include <fmt/format.h>

#include <charconv>
#include <vector>

namespace doziv {
namespace {

// Leading and trailing white space of any kind: ASCII blanks and line breaks and the Unicode spaces
// (U+0085, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) in UTF-8.
size_t whitespaceLengthAt(std::string_view text, size_t at, bool backwards) {
    static constexpr std::string_view wide[] = {
        "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
        "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
    const char c = backwards ? text[at - 1] : text[at];
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    for (const auto space : wide) {
        if (backwards ? text.substr(0, at).ends_with(space) : text.substr(at).starts_with(space))
            return space.size();
    }
    return 0;
}

std::string_view trimmed(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        const auto length = whitespaceLengthAt(text, start, false);
        if (length == 0) break;
        start += length;
    }
    size_t end = text.size();
    while (end > start) {
        const auto length = whitespaceLengthAt(text, end, true);
        if (length == 0) break;
        end -= length;
    }
    return text.substr(start, end - start);
}

std::optional<int64_t> readNumber(std::string_view piece) {
    if (piece.empty()) return std::nullopt;
    for (const char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<SemanticVersion> SemanticVersion::parse(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    auto rest = trimmed(*text);
    if (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V')) rest.remove_prefix(1);
    if (const auto suffix = rest.find_first_of("-+"); suffix != std::string_view::npos)
        rest = rest.substr(0, suffix);

    std::vector<std::string_view> pieces;
    while (!rest.empty()) {
        const auto dot = rest.find('.');
        const auto piece = rest.substr(0, dot);
        if (!piece.empty()) pieces.push_back(piece);
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    if (pieces.empty()) return std::nullopt;
    const auto major = readNumber(pieces[0]);
    if (!major) return std::nullopt;
    const int64_t minor = pieces.size() > 1 ? readNumber(pieces[1]).value_or(0) : 0;
    const int64_t patch = pieces.size() > 2 ? readNumber(pieces[2]).value_or(0) : 0;
    return SemanticVersion(*major, minor, patch);
}

std::string SemanticVersion::description() const {
    return fmt::format("{}.{}.{}", major_, minor_, patch_);
}

}  // namespace doziv
