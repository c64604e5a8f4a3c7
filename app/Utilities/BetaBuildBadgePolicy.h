#pragma once
#include <QVariantMap>

#include <optional>

namespace doziv {

// Whether this build is a beta build (the Quick Record header then shows a "Beta build" badge), from
// the build's information: the key "DozivBetaBuild" as a Boolean, or as the text "true"/"yes".
class BetaBuildBadgePolicy {
public:
    static bool showsBetaBadge(const std::optional<QVariantMap>& information);
    // This build's answer, decided once: the DOZIV_BETA_BUILD setting of the build.
    static bool isBetaBuild();
};

}  // namespace doziv
