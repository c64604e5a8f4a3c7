#include "Camera/CenterStageSupport.h"

#include "Camera/CenterStageFormatPolicy.h"
#include "Utilities/UserDefaults.h"

#include <algorithm>
#include <mutex>

namespace doziv {

namespace {
std::mutex controlMutex;
CenterStageSupport::ControlState control;
}  // namespace

bool CenterStageSupport::isPreferenceEnabled(const UserDefaults& defaults) {
    return defaults.boolean(preferenceKey, false);
}
bool CenterStageSupport::isPreferenceEnabled() {
    return isPreferenceEnabled(UserDefaults::standard());
}

CenterStageSupport::ControlState CenterStageSupport::controlState() {
    std::lock_guard guard(controlMutex);
    return control;
}

void CenterStageSupport::setControlState(ControlState state) {
    std::lock_guard guard(controlMutex);
    control = state;
}

std::vector<CameraFormatCandidate> CenterStageSupport::formatCandidates(const CameraDeviceInfo& device) {
    std::vector<CameraFormatCandidate> result;
    for (size_t i = 0; i < device.formats.size(); ++i) {
        const auto& format = device.formats[i];
        CameraFormatCandidate base;
        base.formatIndex = static_cast<int>(i);
        base.width = format.width;
        base.height = format.height;
        if (device.supportsCameraEffects) {
            base.supportsCenterStage = format.isCenterStageSupported;
            if (format.videoFrameRateRangeForCenterStage) {
                base.centerStageMinFrameRate = format.videoFrameRateRangeForCenterStage->minFrameRate;
                base.centerStageMaxFrameRate = format.videoFrameRateRangeForCenterStage->maxFrameRate;
            }
            base.supportsStudioLight = format.isStudioLightSupported;
        }
        for (const auto& range : format.videoSupportedFrameRateRanges) {
            CameraFormatCandidate candidate = base;
            candidate.minFrameRate = range.minFrameRate;
            candidate.maxFrameRate = range.maxFrameRate;
            result.push_back(candidate);
        }
    }
    return result;
}

std::optional<MediaTime> CenterStageSupport::frameDuration(double frameRate,
                                                           const CameraDeviceFormat& format) {
    for (const auto& range : format.videoSupportedFrameRateRanges) {
        if (range.minFrameRate <= frameRate && frameRate <= range.maxFrameRate) {
            auto bound = [](const MediaTime& time) {
                return time.isValid() ? std::optional<MediaTime>(time) : std::nullopt;
            };
            return CameraFrameDurationPolicy::duration(frameRate, bound(range.minFrameDuration),
                                                       bound(range.maxFrameDuration));
        }
    }
    return std::nullopt;
}

bool CenterStageSupport::isSupported(const CameraDeviceInfo& device) {
    return device.supportsCameraEffects &&
           std::any_of(device.formats.begin(), device.formats.end(),
                       [](const auto& f) { return f.isCenterStageSupported; });
}

bool CenterStageSupport::isSupportedWithinBudget(const CameraDeviceInfo& device, bool hasLargeBudget) {
    return !CenterStageFormatPolicy::candidatesForSelection(formatCandidates(device), hasLargeBudget).empty();
}

bool CenterStageSupport::isSupportedWithinBudget(const CameraDeviceInfo& device, int64_t maxArea,
                                                 bool hasLargeBudget) {
    return !CenterStageFormatPolicy::candidatesForSelection(formatCandidates(device), maxArea, hasLargeBudget,
                                                            false)
                .empty();
}

bool CenterStageSupport::activeFormatSupportsCenterStage(const CameraDeviceInfo& device) {
    if (!device.supportsCameraEffects || !device.activeFormatIndex) return false;
    auto index = static_cast<size_t>(*device.activeFormatIndex);
    return index < device.formats.size() && device.formats[index].isCenterStageSupported;
}

bool CenterStageSupport::apply(const CameraDeviceInfo& device, bool enabled, bool respectBudget,
                               std::optional<int64_t> maxArea) {
    if (!isSupported(device)) return false;
    if (respectBudget) {
        auto candidates = formatCandidates(device);
        auto narrowed =
            maxArea ? CenterStageFormatPolicy::candidatesForSelection(candidates, *maxArea, true, false)
                    : CenterStageFormatPolicy::candidatesForSelection(
                          candidates, CenterStageFormatPolicy::policyMaxArea(true), true, true);
        if (enabled && narrowed.empty()) return false;
    }
    std::lock_guard guard(controlMutex);
    control.cooperative = true;
    if (control.enabled == enabled) return false;
    control.enabled = enabled;
    return true;
}

}  // namespace doziv
