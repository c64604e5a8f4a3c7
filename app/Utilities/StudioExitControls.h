#pragma once
#include "Utilities/StudioModeCopyTexts.h"

#include <string_view>

namespace doziv {

// The studio's Sign In control beside the exit controls.
class StudioExitControls {
public:
    static constexpr std::string_view signInHintTitle = "Sign In";
    static constexpr std::string_view signInHintHelp = "Sign in for an instant share link";
    static constexpr std::string_view signInHintAccessibilityIdentifier = "zoomReview.signInHintButton";

    StudioExitControls() = delete;

    static constexpr std::string_view signInReason = StudioModeCopy::signInReasonShareLink;
    // Only while signed out, and never while a publish is under way.
    static bool showsSignInHint(bool isSignedIn, bool publishInFlight) {
        return !isSignedIn && !publishInFlight;
    }
};

}  // namespace doziv
