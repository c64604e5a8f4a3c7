#include "Composition/ZoomTailHold.h"

#include "Composition/ZoomMediaAsset.h"
#include "Utilities/Log.h"
#include "Utilities/UserDefaults.h"

#include <algorithm>
#include <string>

namespace doziv {

namespace {

const char* describe(ZoomTailHold::TailHoldError kind) {
    switch (kind) {
        case ZoomTailHold::TailHoldError::noMediaSegment:
            return "The video has no frame to hold at its end.";
        case ZoomTailHold::TailHoldError::missingSource:
            return "The video's source file cannot be found.";
    }
    return "";
}

}  // namespace

ZoomTailHold::Failure::Failure(TailHoldError kind) : Error(describe(kind)), kind_(kind) {}

bool ZoomTailHold::isEnabled() {
    return UserDefaults::standard().isEnabledUnlessFalse(std::string(featureFlagKey));
}

double ZoomTailHold::extensionSeconds(double contentDuration, double dubDuration, double maxHold,
                                      double minimumOverrun) {
    if (!(contentDuration > 0) || !(dubDuration > 0) || !(maxHold > 0) ||
        !(dubDuration - contentDuration > minimumOverrun)) {
        return 0;
    }
    return std::min(dubDuration - contentDuration, maxHold);
}

MediaTime ZoomTailHold::audioInsertDuration(const MediaTime& dubDuration, const MediaTime& masterDuration,
                                            bool enabled) {
    if (!dubDuration.isNumeric() || !masterDuration.isNumeric() || !(dubDuration > MediaTime::zero()) ||
        !(masterDuration > MediaTime::zero())) {
        return MediaTime::zero();
    }
    const MediaTime limit =
        enabled ? masterDuration + MediaTime::fromSeconds(maxTailHoldSeconds, 600) : masterDuration;
    return MediaTime::minimum(dubDuration, limit);
}

void ZoomTailHold::appendFrozenTail(ZoomCompositionTrack& track, const MediaTime& holdDuration) {
    if (!(holdDuration > MediaTime::zero())) return;
    const auto& segments = track.segments();
    const auto last = std::find_if(segments.rbegin(), segments.rend(),
                                   [](const ZoomCompositionTrack::Segment& s) { return !s.isEmpty(); });
    if (last == segments.rend() || !(last->sourceDuration > MediaTime::zero())) {
        throw Failure(TailHoldError::noMediaSegment);
    }
    std::error_code error;
    if (!std::filesystem::exists(*last->source, error)) throw Failure(TailHoldError::missingSource);
    const auto frame = ZoomMediaAsset::frameSpanBefore(*last->source, last->sourceTrack, last->sourceEnd());
    if (!frame) throw Failure(TailHoldError::noMediaSegment);
    const MediaTime start = MediaTime::maximum(frame->first, last->sourceStart);
    const MediaTime end = MediaTime::minimum(frame->second, last->sourceEnd());
    const MediaTime length = end - start;
    if (!length.isNumeric() || !(length > MediaTime::zero())) throw Failure(TailHoldError::noMediaSegment);
    const auto source = *last->source;
    const int stream = last->sourceTrack;
    const MediaTime at = track.end();
    track.insert(source, stream, start, length, at);
    track.scaleTimeRange(at, length, holdDuration);
}

void ZoomTailHold::trimAudioTracks(ZoomComposition& composition, const MediaTime& end) {
    if (!end.isNumeric() || !(end > MediaTime::zero())) return;
    for (auto& track : composition.tracks()) {
        if (track.mediaType() != ZoomCompositionTrack::MediaType::audio || !(track.end() > end)) continue;
        track.removeTimeRange(end, track.end() - end);
    }
}

MediaTime ZoomTailHold::extendCompositionIfNeeded(ZoomComposition& composition,
                                                  const MediaTime& contentDuration, bool enabled) {
    if (!enabled || !contentDuration.isNumeric() || !(contentDuration > MediaTime::zero()))
        return contentDuration;
    const double content = contentDuration.seconds();
    double audioEnd = content;
    bool anyAudio = false;
    for (const auto& track : composition.tracks()) {
        if (track.mediaType() != ZoomCompositionTrack::MediaType::audio) continue;
        audioEnd = anyAudio ? std::max(audioEnd, track.end().seconds()) : track.end().seconds();
        anyAudio = true;
    }
    if (!(content > 0) || !(audioEnd > 0) || !(audioEnd - content > minimumOverrunSeconds))
        return contentDuration;
    const double hold = std::min(audioEnd - content, maxTailHoldSeconds);
    const MediaTime holdTime = MediaTime::fromSeconds(hold, 600);
    std::vector<std::pair<ZoomCompositionTrack*, MediaTime>> videoEnds;
    for (auto& track : composition.tracks()) {
        if (track.mediaType() == ZoomCompositionTrack::MediaType::video)
            videoEnds.emplace_back(&track, track.end());
    }
    if (videoEnds.empty()) return contentDuration;
    try {
        for (auto& [track, end] : videoEnds) appendFrozenTail(*track, holdTime);
    } catch (const std::exception& failure) {
        logWarning("ZoomTailHold", "Tail hold failed ({}) — falling back to content duration (legacy trim)",
                   failure.what());
        for (auto& [track, end] : videoEnds) {
            if (track->end() > end) track->removeTimeRange(end, track->end() - end);
        }
        trimAudioTracks(composition, contentDuration);
        return contentDuration;
    }
    const MediaTime newEnd = contentDuration + holdTime;
    trimAudioTracks(composition, newEnd);
    logInfo("ZoomTailHold", "Held last frame for {:.2f}s so dub can complete (content={:.2f}s)", hold,
            content);
    return newEnd;
}

}  // namespace doziv
