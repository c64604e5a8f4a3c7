#include "Interaction/GuideStepSuggestion.h"

#include <cmath>
#include <limits>

namespace doziv {

std::string_view GuideStepSuggestion::rawValue(Kind kind) {
    switch (kind) {
        case Kind::click:
            return "click";
        case Kind::rightClick:
            return "rightClick";
        case Kind::drag:
            return "drag";
        case Kind::appSwitch:
            return "appSwitch";
        case Kind::typing:
            return "typing";
    }
    return "click";
}

std::optional<GuideStepSuggestion::Kind> GuideStepSuggestion::kindFromRawValue(std::string_view text) {
    for (Kind kind : {Kind::click, Kind::rightClick, Kind::drag, Kind::appSwitch, Kind::typing})
        if (rawValue(kind) == text) return kind;
    return std::nullopt;
}

double GuideStepSuggestion::baseScore(Kind kind) {
    switch (kind) {
        case Kind::click:
            return 1.0;
        case Kind::rightClick:
            return 1.1;
        case Kind::drag:
            return 1.4;
        case Kind::appSwitch:
            return 2.0;
        case Kind::typing:
            return 1.2;
    }
    return 1.0;
}

std::string GuideStepSuggestion::id() const {
    const double milliseconds = std::trunc(time * 1000);
    int64_t whole = 0;
    if (milliseconds >= 9.2e18)
        whole = std::numeric_limits<int64_t>::max();
    else if (milliseconds <= -9.2e18)
        whole = std::numeric_limits<int64_t>::min();
    else if (!std::isnan(milliseconds))
        whole = static_cast<int64_t>(milliseconds);
    return "suggestion-" + std::string(rawValue(kind)) + "-" + std::to_string(whole);
}

}  // namespace doziv
