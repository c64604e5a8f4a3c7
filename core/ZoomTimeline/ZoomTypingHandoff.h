#pragma once
#include <optional>
#include <string>

namespace doziv {

// One zoom flowing straight into the next in delivered time: the leaving framing is held from `start`,
// the pan begins at `panStart` (else at `adoption`) and reaches the receiving framing at `end`. It lives
// on the segments of one delivery build only and is never stored.
struct ZoomTypingHandoff {
    std::string fromID;
    std::string toID;
    double start = 0;
    double adoption = 0;
    double end = 0;
    std::optional<double> panStart;
    bool stationary = false;  // both zooms hold the same crop

    friend bool operator==(const ZoomTypingHandoff&, const ZoomTypingHandoff&) = default;
};

}  // namespace doziv
