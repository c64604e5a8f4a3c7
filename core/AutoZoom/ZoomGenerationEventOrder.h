#pragma once
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <deque>
#include <vector>

namespace doziv {

// A log's events in the order generation walks them, as a view that does not copy the log: by time; at
// one instant pause starts first, then pause ends, then the rest in recorded order; a pause end recorded
// after a pause start that follows it by less than a millisecond is moved after it and takes its time.
// Events whose time is no number come last, in recorded order.
class ZoomGenerationEventOrder {
public:
    explicit ZoomGenerationEventOrder(const std::vector<ZoomTimelineEvent>& events);
    ZoomGenerationEventOrder(const ZoomGenerationEventOrder&) = delete;
    ZoomGenerationEventOrder& operator=(const ZoomGenerationEventOrder&) = delete;

    // Valid while the log and this view live.
    const std::vector<const ZoomTimelineEvent*>& events() const { return ordered_; }
    std::vector<ZoomTimelineEvent> copies() const;

private:
    std::deque<ZoomTimelineEvent> adjusted_;  // pause ends given their pause start's time
    std::vector<const ZoomTimelineEvent*> ordered_;
};

}  // namespace doziv
