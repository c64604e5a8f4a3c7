#pragma once
#include "Utilities/UserDefaults.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// The reading rules every setting follows, over the standard defaults store. Nothing is cached:
// each read goes to the store, each write is immediate.
class SettingsReader {
public:
    static UserDefaults& defaults() { return UserDefaults::standard(); }

    // A stored Boolean wins; nothing stored, or a value of another type, gives the fallback.
    static bool switchValue(std::string_view key, bool fallback);
    // As a switch, but no value instead of a fallback.
    static std::optional<bool> optionalSwitch(std::string_view key);
    // A Boolean read the lenient way: numbers are true when not 0, texts when "yes", "true", "y", "t"
    // (any case) or a number other than 0; unset is false.
    static bool marker(std::string_view key);
    // An integer read the lenient way (numbers truncated, texts parsed); unset is 0.
    static int64_t counter(std::string_view key);
    // A number (not a Boolean), or no value.
    static std::optional<double> number(std::string_view key);
    // A text, or the empty text.
    static std::string text(std::string_view key);
    static bool isStored(std::string_view key);

    static void setBool(std::string_view key, bool value);
    static void setInteger(std::string_view key, int64_t value);
    static void setDouble(std::string_view key, double value);
    static void setText(std::string_view key, std::string_view value);
    static void remove(std::string_view key);

    // The identity of this build: "com.doziv.ruvozodu" (release) or "com.doziv.ruvozodu.dev". The app
    // sets it at start from the build; nothing set means no identity.
    static std::optional<std::string> bundleIdentifier();
    static void setBundleIdentifier(std::optional<std::string> identifier);
    static bool isDevBundle();
};

}  // namespace doziv
