#include "Utilities/Storage/ActiveRecordingMarker.h"

#include "Utilities/Storage/StoragePaths.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace doziv {
namespace {

namespace storage = RecordingProjectStorage;
using Path = std::filesystem::path;

[[noreturn]] void identityChanged() {
    throw storage::StorageError(StorageErrorCode::identityChanged);
}

}  // namespace

std::optional<Path> ActiveRecordingMarker::cameraSidecarURL() const {
    if (!cameraSidecarPath) return std::nullopt;
    return Path(*cameraSidecarPath);
}

std::optional<storage::Project> ActiveRecordingMarker::validateProject() const {
    if (!projectReference) {
        if (storage::projectContaining(outputURL())) identityChanged();
        return std::nullopt;
    }
    auto project = projectReference->validate();
    const auto output = storagepaths::standardized(outputURL());
    if (output != project.masterURL() &&
        output != project.recoveryDirectory() / project.manifest.masterFileName) {
        identityChanged();
    }
    storage::validateAccess(outputURL(), projectReference);
    if (cameraSidecarPath) {
        auto expected = Path(outputPath);
        expected.replace_extension();
        expected += "-camera.mp4";
        if (storagepaths::standardized(*cameraSidecarPath) != storagepaths::standardized(expected))
            identityChanged();
        storage::validateAccess(*cameraSidecarURL(), projectReference);
    }
    return project;
}

Json ActiveRecordingMarker::toJson() const {
    Json object{
        {"outputPath", outputPath}, {"startedAt", json::toIso8601(startedAt)}, {"studioMode", studioMode}};
    if (cameraSidecarPath) object["cameraSidecarPath"] = *cameraSidecarPath;
    if (projectReference) object["projectReference"] = projectReference->toJson();
    if (sessionID) object["sessionID"] = *sessionID;
    if (ownerProcessID) object["ownerProcessID"] = *ownerProcessID;
    if (captureIntent) object["captureIntent"] = *captureIntent;
    return object;
}

ActiveRecordingMarker ActiveRecordingMarker::fromJson(const Json& object) {
    json::requireObject(object, "marker");
    ActiveRecordingMarker marker;
    marker.outputPath = json::requiredString(object, "outputPath", "marker");
    auto started = json::fromIso8601(json::requiredString(object, "startedAt", "marker"));
    if (!started) throw JsonError("marker.startedAt: expected an ISO 8601 date without fractional seconds");
    marker.startedAt = *started;
    marker.studioMode = json::requiredBool(object, "studioMode", "marker");
    marker.cameraSidecarPath = json::optionalString(object, "cameraSidecarPath", "marker");
    if (auto found = object.find("projectReference"); found != object.end() && !found->is_null()) {
        marker.projectReference = storage::Reference::fromJson(*found);
    }
    if (auto session = json::optionalString(object, "sessionID", "marker")) {
        if (!isUuidString(*session)) throw JsonError("marker.sessionID: expected a UUID");
        std::transform(session->begin(), session->end(), session->begin(),
                       [](unsigned char c) { return std::toupper(c); });
        marker.sessionID = *session;
    }
    if (auto pid = json::optionalInt(object, "ownerProcessID", "marker")) {
        if (*pid < std::numeric_limits<int32_t>::min() || *pid > std::numeric_limits<int32_t>::max()) {
            throw JsonError("marker.ownerProcessID: out of range");
        }
        marker.ownerProcessID = static_cast<int32_t>(*pid);
    }
    marker.captureIntent = json::optionalString(object, "captureIntent", "marker");
    return marker;
}

}  // namespace doziv
