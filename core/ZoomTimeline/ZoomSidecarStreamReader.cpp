#include "ZoomTimeline/ZoomSidecarStreamReader.h"

#include <fmt/format.h>

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

namespace {

using DomParser = nlohmann::detail::json_sax_dom_parser<Json>;

// Forwards the parser's events to a tree builder, except for the parts it streams or skips.
class SidecarSax final : public nlohmann::json_sax<Json> {
public:
    enum class Mode { streamEvents, headOnly };

    SidecarSax(Json& root, Mode mode, std::vector<ZoomTimelineEvent>& events)
        : dom_(root, true), mode_(mode), events_(events) {}

    bool streamed() const { return streamed_; }
    const std::optional<std::string>& error() const { return error_; }

    bool null() override {
        return value([](auto& p) { return p.null(); });
    }
    bool boolean(bool v) override {
        return value([v](auto& p) { return p.boolean(v); });
    }
    bool number_integer(number_integer_t v) override {
        return value([v](auto& p) { return p.number_integer(v); });
    }
    bool number_unsigned(number_unsigned_t v) override {
        return value([v](auto& p) { return p.number_unsigned(v); });
    }
    bool number_float(number_float_t v, const string_t& s) override {
        return value([v, &s](auto& p) { return p.number_float(v, s); });
    }
    bool string(string_t& v) override {
        return value([&v](auto& p) { return p.string(v); });
    }
    bool binary(binary_t& v) override {
        return value([&v](auto& p) { return p.binary(v); });
    }

    bool start_object(std::size_t n) override {
        return open([n](auto& p) { return p.start_object(n); }, true);
    }
    bool start_array(std::size_t n) override {
        return open([n](auto& p) { return p.start_array(n); }, false);
    }
    bool end_object() override {
        return close([](auto& p) { return p.end_object(); });
    }
    bool end_array() override {
        return close([](auto& p) { return p.end_array(); });
    }

    bool key(string_t& k) override {
        if (skipping_) return true;
        if (element_) return element_->key(k);
        if (depth_ == 1) {
            topKey_ = k;
            if (mode_ == Mode::headOnly && (k == "timeline" || k == "segments")) {
                skipping_ = true;
                skipBase_ = depth_;
                return true;
            }
        } else if (depth_ == 2) {
            timelineKey_ = k;
        }
        return dom_.key(k);
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        error_ = fmt::format("JSON syntax error at byte {}: {}", position, ex.what());
        return false;
    }

private:
    bool inEventsArray() const { return eventsDepth_ != 0 && depth_ == eventsDepth_; }

    template <typename Forward>
    bool value(Forward forward) {
        if (skipping_) {
            if (depth_ == skipBase_) skipping_ = false;  // a skipped scalar ends at once
            return true;
        }
        if (element_) return forward(*element_);
        if (inEventsArray()) return true;  // a scalar where an event belongs: not an event
        return forward(dom_);
    }

    template <typename Forward>
    bool open(Forward forward, bool isObject) {
        if (skipping_) {
            ++depth_;
            return true;
        }
        if (element_) {
            ++depth_;
            return forward(*element_);
        }
        if (inEventsArray()) {
            ++depth_;
            if (!isObject) {  // an array where an event belongs: not an event
                skipping_ = true;
                skipBase_ = depth_ - 1;
                return true;
            }
            element_.emplace(elementValue_, true);
            return forward(*element_);
        }
        const bool eventsOpen = mode_ == Mode::streamEvents && !isObject && depth_ == 2 &&
                                topKey_ == "timeline" && timelineKey_ == "events";
        ++depth_;
        if (eventsOpen) {
            // A repeated key replaces the earlier value, so a second events array replaces the first.
            events_.clear();
            eventsDepth_ = depth_;
            streamed_ = true;
        }
        return forward(dom_);
    }

    template <typename Forward>
    bool close(Forward forward) {
        --depth_;
        if (skipping_) {
            if (depth_ == skipBase_) skipping_ = false;
            return true;
        }
        if (element_) {
            const bool ok = forward(*element_);
            if (depth_ == eventsDepth_) finishEvent();
            return ok;
        }
        if (eventsDepth_ != 0 && depth_ == eventsDepth_ - 1) eventsDepth_ = 0;
        return forward(dom_);
    }

    void finishEvent() {
        element_.reset();
        // An event this build cannot read is stepped over; the rest of the log stays usable.
        try {
            events_.push_back(ZoomTimelineEvent::fromJson(elementValue_, "timeline.events"));
        } catch (const JsonError&) {
        }
        elementValue_ = Json();
    }

