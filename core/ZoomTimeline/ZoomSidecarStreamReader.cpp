#include "ZoomTimeline/ZoomSidecarStreamReader.h"

#include <fmt/format.h>

#include <optional>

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
