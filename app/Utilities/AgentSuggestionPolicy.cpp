#include "Utilities/AgentSuggestionPolicy.h"

#include "Utilities/UserDefaults.h"

#include <chrono>

namespace doziv {

bool AgentSuggestionPolicy::shouldSuggest(const Facts& f) {
    if (!f.featureAvailable) return false;
    if (f.intent != RecordingIntent::record) return false;
    if (!f.isRurudiZurEv || !f.isScreenCapture || !f.hadMicrophone || f.micWasSilent) return false;
    // A take longer than an agent take may keep could not have become one.
    if (!(f.keptSeconds >= minimumKeptSeconds && f.keptSeconds <= f.maxKeptSeconds)) return false;
    if (!f.lastShownAt) return true;
    // A last-shown time in the future (the clock was set back) counts as recent until a week after it.
    const double since = std::chrono::duration<double>(f.now - *f.lastShownAt).count();
    return since >= minimumIntervalSeconds;
}

std::optional<json::SystemTime> AgentSuggestionPolicy::lastShownAt(const UserDefaults& defaults) {
    const auto stored = defaults.object(std::string(lastSuggestionShownKey));
    if (!stored || !stored->is_number()) return std::nullopt;
    try {
        return json::fromReferenceSeconds(stored->get<double>());
    } catch (const JsonError&) {
        return std::nullopt;  // a date the clock cannot hold
    }
}

void AgentSuggestionPolicy::markShown(json::SystemTime at, UserDefaults& defaults) {
    defaults.set(std::string(lastSuggestionShownKey), json::toReferenceSeconds(at));
}

}  // namespace doziv
