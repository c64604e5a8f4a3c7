#include "Composition/ZoomCompositionTimeEdits.h"

#include "Composition/ZoomMediaAsset.h"
#include "Composition/ZoomTailHold.h"
#include "Composition/ZoomVideoCompositionBuilder.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

constexpr int32_t spliceTimescale = 600;

MediaTime atSplice(double seconds) {
    return MediaTime::fromSeconds(seconds, spliceTimescale);
}

}  // namespace

std::pair<MediaTime, MediaTime> ZoomCompositionTimeEdits::cutTimes(const Range& cut,
                                                                   const MediaTime& masterDuration) {
    const double masterSeconds = masterDuration.seconds();
    const MediaTime end =
        std::isfinite(masterSeconds) && cut.second >= masterSeconds ? masterDuration : atSplice(cut.second);
    return {atSplice(cut.first), end};
}

MediaTime ZoomCompositionTimeEdits::splicedDuration(const MediaTime& masterDuration,
                                                    const std::vector<Range>& cuts) {
    MediaTime result = masterDuration;
    for (const auto& cut : cuts) {
        const auto [start, end] = cutTimes(cut, masterDuration);
        result = result - (end - start);
    }
    return result;
}

MediaTime ZoomCompositionTimeEdits::spedDuration(const MediaTime& splicedDuration,
                                                 const std::vector<ZoomSpeedRegion>& regions) {
    MediaTime result = splicedDuration;
    for (const auto& region : regions) {
        const MediaTime span = atSplice(region.end) - atSplice(region.start);
        const MediaTime scaled = atSplice((region.end - region.start) / region.rate);
        result = result - (span - scaled);
    }
    return result;
}

void ZoomCompositionTimeEdits::applyCutSplice(ZoomComposition& composition, const std::vector<Range>& cuts,
                                              const MediaTime& masterDuration) {
    // Removing every cut in one pass per track is the same as removing them from the latest, which
    // leaves the positions of the cuts still to go unchanged.
    std::vector<Range> ascending = cuts;
    std::stable_sort(ascending.begin(), ascending.end(),
                     [](const Range& a, const Range& b) { return a.first < b.first; });
    std::vector<std::pair<MediaTime, MediaTime>> ranges;
    for (const auto& cut : ascending) {
        auto [start, end] = cutTimes(cut, masterDuration);
        if (!(start < end)) continue;
        if (!ranges.empty() && start <= ranges.back().second) {
            ranges.back().second = MediaTime::maximum(ranges.back().second, end);
        } else {
            ranges.emplace_back(start, end);
        }
    }
    composition.removeTimeRanges(ranges);
}

void ZoomCompositionTimeEdits::applySpeedScale(ZoomComposition& composition,
                                               const std::vector<ZoomSpeedRegion>& regions) {
    std::vector<ZoomSpeedRegion> latestFirst = regions;
    std::stable_sort(latestFirst.begin(), latestFirst.end(),
                     [](const ZoomSpeedRegion& a, const ZoomSpeedRegion& b) { return a.start > b.start; });
    for (const auto& region : latestFirst) {
        const MediaTime start = atSplice(region.start);
        composition.scaleTimeRange(start, atSplice(region.end) - start,
                                   atSplice((region.end - region.start) / region.rate));
    }
}

ZoomCompositionTimeEdits::DubOutcome ZoomCompositionTimeEdits::insertReplacementAudio(
    const std::filesystem::path& dub, ZoomComposition& composition, const MediaTime& compositionDuration,
    bool allowTailOverhang) {
    const ZoomMediaAsset asset = ZoomMediaAsset::open(dub);
    const auto audio = asset.audioTracks();
    if (audio.empty())
        throw ZoomVideoCompositionBuilder::BuildError(
            ZoomVideoCompositionBuilder::BuildError::Kind::compositionTrackFailed);
    const MediaTime insert =
        ZoomTailHold::audioInsertDuration(asset.duration(), compositionDuration, allowTailOverhang);
    DubOutcome outcome;
    if (!(insert.seconds() > minimumDubSeconds)) {
        // An empty or unreadable dub would leave the delivery silent: the master's audio stays.
        outcome.reason =
            "The replacement audio is empty or too short to use; the recording's own audio is kept.";
        return outcome;
    }
    composition.addTrack(ZoomCompositionTrack::MediaType::audio)
        .insert(dub, audio.front().streamIndex, MediaTime::zero(), insert, MediaTime::zero());
    outcome.usable = true;
    outcome.inserted = insert;
    return outcome;
}

}  // namespace doziv
