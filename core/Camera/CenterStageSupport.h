#pragma once
#include "Camera/CameraDeviceLayer.h"
#include "Camera/CameraFormatSelector.h"

#include <optional>
#include <vector>

namespace doziv {

class UserDefaults;

// Center Stage knowledge of the capture library. The switch is process-wide; on a platform without
// system camera effects (every Linux back end) every device reports no support and nothing changes.
struct CenterStageSupport {
    static constexpr const char* preferenceKey = "centerStageEnabled";
    static bool isPreferenceEnabled(const UserDefaults& defaults);
    static bool isPreferenceEnabled();

    // The process-wide Center Stage settings.
    struct ControlState {
        bool cooperative = false;  // both the user and the app may change it
        bool enabled = false;
    };
    static ControlState controlState();
    static void setControlState(ControlState state);

    static std::vector<CameraFormatCandidate> formatCandidates(const CameraDeviceInfo& device);
    static std::optional<MediaTime> frameDuration(double frameRate, const CameraDeviceFormat& format);
    static bool isSupported(const CameraDeviceInfo& device);
    static bool isSupportedWithinBudget(const CameraDeviceInfo& device, bool hasLargeBudget);
    static bool isSupportedWithinBudget(const CameraDeviceInfo& device, int64_t maxArea, bool hasLargeBudget);
    static bool activeFormatSupportsCenterStage(const CameraDeviceInfo& device);
    // Returns true when it changed the process-wide enabled flag.
    static bool apply(const CameraDeviceInfo& device, bool enabled, bool respectBudget,
                      std::optional<int64_t> maxArea);
};

}  // namespace doziv
