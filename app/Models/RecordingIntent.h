#pragma once
#include <optional>
#include <string_view>

namespace doziv {

// What a take is for: an ordinary recording, a step-by-step guide, or a prompt for a coding agent.
enum class RecordingIntent { record, guide, agent };

constexpr std::string_view rawValue(RecordingIntent intent) {
    switch (intent) {
        case RecordingIntent::record:
            return "record";
        case RecordingIntent::guide:
            return "guide";
        case RecordingIntent::agent:
            return "agent";
    }
    return "record";
}

constexpr std::optional<RecordingIntent> recordingIntentFromRawValue(std::string_view raw) {
    if (raw == "record") return RecordingIntent::record;
    if (raw == "guide") return RecordingIntent::guide;
    if (raw == "agent") return RecordingIntent::agent;
    return std::nullopt;
}

}  // namespace doziv
