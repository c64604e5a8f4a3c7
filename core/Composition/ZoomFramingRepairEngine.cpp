#include "Composition/ZoomFramingRepairEngine.h"

namespace doziv {

std::string ZoomFramingPreparationError::text(Kind kind) {
    switch (kind) {
        case Kind::invalidDuration:
            return "Dazu framing needs a valid recording duration.";
        case Kind::budgetExceeded:
            return "This zoom improvement exceeds the preparation limit. The original framing is preserved.";
    }
    return {};
}

ZoomFramingRepairEngine::Prepared ZoomIdentityFramingRepairEngine::prepare(const PrepareInput& input) {
    return {input.baseline, {}};
}

ZoomFramingRepairEngine::Finished ZoomIdentityFramingRepairEngine::finish(const Prepared& prepared,
                                                                          const std::vector<ZoomSegment>&,
                                                                          const Rect&, const Point&) {
    return {prepared.segments, {}};
}

}  // namespace doziv
