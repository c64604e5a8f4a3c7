#pragma once
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomOverlayStyle.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

struct ZoomTimelineEvent;

// The cursor highlight as the recording toolbar had it at one moment ("cursorStyle" events).
struct ZoomCursorDecorationStyle {
    bool highlight = false;
    std::string kind;
    ZoomColor color;
    double diameter = 0;
    double opacity = 0;
    double stroke = 0;
    bool clicks = false;
    ZoomColor rightClickColor;
    std::optional<double> pulsePhase;
    std::optional<double> sourceTime;

    // The overlay style with this decoration applied; hand-set properties of the style win.
    ZoomOverlayStyle applying(const ZoomOverlayStyle& style) const;

    // The events that drive click effects: dedicated decoration clicks when `dedicated` or when any are
    // recorded, else plain clicks; synthetic pointer clicks always.
    static std::vector<ZoomTimelineEvent> clickEvents(const std::vector<ZoomTimelineEvent>& events,
                                                      bool dedicated);

    Json toJson() const;
    static ZoomCursorDecorationStyle fromJson(const Json& value, std::string_view path = {});
    friend bool operator==(const ZoomCursorDecorationStyle&, const ZoomCursorDecorationStyle&) = default;
};

}  // namespace doziv
