#include "Composition/ZoomCompositionTrack.h"

#include <algorithm>
#include <cmath>

namespace doziv {

namespace {

constexpr int32_t fineTimescale = 600'000'000;

// value × numerator / denominator; exact on one timescale where it fits, else on a fine clock.
MediaTime scaled(const MediaTime& value, const MediaTime& numerator, const MediaTime& denominator) {
    if (numerator == denominator) return value;
    if (numerator.timescale == denominator.timescale && numerator.value > 0 && denominator.value > 0 &&
        numerator.value <= INT32_MAX && denominator.value <= INT32_MAX) {
        return value.multiplyByRatio(static_cast<int32_t>(numerator.value),
                                     static_cast<int32_t>(denominator.value));
    }
    return MediaTime::fromSeconds(value.seconds() * numerator.seconds() / denominator.seconds(),
                                  fineTimescale);
}

}  // namespace

double ZoomCompositionTrack::Segment::sourceSeconds(double targetSeconds) const {
    const double offset = targetSeconds - targetStart.seconds();
    const double target = targetDuration.seconds();
    if (!(target > 0)) return sourceStart.seconds();
    return sourceStart.seconds() + offset * sourceDuration.seconds() / target;
}

MediaTime ZoomCompositionTrack::end() const {
    return segments_.empty() ? MediaTime::zero() : segments_.back().targetEnd();
}

const ZoomCompositionTrack::Segment* ZoomCompositionTrack::segmentAt(double seconds) const {
    const auto found =
        std::upper_bound(segments_.begin(), segments_.end(), seconds,
                         [](double t, const Segment& s) { return t < s.targetEnd().seconds(); });
    if (found == segments_.end() || seconds < found->targetStart.seconds()) return nullptr;
    return &*found;
}

std::optional<double> ZoomCompositionTrack::sourceSecondsAt(double seconds) const {
    const Segment* segment = segmentAt(seconds);
    if (!segment || segment->isEmpty()) return std::nullopt;
    return segment->sourceSeconds(seconds);
}

std::pair<ZoomCompositionTrack::Segment, ZoomCompositionTrack::Segment> ZoomCompositionTrack::split(
    const Segment& segment, const MediaTime& time) {
    Segment head = segment;
    Segment tail = segment;
    head.targetDuration = time - segment.targetStart;
    tail.targetStart = time;
    tail.targetDuration = segment.targetDuration - head.targetDuration;
    if (!segment.isEmpty()) {
        const MediaTime sourceHead =
            scaled(head.targetDuration, segment.sourceDuration, segment.targetDuration);
        head.sourceDuration = sourceHead;
        tail.sourceStart = segment.sourceStart + sourceHead;
        tail.sourceDuration = segment.sourceDuration - sourceHead;
    }
    return {head, tail};
}

void ZoomCompositionTrack::splitAt(const MediaTime& time) {
    for (size_t i = 0; i < segments_.size(); ++i) {
        const Segment& segment = segments_[i];
        if (!(segment.targetStart < time && time < segment.targetEnd())) continue;
        auto [head, tail] = split(segment, time);
        segments_[i] = head;
        segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
        return;
    }
}

void ZoomCompositionTrack::removeTimeRanges(const std::vector<std::pair<MediaTime, MediaTime>>& ranges) {
    std::vector<Segment> kept;
    kept.reserve(segments_.size() + ranges.size());
    MediaTime removed = MediaTime::zero();
    size_t next = 0;
    const auto keep = [&](Segment piece) {
        piece.targetStart = piece.targetStart - removed;
        kept.push_back(std::move(piece));
    };
    for (const auto& segment : segments_) {
        Segment piece = segment;
        while (true) {
            while (next < ranges.size() && ranges[next].second <= piece.targetStart) {
                removed = removed + (ranges[next].second - ranges[next].first);
                ++next;
            }
            const MediaTime end = piece.targetEnd();
            if (next == ranges.size() || ranges[next].first >= end) {
                keep(piece);
                break;
            }
            if (ranges[next].first <= piece.targetStart) {
                if (ranges[next].second >= end) break;  // wholly removed
                piece = split(piece, ranges[next].second).second;
                continue;
            }
            auto [head, tail] = split(piece, ranges[next].first);
            keep(head);
            piece = tail;
        }
    }
    segments_ = std::move(kept);
}

void ZoomCompositionTrack::insert(const std::filesystem::path& source, int sourceTrack,
                                  const MediaTime& sourceStart, const MediaTime& sourceDuration,
                                  const MediaTime& at) {
    if (!(sourceDuration > MediaTime::zero())) return;
    const MediaTime trackEnd = end();
    if (at > trackEnd) {
        Segment gap;
        gap.targetStart = trackEnd;
        gap.targetDuration = at - trackEnd;
        segments_.push_back(gap);
    }
    splitAt(at);
    Segment segment;
    segment.targetStart = at;
    segment.targetDuration = sourceDuration;
    segment.source = source;
    segment.sourceTrack = sourceTrack;
    segment.sourceStart = sourceStart;
    segment.sourceDuration = sourceDuration;
    auto position = std::find_if(segments_.begin(), segments_.end(),
                                 [&](const Segment& s) { return s.targetStart >= at; });
    for (auto it = position; it != segments_.end(); ++it) it->targetStart = it->targetStart + sourceDuration;
    segments_.insert(position, segment);
}

void ZoomCompositionTrack::removeTimeRange(const MediaTime& start, const MediaTime& duration) {
    if (!(duration > MediaTime::zero())) return;
    const MediaTime stop = start + duration;
    splitAt(start);
    splitAt(stop);
    std::vector<Segment> kept;
    kept.reserve(segments_.size());
    for (auto& segment : segments_) {
        if (segment.targetStart >= start && segment.targetEnd() <= stop) continue;
        if (segment.targetStart >= stop) segment.targetStart = segment.targetStart - duration;
        kept.push_back(std::move(segment));
    }
    segments_ = std::move(kept);
}

void ZoomCompositionTrack::scaleTimeRange(const MediaTime& start, const MediaTime& duration,
                                          const MediaTime& toDuration) {
    if (!(duration > MediaTime::zero()) || !(toDuration > MediaTime::zero())) return;
    const MediaTime stop = start + duration;
    splitAt(start);
    splitAt(stop);
    const MediaTime shift = toDuration - duration;
    for (auto& segment : segments_) {
        if (segment.targetStart >= stop) {
            segment.targetStart = segment.targetStart + shift;
        } else if (segment.targetStart >= start) {
            const MediaTime newStart = start + scaled(segment.targetStart - start, toDuration, duration);
            const MediaTime newEnd = start + scaled(segment.targetEnd() - start, toDuration, duration);
            segment.targetStart = newStart;
            segment.targetDuration = newEnd - newStart;
        }
    }
}

}  // namespace doziv