    DomParser dom_;
    Mode mode_;
    std::vector<ZoomTimelineEvent>& events_;
    std::optional<DomParser> element_;
    Json elementValue_;
    int depth_ = 0;
    int eventsDepth_ = 0;  // depth inside the events array while it is open
    bool skipping_ = false;
    int skipBase_ = 0;
    bool streamed_ = false;
    std::optional<std::string> error_;
    std::string topKey_;
    std::string timelineKey_;
};

// A checking scanner for JSON text: it accepts exactly the texts the parser accepts (grammar, string
// escapes and surrogate pairs, UTF-8, numbers) without converting anything, so the bulk of a sidecar
// can be checked and stepped over many times faster than parsed.
class JsonSkipper {
public:
    explicit JsonSkipper(std::string_view text) : s_(text) {}

    size_t position() const { return i_; }
    void seek(size_t at) { i_ = at; }
    void skipSpace() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool atEnd() const { return i_ >= s_.size(); }
    bool peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
    bool take(char c) {
        if (!peek(c)) return false;
        ++i_;
        return true;
    }

    // One value, nested containers included, without recursion.
    bool value() {
        std::vector<char> open;  // '{' or '['
        while (true) {
            skipSpace();
            if (i_ >= s_.size()) return false;
            const char c = s_[i_];
            if (c == '{' || c == '[') {
                ++i_;
                skipSpace();
                if (take(c == '{' ? '}' : ']')) {
                    if (!afterValue(open)) return false;
                    if (open.empty()) return true;
                    continue;
                }
                open.push_back(c);
                if (c == '{' && !member()) return false;
                continue;
            }
            if (!scalar()) return false;
            if (!afterValue(open)) return false;
            if (open.empty()) return true;
        }
    }

    bool string() {
        if (!take('"')) return false;
        while (i_ < s_.size()) {
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (!escape()) return false;
            } else if (c < 0x80) {
                ++i_;
            } else if (!utf8()) {
                return false;
            }
        }
        return false;
    }

private:
    // After a value inside the open containers: a separator (and the next key), or closing brackets.
    bool afterValue(std::vector<char>& open) {
        while (!open.empty()) {
            skipSpace();
            if (take(',')) {
                if (open.back() == '{') return member();
                return true;
            }
            if (!take(open.back() == '{' ? '}' : ']')) return false;
            open.pop_back();
        }
        return true;
    }

    // A key and its colon; the value follows.
    bool member() {
        skipSpace();
        if (!string()) return false;
        skipSpace();
        return take(':');
    }

    bool scalar() {
        const char c = s_[i_];
        if (c == '"') return string();
        if (c == 't') return literal("true");
        if (c == 'f') return literal("false");
        if (c == 'n') return literal("null");
        return number();
    }

    bool literal(std::string_view word) {
        if (s_.substr(i_, word.size()) != word) return false;
        i_ += word.size();
        return true;
    }

    bool digit() const { return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; }

