#include "Utilities/BetaBuildBadgePolicy.h"

namespace doziv {

bool BetaBuildBadgePolicy::showsBetaBadge(const std::optional<QVariantMap>& information) {
    if (!information || information->isEmpty()) return false;
    const auto value = information->value("DozivBetaBuild");
    switch (value.typeId()) {
        case QMetaType::QString: {
            const auto text = value.toString().trimmed().toLower();
            return text == "true" || text == "yes";
        }
        case QMetaType::Bool:
            return value.toBool();
        default:
            return false;  // absent, or a number such as 1
    }
}

bool BetaBuildBadgePolicy::isBetaBuild() {
#ifdef DOZIV_BETA_BUILD
    static const bool beta = showsBetaBadge(QVariantMap{{"DozivBetaBuild", QString(DOZIV_BETA_BUILD)}});
#else
    static const bool beta = false;
#endif
    return beta;
}

}  // namespace doziv
