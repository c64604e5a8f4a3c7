#include "ZoomTimeline/ZoomCaptionTrack.h"

#include "ZoomTimeline/ZoomJsonSupport.h"

#include <fmt/format.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

bool isSpaceOrBreak(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string trimmedCaptionText(std::string_view text) {
    // ASCII white space plus U+00A0 and U+2028/U+2029, which transcripts do carry.
    auto leading = [](std::string_view s) -> size_t {
        if (s.empty()) return 0;
        if (isSpaceOrBreak(static_cast<unsigned char>(s[0]))) return 1;
        if (s.size() >= 2 && s.substr(0, 2) == "\xC2\xA0") return 2;
        if (s.size() >= 3 && (s.substr(0, 3) == "\xE2\x80\xA8" || s.substr(0, 3) == "\xE2\x80\xA9")) return 3;
        return 0;
    };
    auto trailing = [](std::string_view s) -> size_t {
        if (s.empty()) return 0;
        if (isSpaceOrBreak(static_cast<unsigned char>(s.back()))) return 1;
        if (s.size() >= 2 && s.substr(s.size() - 2) == "\xC2\xA0") return 2;
        if (s.size() >= 3 &&
            (s.substr(s.size() - 3) == "\xE2\x80\xA8" || s.substr(s.size() - 3) == "\xE2\x80\xA9"))
            return 3;
        return 0;
    };
    while (size_t n = leading(text)) text.remove_prefix(n);
    while (size_t n = trailing(text)) text.remove_suffix(n);
    return std::string(text);
}

std::vector<ZoomCaptionCue> ZoomCaptionTrack::renderableCues() const {
    if (!isEnabled) return {};
    std::vector<ZoomCaptionCue> ordered = cues;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ZoomCaptionCue& a, const ZoomCaptionCue& b) { return a.start < b.start; });
    return ordered;
}

ZoomCaptionTrack ZoomCaptionTrack::sanitized() const {
    ZoomCaptionTrack copy = *this;
    copy.cues.clear();
    for (ZoomCaptionCue cue : cues) {
        if (!std::isfinite(cue.start) || !std::isfinite(cue.end)) continue;
        cue.start = std::max(cue.start, 0.0);
        cue.end = std::max(cue.end, 0.0);
        if (!(cue.start < cue.end)) continue;
        if (trimmedCaptionText(cue.text).empty()) continue;
        if (cue.words) {
            const bool broken =
                cue.words->empty() ||
                std::any_of(cue.words->begin(), cue.words->end(), [](const ZoomCaptionWord& w) {
                    return !std::isfinite(w.start) || !std::isfinite(w.end) || w.start > w.end;
                });
            if (broken) cue.words.reset();
        }
        if (cue.minConfidence && !std::isfinite(*cue.minConfidence)) cue.minConfidence.reset();
        copy.cues.push_back(std::move(cue));
    }
    if (auto& centre = copy.style.customVerticalCenterFraction) {
        if (!std::isfinite(*centre))
            centre.reset();
        else
            centre = std::clamp(*centre, 0.0, 1.0);
    }
    return copy;
}

std::string ZoomCaptionTrack::contentFingerprint() const {
    std::vector<const ZoomCaptionCue*> ordered;
    for (const auto& cue : cues) ordered.push_back(&cue);
    std::stable_sort(ordered.begin(), ordered.end(), [](const ZoomCaptionCue* a, const ZoomCaptionCue* b) {
        if (a->start != b->start) return a->start < b->start;
        return a->end < b->end;
    });
    std::string source;  // an empty first line: the dub source text without a voice id
    for (const ZoomCaptionCue* cue : ordered) {
        std::string text;
        for (size_t i = 0; i < cue->text.size(); ++i) {
            const char c = cue->text[i];
            if (c == '\r' && i + 1 < cue->text.size() && cue->text[i + 1] == '\n') {
                text += "\\n";
                ++i;
            } else if (c == '\r' || c == '\n') {
                text += "\\n";
            } else {
                text += c;
            }
        }
        source += fmt::format("\n{:.3f}|{:.3f}|{}", cue->start, cue->end, text);
    }
    source += "\n";
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(source.data()), source.size(), digest);
    std::string hex;
    for (int i = 0; i < 12; ++i) hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

Json ZoomCaptionTrack::toJson() const {
    Json list = Json::array();
    for (const auto& cue : cues) list.push_back(cue.toJson());
    Json object{{"cues", std::move(list)}, {"style", style.toJson()}, {"isEnabled", isEnabled}};
    zoomjson::putOptional(object, "language", language);
    zoomjson::putOptional(object, "transcriptionEngine", transcriptionEngine);
    return object;
}

ZoomCaptionTrack ZoomCaptionTrack::fromJson(const Json& value, std::string_view path) {
    json::requireObject(value, path);
    ZoomCaptionTrack track;
    const std::string cuesPath = zoomjson::joinPath(path, "cues");
    const Json& cues = zoomjson::required(value, "cues", path);
    if (!cues.is_array()) zoomjson::fail(cuesPath, "expected an array");
    track.cues.reserve(cues.size());
    for (const auto& cue : cues) track.cues.push_back(ZoomCaptionCue::fromJson(cue, cuesPath));
    if (const Json* style = json::optionalObject(value, "style", path))
        track.style = ZoomCaptionStyle::fromJson(*style, zoomjson::joinPath(path, "style"));
    track.language = json::optionalString(value, "language", path);
    track.isEnabled = json::optionalBool(value, "isEnabled", path).value_or(true);
    track.transcriptionEngine = json::optionalString(value, "transcriptionEngine", path);
    return track;
}

}  // namespace doziv