    bool number() {
        const size_t start = i_;
        bool mayOverflow = false;
        take('-');
        if (take('0')) {
        } else if (digit()) {
            while (digit()) ++i_;
        } else {
            return false;
        }
        if (take('.')) {
            if (!digit()) return false;
            while (digit()) ++i_;
        }
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!digit()) return false;
            while (digit()) ++i_;
            mayOverflow = true;
        }
        // The parser refuses a number too large for a double; only long numbers and exponents can be.
        if (mayOverflow || i_ - start > 15) {
            const std::string text(s_.substr(start, i_ - start));
            static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
            if (!std::isfinite(strtod_l(text.c_str(), nullptr, cLocale))) return false;
        }
        return true;
    }

    int hex4() {
        if (i_ + 4 > s_.size()) return -1;
        int value = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_ + k];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return -1;
            value = value * 16 + d;
        }
        i_ += 4;
        return value;
    }

    bool escape() {
        ++i_;  // the backslash
        if (i_ >= s_.size()) return false;
        const char c = s_[i_++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                return true;
            case 'u': {
                const int first = hex4();
                if (first < 0) return false;
                if (first >= 0xDC00 && first <= 0xDFFF) return false;  // a lone low surrogate
                if (first >= 0xD800 && first <= 0xDBFF) {
                    if (!(take('\\') && take('u'))) return false;
                    const int second = hex4();
                    return second >= 0xDC00 && second <= 0xDFFF;
                }
                return true;
            }
            default:
                return false;
        }
    }

    // One well-formed UTF-8 sequence of two to four bytes (RFC 3629).
    bool utf8() {
        auto at = [this](size_t k) {
            return i_ + k < s_.size() ? static_cast<unsigned char>(s_[i_ + k]) : 0u;
        };
        auto cont = [](unsigned c, unsigned lo = 0x80, unsigned hi = 0xBF) { return c >= lo && c <= hi; };
        const unsigned c = at(0);
        size_t length = 0;
        if (c >= 0xC2 && c <= 0xDF)
            length = cont(at(1)) ? 2 : 0;
        else if (c == 0xE0)
            length = cont(at(1), 0xA0, 0xBF) && cont(at(2)) ? 3 : 0;
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            length = cont(at(1)) && cont(at(2)) ? 3 : 0;
        else if (c == 0xED)
            length = cont(at(1), 0x80, 0x9F) && cont(at(2)) ? 3 : 0;
        else if (c == 0xF0)
            length = cont(at(1), 0x90, 0xBF) && cont(at(2)) && cont(at(3)) ? 4 : 0;
        else if (c >= 0xF1 && c <= 0xF3)
            length = cont(at(1)) && cont(at(2)) && cont(at(3)) ? 4 : 0;
        else if (c == 0xF4)
            length = cont(at(1), 0x80, 0x8F) && cont(at(2)) && cont(at(3)) ? 4 : 0;
        if (length == 0) return false;
        i_ += length;
        return true;
    }

    std::string_view s_;
    size_t i_ = 0;
};

// The top-level object with the bulky members stepped over and the rest kept as text, which the parser
// then reads. Nothing when the text is not a well-formed object, or holds keys written with escapes.
std::optional<std::string> headText(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    JsonSkipper scan(bytes);
    scan.skipSpace();
    if (!scan.take('{')) return std::nullopt;
    std::string head = "{";
    scan.skipSpace();
    if (!scan.take('}')) {
        while (true) {
            scan.skipSpace();
            const size_t keyStart = scan.position();
            if (!scan.string()) return std::nullopt;
            const std::string_view key = bytes.substr(keyStart + 1, scan.position() - keyStart - 2);
            if (key.find('\\') != std::string_view::npos) return std::nullopt;
            scan.skipSpace();
            if (!scan.take(':')) return std::nullopt;
            scan.skipSpace();
            const size_t valueStart = scan.position();
            if (!scan.value()) return std::nullopt;
            if (key != "timeline" && key != "segments") {
                if (head.size() > 1) head += ',';
                head.append(bytes.substr(keyStart, valueStart - keyStart));
                head.append(bytes.substr(valueStart, scan.position() - valueStart));
            }
            scan.skipSpace();
            if (scan.take(',')) continue;
            if (scan.take('}')) break;
            return std::nullopt;
        }
    }
    scan.skipSpace();
    if (!scan.atEnd()) return std::nullopt;
    head += '}';
    return head;
}

}  // namespace

ZoomSidecarStreamReader::Result ZoomSidecarStreamReader::read(std::string_view bytes) {
    Result result;
    SidecarSax sax(result.document, SidecarSax::Mode::streamEvents, result.events);
    bool ok = false;
    try {
        ok = Json::sax_parse(bytes.begin(), bytes.end(), &sax);
    } catch (const Json::exception& error) {
        throw JsonError(fmt::format("JSON syntax error: {}", error.what()));
    }
    if (!ok) throw JsonError(sax.error().value_or("JSON syntax error"));
    result.eventsStreamed = sax.streamed();
    return result;
}

Json ZoomSidecarStreamReader::readHead(std::string_view bytes) {
    // The checking scanner steps over the event log and the segments; the parser reads what is left.
    // Anything the scanner does not take (keys written with escapes, a top level that is no object)
    // goes through the parser's event interface instead, which reaches the same answer more slowly.
    if (auto text = headText(bytes)) {
        try {
            return Json::parse(*text);
        } catch (const Json::exception&) {
        }
    }
    return readHeadThroughParser(bytes);
}

Json ZoomSidecarStreamReader::readHeadThroughParser(std::string_view bytes) {
    Json head;
    std::vector<ZoomTimelineEvent> unused;
    SidecarSax sax(head, SidecarSax::Mode::headOnly, unused);
    try {
        if (Json::sax_parse(bytes.begin(), bytes.end(), &sax)) return head;
    } catch (const Json::exception&) {
    }
    return Json(Json::value_t::discarded);
}

}  // namespace doziv
