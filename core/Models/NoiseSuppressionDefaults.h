#pragma once
#include <string_view>

namespace doziv {

class UserDefaults;

// The user's noise-suppression wish; off until the user turns it on.
struct NoiseSuppressionDefaults {
    static constexpr std::string_view key = "noiseSuppressionEnabled";
    static void registerIn(UserDefaults& defaults);
};

}  // namespace doziv
