#pragma once
#include <optional>
#include <string_view>

namespace doziv {

// Whether to offer, at launch, to resume a studio review left pending in an earlier run. Asked when
// the offer would be scheduled and again just before it is shown.
class StudioResumeOfferPolicy {
public:
    struct Context {
        bool recoveryOfferPending = false;  // an interrupted recording's recovery offer goes first
        bool hasPendingReviewKeys = false;
        bool isReviewActive = false;
        bool isResumeInFlight = false;
        bool alreadyPresentedThisLaunch = false;
        bool offerScheduled = false;
        bool alertVisible = false;
        bool operator==(const Context&) const = default;
    };

    enum class SkipReason {
        noPendingReview,
        reviewActive,
        resumeInFlight,
        alreadyPresentedThisLaunch,
        alreadyScheduled,
        alertVisible,
    };
    static std::string_view rawValue(SkipReason reason);

    enum class Action { skip, deferBehindRecovery, proceed };
    struct Decision {
        Action action = Action::proceed;
        std::optional<SkipReason> skipReason;  // set exactly when action is skip
        bool operator==(const Decision&) const = default;
    };

    StudioResumeOfferPolicy() = delete;

    static Decision decide(const Context& context);
};

}  // namespace doziv
