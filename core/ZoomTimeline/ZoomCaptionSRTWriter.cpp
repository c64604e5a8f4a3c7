#include "ZoomTimeline/ZoomCaptionSRTWriter.h"

#include "Utilities/FileSystem.h"
#include "ZoomTimeline/ZoomCaptionTrack.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace doziv {

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string singleLine(std::string text) {
    replaceAll(text, "\r\n", " ");
    replaceAll(text, "\n", " ");
    replaceAll(text, "\r", " ");
    replaceAll(text, "-->", "\xE2\x86\x92");
    return trimmedCaptionText(text);
}

}  // namespace

std::string ZoomCaptionSRTWriter::formatSRTTime(double seconds) {
    int64_t ms = 0;
    if (seconds > 0) {
        const double scaled = std::round(seconds * 1000.0);
        // 2^63 as a double; anything at or above it (infinity included) is held to the largest count.
        constexpr double kLimit = 9223372036854775808.0;
        ms = scaled >= kLimit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(scaled);
    }
    return fmt::format("{:02d}:{:02d}:{:02d},{:03d}", ms / 3'600'000, (ms / 60'000) % 60, (ms / 1000) % 60,
                       ms % 1000);
}

std::string ZoomCaptionSRTWriter::serialize(const std::vector<ZoomCaptionCue>& cues) {
    std::vector<const ZoomCaptionCue*> kept;
    for (const auto& cue : cues)
        if (!trimmedCaptionText(cue.text).empty()) kept.push_back(&cue);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ZoomCaptionCue* a, const ZoomCaptionCue* b) { return a->start < b->start; });
    if (kept.empty()) return {};
    std::string out;
    for (size_t i = 0; i < kept.size(); ++i) {
        const ZoomCaptionCue& cue = *kept[i];
        // std::max would keep a NaN start; the later of the two known times is wanted.
        const double end = cue.end > cue.start ? cue.end : cue.start;
        if (i > 0) out += "\n\n";
        out += fmt::format("{}\n{} --> {}\n{}", i + 1, formatSRTTime(cue.start), formatSRTTime(end),
                           singleLine(cue.text));
    }
    out += "\n";
    return out;
}

std::filesystem::path ZoomCaptionSRTWriter::writeAdjacent(const std::filesystem::path& videoURL,
                                                          const std::vector<ZoomCaptionCue>& cues) {
    const std::string text = serialize(cues);
    if (text.empty()) throw ZoomCaptionSRTError::emptyTrack();
    std::filesystem::path target = videoURL;
    target.replace_extension("srt");
    fs::writeFileAtomically(target, text, 0644);
    return target;
}

}  // namespace doziv
