#include "Utilities/StudioResumeOfferPolicy.h"

namespace doziv {

std::string_view StudioResumeOfferPolicy::rawValue(SkipReason reason) {
    switch (reason) {
        case SkipReason::noPendingReview:
            return "noPendingReview";
        case SkipReason::reviewActive:
            return "reviewActive";
        case SkipReason::resumeInFlight:
            return "resumeInFlight";
        case SkipReason::alreadyPresentedThisLaunch:
            return "alreadyPresentedThisLaunch";
        case SkipReason::alreadyScheduled:
            return "alreadyScheduled";
        case SkipReason::alertVisible:
            return "alertVisible";
    }
    return "noPendingReview";
}

StudioResumeOfferPolicy::Decision StudioResumeOfferPolicy::decide(const Context& c) {
    auto skip = [](SkipReason reason) { return Decision{Action::skip, reason}; };
    if (c.recoveryOfferPending) return {Action::deferBehindRecovery, std::nullopt};
    if (!c.hasPendingReviewKeys) return skip(SkipReason::noPendingReview);
    if (c.isReviewActive) return skip(SkipReason::reviewActive);
    if (c.isResumeInFlight) return skip(SkipReason::resumeInFlight);
    if (c.alreadyPresentedThisLaunch) return skip(SkipReason::alreadyPresentedThisLaunch);
    // A visible alert is reported before a scheduled one: the scheduled flag may still be set while it shows.
    if (c.alertVisible) return skip(SkipReason::alertVisible);
    if (c.offerScheduled) return skip(SkipReason::alreadyScheduled);
    return {Action::proceed, std::nullopt};
}

}  // namespace doziv
