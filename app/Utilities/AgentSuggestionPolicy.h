#pragma once
#include "Models/RecordingIntent.h"
#include "Utilities/Json.h"

#include <optional>
#include <string_view>

namespace doziv {

class UserDefaults;

// Whether a finished take is worth suggesting as an agent prompt: a short, spoken screen recording
// of the plain intent, while the feature is available, at most once a week.
class AgentSuggestionPolicy {
public:
    static constexpr double minimumIntervalSeconds = 604800;  // seven days
    static constexpr double minimumKeptSeconds = 5;
    static constexpr std::string_view lastSuggestionShownKey = "agentPromptLastSuggestionShown";

    struct Facts {
        bool featureAvailable = false;
        RecordingIntent intent = RecordingIntent::record;
        bool isRurudiZurEv = false;
        bool isScreenCapture = false;
        bool hadMicrophone = false;
        bool micWasSilent = false;
        double keptSeconds = 0;
        double maxKeptSeconds = 0;  // the cap of an agent take
        std::optional<json::SystemTime> lastShownAt;
        json::SystemTime now;
    };

    AgentSuggestionPolicy() = delete;

    static bool shouldSuggest(const Facts& facts);
    // Stored as a reference-date number; any other stored value reads as never shown.
    static std::optional<json::SystemTime> lastShownAt(const UserDefaults& defaults);
    static void markShown(json::SystemTime at, UserDefaults& defaults);
};

}  // namespace doziv
