#pragma once
#include "Models/RecordingIntent.h"

#include <string_view>

namespace doziv {

// The line Quick Record shows while the user is signed out, by what the take is for.
class QuickRecordSignedOutHintPolicy {
public:
    struct Hint {
        std::string_view text;
        std::string_view accessibilityLabel;
        std::string_view systemImage;  // icon name of the freedesktop theme
        std::string_view reason;       // shown by the sign-in window
        std::string_view surface;      // reported with the sign-in prompt
    };

    QuickRecordSignedOutHintPolicy() = delete;

    static Hint hint(RecordingIntent intent);
};

}  // namespace doziv
