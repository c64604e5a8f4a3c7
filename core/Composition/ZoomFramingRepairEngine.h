#pragma once
#include "Utilities/Error.h"
#include "Utilities/Geometry.h"
#include "ZoomTimeline/ZoomOverlayStyle.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <any>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// One entry per segment of what framing repair did for it.
struct ZoomFramingRepairReport {
    struct Entry {
        enum class Status { improved, alreadyVisible, limitedData, constrained, staleSelection };
        std::string segmentID;
        std::optional<std::string> mode;
        Status status = Status::constrained;
        int checkedTargets = 0;
        int missedTargets = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    std::vector<Entry> entries;
    friend bool operator==(const ZoomFramingRepairReport&, const ZoomFramingRepairReport&) = default;
};

// Target planning refused: the original framing is kept.
class ZoomFramingPreparationError : public Error {
public:
    enum class Kind { invalidDuration, budgetExceeded };
    explicit ZoomFramingPreparationError(Kind kind) : Error(text(kind)), kind_(kind) {}
    Kind kind() const { return kind_; }
    static std::string text(Kind kind);

private:
    Kind kind_;
};

// The framing repair request a build receives.
struct ZoomFramingRepairRequest {
    struct ShapeSpan {
        ZoomCursorShape shape = ZoomCursorShape::arrow;
        double start = 0;
    };
    bool cursorIsReconstructed = false;
    std::vector<ShapeSpan> displayedCursorShapes;  // in time order
    std::optional<ZoomOverlayStyle> overlayStyle;
    // What is reported whenever the unrepaired framing is kept.
    ZoomFramingRepairReport constrainedReport;
};

// The planning behind framing repair: which targets each zoom has and how its crop may change to keep
// them visible. Both steps throw ZoomFramingPreparationError to refuse; the build then keeps the
// original framing.
class ZoomFramingRepairEngine {
public:
    struct Prepared {
        std::vector<ZoomSegment> segments;  // rendered when nothing else is repaired
        std::any plan;                      // the engine's own work items
    };
    struct Finished {
        std::vector<ZoomSegment> segments;
        ZoomFramingRepairReport report;
    };
    struct PrepareInput {
        const ZoomFramingRepairRequest& request;
        const std::vector<ZoomSegment>& baseline;
        Rect masterRect;
        Point sourceOrigin;
        Rect originalMaster;
        bool reduceMotion = false;
        bool refineMotion = false;
        double leadFactor = 1;
        double fps = 30;
    };

    virtual ~ZoomFramingRepairEngine() = default;
    virtual Prepared prepare(const PrepareInput& input) = 0;
    // The plain form, for compositions without a camera-layer instruction.
    virtual Finished finish(const Prepared& prepared, const std::vector<ZoomSegment>& baseline,
                            const Rect& masterRect, const Point& sourceOrigin) = 0;
};

// Repairs nothing and refuses nothing: the segments go through unchanged.
class ZoomIdentityFramingRepairEngine : public ZoomFramingRepairEngine {
public:
    Prepared prepare(const PrepareInput& input) override;
    Finished finish(const Prepared& prepared, const std::vector<ZoomSegment>& baseline,
                    const Rect& masterRect, const Point& sourceOrigin) override;
};

}  // namespace doziv
