#pragma once
#include <cstddef>
#include <span>

namespace doziv {

struct ZoomTimelineEvent;

// A stretch of continuous pointer presence (or absence) that cursor samples belong to. Memory only.
struct ZoomCursorRun {
    double start = 0;  // inclusive
    double end = 0;    // exclusive
    bool isPresenceRun = true;

    double clamped(double time) const;
    bool contains(double time) const;
    // The samples of the run current at `time` in a list sorted by time whose run starts never decrease:
    // the block around the last event at or before `time` (the first event when none is) whose runs
    // share its start; the whole list when that event has no run.
    static std::span<const ZoomTimelineEvent> samples(double time, std::span<const ZoomTimelineEvent> events);

    friend bool operator==(const ZoomCursorRun&, const ZoomCursorRun&) = default;
};

struct ZoomCursorRunHash {
    size_t operator()(const ZoomCursorRun& run) const;
};

}  // namespace doziv
