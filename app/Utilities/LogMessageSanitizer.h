#pragma once
#include <string>
#include <string_view>

namespace doziv {

// What a log line may carry of a message: one line (line breaks and other control characters
// escaped, so no message can forge a line of its own) with e-mail addresses masked.
class LogMessageSanitizer {
public:
    // Appends the sanitised message to `out` (the logger builds its batch in place).
    static void appendSanitized(std::string& out, std::string_view message);
    static std::string sanitized(std::string_view message);
    // "jane.doe@example.com" → "j***@example.com"; a lone "@" or a name without a dotted domain stays.
    static std::string maskEmailAddresses(std::string_view text);
    // "\n" → "\\n", "\r" → "\\r", other C0 controls and DEL → "\\xNN". Tabs and UTF-8 stay.
    static std::string escapeControlCharacters(std::string_view text);
};

}  // namespace doziv
