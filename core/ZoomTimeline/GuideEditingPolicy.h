#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// The prose fields of a guide step and the rules the guide editor applies to their texts.
class GuideEditingPolicy {
public:
    GuideEditingPolicy() = delete;

    // Every field-by-field operation walks the fields in this order.
    static constexpr std::array<std::string_view, 5> proseFields = {"title", "instruction", "detail", "tip",
                                                                    "warning"};
    static constexpr std::array<std::string_view, 3> optionalFields = {"detail", "tip", "warning"};
    // A title reads as one line; the other fields are paragraphs.
    static constexpr std::string_view titleSeparator = " \xE2\x80\x94 ";
    static constexpr std::string_view paragraphSeparator = "\n\n";

    static bool isProseField(std::string_view field);
    static bool isOptionalField(std::string_view field);
    static std::string_view separator(std::string_view field);

    // The value stored for a committed edit. Texts are kept as typed; an empty text clears a required
    // source-language field but stays an explicit empty string elsewhere, so a translation can say
    // "nothing here" without falling back to the source text.
    static std::optional<std::string> fieldValue(std::string_view text, std::string_view field,
                                                 bool translated);

    // The non-blank values among a and b, in that order and without exact duplicates, joined; when none
    // is left, a when present, else b.
    static std::optional<std::string> joined(const std::optional<std::string>& a,
                                             const std::optional<std::string>& b, std::string_view separator);

    // Empty, or only Unicode white space and line breaks.
    static bool isBlank(std::string_view text);
};

}  // namespace doziv
