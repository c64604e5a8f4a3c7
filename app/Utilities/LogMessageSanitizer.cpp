#include "Utilities/LogMessageSanitizer.h"

#include <fmt/format.h>

namespace doziv {
namespace {

bool isLocalPartCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '%' || c == '+' || c == '-';
}

bool isDomainCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
            fmt::format_to(std::back_inserter(out), "\\x{:02X}", byte);
        } else {
            out += c;
        }
    }
}

}  // namespace

std::string LogMessageSanitizer::maskEmailAddresses(std::string_view text) {
    if (text.find('@') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;  // text before this index is already in `out`
    size_t at = text.find('@');
    while (at != std::string_view::npos) {
        size_t localStart = at;
        while (localStart > copied && isLocalPartCharacter(text[localStart - 1])) --localStart;
        size_t domainEnd = at + 1;
        while (domainEnd < text.size() && isDomainCharacter(text[domainEnd])) ++domainEnd;
        // A trailing dot ends the sentence, not the domain.
        while (domainEnd > at + 1 && text[domainEnd - 1] == '.') --domainEnd;
        const auto domain = text.substr(at + 1, domainEnd - at - 1);
        const auto dot = domain.find('.');
        const bool isAddress =
            localStart < at && dot != std::string_view::npos && dot > 0 && dot + 1 < domain.size();
        if (isAddress) {
            out.append(text.substr(copied, localStart - copied));
            out += text[localStart];
            out += "***@";
            out.append(domain);
            copied = domainEnd;
            at = text.find('@', domainEnd);
        } else {
            at = text.find('@', at + 1);
        }
    }
    out.append(text.substr(copied));
    return out;
}

std::string LogMessageSanitizer::escapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

void LogMessageSanitizer::appendSanitized(std::string& out, std::string_view message) {
    if (message.find('@') == std::string_view::npos) {
        appendEscaped(out, message);
    } else {
        appendEscaped(out, maskEmailAddresses(message));
    }
}

std::string LogMessageSanitizer::sanitized(std::string_view message) {
    std::string out;
    appendSanitized(out, message);
    return out;
}

}  // namespace doziv
