#include "Services/Settings/CameraZoomSettings.h"

#include "Services/Settings/SettingsReader.h"

#include <cmath>

namespace doziv {

bool CameraZoomSettings::isLayoutFollowsZoomEnabled() {
    if (SettingsReader::isDevBundle()) return true;
    return SettingsReader::switchValue(layoutFollowsZoomEnabledKey, true);
}
namespace {

bool isAcceptedSizeFactor(double factor) {
    return std::isfinite(factor) && factor >= 0.4 && factor <= 1.0;
}

}  // namespace

std::string_view CameraZoomSettings::rawValue(CameraZoomOcclusionDefault choice) {
    switch (choice) {
        case CameraZoomOcclusionDefault::moveAway:
            return "dodge";
        case CameraZoomOcclusionDefault::shrink:
            return "shrink";
        case CameraZoomOcclusionDefault::keepInPlace:
            return "none";
    }
    return "dodge";
}

std::optional<CameraZoomSettings::CameraZoomOcclusionDefault>
CameraZoomSettings::occlusionDefaultFromRawValue(std::string_view raw) {
    for (const auto choice : {CameraZoomOcclusionDefault::moveAway, CameraZoomOcclusionDefault::shrink,
                              CameraZoomOcclusionDefault::keepInPlace}) {
        if (rawValue(choice) == raw) return choice;
    }
    return std::nullopt;
}

std::string_view CameraZoomSettings::title(CameraZoomOcclusionDefault choice) {
    switch (choice) {
        case CameraZoomOcclusionDefault::moveAway:
            return "Move away";
        case CameraZoomOcclusionDefault::shrink:
            return "Shrink";
        case CameraZoomOcclusionDefault::keepInPlace:
            return "Keep in place";
    }
    return {};
}

std::string_view CameraZoomSettings::detail(CameraZoomOcclusionDefault choice) {
    switch (choice) {
        case CameraZoomOcclusionDefault::moveAway:
            return "The camera moves away from the zoom target when safe, and otherwise shrinks in place.";
        case CameraZoomOcclusionDefault::shrink:
            return "The camera stays put and changes size with the screen zoom.";
        case CameraZoomOcclusionDefault::keepInPlace:
            return "The camera never moves or shrinks \u2014 zooms may cover it.";
    }
    return {};
}

std::string_view CameraZoomSettings::legacyDetail(CameraZoomOcclusionDefault choice) {
    if (choice == CameraZoomOcclusionDefault::shrink)
        return "The camera stays put and shrinks while a zoom covers it.";
    return detail(choice);
}

CameraZoomSettings::CameraZoomOcclusionDefault CameraZoomSettings::effective(
    CameraZoomOcclusionDefault choice, bool layoutFollowsZoomEnabled) {
    if (choice == CameraZoomOcclusionDefault::moveAway && !layoutFollowsZoomEnabled) {
        return CameraZoomOcclusionDefault::shrink;
    }
    return choice;
}

std::vector<CameraZoomSettings::CameraZoomOcclusionDefault> CameraZoomSettings::availableChoices(
    bool layoutFollowsZoomEnabled, std::optional<CameraZoomOcclusionDefault> including) {
    std::vector<CameraZoomOcclusionDefault> choices;
    if (layoutFollowsZoomEnabled || including == CameraZoomOcclusionDefault::moveAway) {
        choices.push_back(CameraZoomOcclusionDefault::moveAway);
    }
    choices.push_back(CameraZoomOcclusionDefault::shrink);
    choices.push_back(CameraZoomOcclusionDefault::keepInPlace);
    return choices;
}

CameraZoomSettings::CameraZoomOcclusionDefault CameraZoomSettings::cameraZoomOcclusionDefault() {
    return occlusionDefaultFromRawValue(SettingsReader::text(cameraZoomOcclusionDefaultKey))
        .value_or(CameraZoomOcclusionDefault::moveAway);
}

void CameraZoomSettings::setCameraZoomOcclusionDefault(CameraZoomOcclusionDefault choice) {
    SettingsReader::setText(cameraZoomOcclusionDefaultKey, rawValue(choice));
}

double CameraZoomSettings::cameraZoomSizeFactor() {
    const auto stored = SettingsReader::number(cameraZoomSizeFactorKey);
    if (!stored || !isAcceptedSizeFactor(*stored)) return defaultSizeFactor;
    return *stored;
}

void CameraZoomSettings::setCameraZoomSizeFactor(double factor) {
    if (isAcceptedSizeFactor(factor)) SettingsReader::setDouble(cameraZoomSizeFactorKey, factor);
}

}  // namespace doziv
