#include "Utilities/FileSystem.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "ZoomTimeline/ZoomEditTrackFacts.h"
#include "ZoomTimeline/ZoomSidecarStreamReader.h"
#include "ZoomTimeline/ZoomSidecarWriteLock.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"
#include "ZoomTimeline/ZoomTimelineError.h"
#include "ZoomTimeline/ZoomTimelinePreparedWrite.h"

#include <fmt/format.h>

#include <cmath>

namespace doziv {

namespace {

constexpr const char* kSaveEdits = "Save edits";
constexpr const char* kPrepareSavedEdits = "Prepare saved edits";
constexpr const char* kCategory = "ZoomTimelineDocument";

// Holds a project lease for the length of one write and releases it on every exit.
class LeaseScope {
public:
    LeaseScope(const std::filesystem::path& url, const char* operation)
        : lease_(RecordingProjectOperations::acquire(url, operation)) {}
    ~LeaseScope() {
        if (lease_) lease_->release();
    }
    LeaseScope(const LeaseScope&) = delete;
    LeaseScope& operator=(const LeaseScope&) = delete;

private:
    RecordingProjectOperations::LeaseHandle lease_;
};

std::optional<std::string> readIfPresent(const std::filesystem::path& url) {
    if (!fs::lstatPath(url)) return std::nullopt;
    return fs::readFile(url);
}

// The top level of a sidecar without its event log and segments, which the checks before a save do not
// need and which are most of a long recording's file. Never throws: a syntax error gives a discarded
// value.
Json parseHead(std::string_view bytes) {
    return ZoomSidecarStreamReader::readHead(bytes);
}

bool hasUsableGeometry(const Json& document) {
    auto number = [](const Json& object, const char* key) -> std::optional<double> {
        auto found = object.find(key);
        if (found == object.end() || !found->is_number()) return std::nullopt;
        return found->get<double>();
    };
    auto capture = document.find("capture");
    if (capture == document.end() || !capture->is_object()) return false;
    auto rect = capture->find("masterRect");
    auto size = capture->find("outputSize");
    if (rect == capture->end() || size == capture->end() || !rect->is_object() || !size->is_object())
        return false;
    auto x = number(*rect, "x"), y = number(*rect, "y"), w = number(*rect, "width"),
         h = number(*rect, "height");
    auto ow = number(*size, "width"), oh = number(*size, "height");
    return x && y && w && h && ow && oh && std::isfinite(*x) && std::isfinite(*y) && std::isfinite(*w) &&
           std::isfinite(*h) && *w > 0 && *h > 0 && *ow > 0 && *oh > 0;
}

// A sidecar this build cannot use as it is (not a document object, or its capture geometry is unusable,
// which makes every reader drop its events and zooms) is kept beside the new one before it is
// replaced, so that nothing recorded is lost without a copy.
void keepUnusableOriginalIfNeeded(const std::filesystem::path& sidecarURL, const std::string& existing,
                                  const Json& parsed) {
    if (parsed.is_object() && hasUsableGeometry(parsed)) return;
    const std::string stamp = json::toIso8601(std::chrono::system_clock::now());
    std::string compact;
    for (char c : stamp)
        if (c != '-' && c != ':') compact += c;
    const auto copyURL =
        sidecarURL.parent_path() / (sidecarURL.filename().string() + ".unreadable-" + compact);
    try {
        ZoomSchemaUpgradeSnapshot::write(existing, copyURL,
                                         [](const auto& url) { return fs::readFile(url); });
        logWarning(kCategory, "Kept the unusable sidecar {} as {} before replacing it", sidecarURL.string(),
                   copyURL.filename().string());
    } catch (const FileSystemError& error) {
        if (error.errorNumber() != EEXIST) throw;
    }
}

}  // namespace

std::filesystem::path ZoomTimelineDocument::sidecarURL(const Path& videoURL) {
    Path result = videoURL;
    result.replace_extension();
    result += ".";
    result += std::string(sidecarExtension);
    return result;
}

std::filesystem::path ZoomTimelineDocument::masterURL(const Path& sidecar) {
    std::string name = sidecar.filename().string();
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot != 0) name.erase(dot);
    constexpr std::string_view suffix = ".doziv-zoom";
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return sidecar.parent_path() / (name + ".mp4");
}

ZoomTimelineDocument ZoomTimelineDocument::decodeStreaming(std::string_view bytes) {
    auto streamed = ZoomSidecarStreamReader::read(bytes);
    return decodeObject(streamed.document, streamed.eventsStreamed ? &streamed.events : nullptr);
}

ZoomTimelineDocument ZoomTimelineDocument::decode(std::string_view bytes) {
    return decodeStreaming(bytes).sanitized();
}

ZoomTimelineDocument ZoomTimelineDocument::load(const Path& sidecar) {
    const std::string bytes = fs::readFile(sidecar);
    ZoomTimelineDocument decoded = decodeStreaming(bytes);
    if (!decoded.hasValidCaptureGeometry())
        logWarning(kCategory,
                   "The sidecar {} has no usable capture geometry; its events and zooms are not used",
                   sidecar.string());
    ZoomTimelineDocument document = decoded.sanitized();
    document.storageOrigin.reference = RecordingProjectStorage::referenceFor(sidecar);
    return document;
}

std::string ZoomTimelineDocument::encodeForWrite(bool pretty) const {
    validateMasks();
    const int64_t version = requiredSchemaVersion();
    if (pretty) return json::dumpPretty(buildJson(nullptr, version));
    // The event log is most of a long recording's sidecar: it is written straight to text instead of
    // being built as a tree first, and put where a unique placeholder stands.
    const std::string placeholder = "\x01" + makeUuidString();
    std::string text = json::dump(buildJson(&placeholder, version));
    const std::string quoted = Json(placeholder).dump();
    const size_t at = text.find(quoted);
    if (at == std::string::npos) throw JsonError("timeline.events: cannot place the event log");
    std::string events;
    events.reserve(timeline.events.size() * 48);
    timeline.appendEventsJson(events);
    text.replace(at, quoted.size(), events);
    return text;
}

std::string ZoomTimelineDocument::encodedData() const {
    return encodeForWrite(true);
}

std::string ZoomTimelineDocument::encodedCompactData() const {
    return encodeForWrite(false);
}

const ZoomTimelineDocument& ZoomTimelineDocument::forFirstWrite(
    const Path& destination, std::optional<ZoomTimelineDocument>& storage) const {
    // Copying a long recording's document costs more than the rest of a periodic flush's checks: copy
    // only when the first write adds the project's title.
    if (title || fs::lstatPath(destination) || !RecordingProjectStorage::projectContaining(destination))
        return *this;
    storage = documentForFirstWrite(destination);
    return *storage;
}

ZoomTimelineDocument ZoomTimelineDocument::documentForFirstWrite(const Path& destination) const {
    ZoomTimelineDocument copy = *this;
    if (!fs::lstatPath(destination) && !copy.title) {
        if (auto project = RecordingProjectStorage::projectContaining(destination))
            copy.title = project->manifest.title;
    }
    return copy;
}

void ZoomTimelineDocument::validatePreparedWriteDestination(const Path& sidecar) const {
    storageOrigin.validate(sidecar);
    RecordingProjectStorage::validateAccess(sidecar);
}

void ZoomTimelineDocument::preservePreviousSchemaIfNeeded(const Path& sidecar) const {
    auto existing = readIfPresent(sidecar);
    if (!existing) return;
    const Json raw = parseHead(*existing);
    keepUnusableOriginalIfNeeded(sidecar, *existing, raw);
    std::optional<int64_t> stored;
    if (raw.is_object()) {
        stored = json::lenientInt(raw, "schemaVersion");
        for (const char* key : {"camera", "cameraRecordedBaseline"}) {
            auto camera = raw.find(key);
            if (camera == raw.end() || !camera->is_object() || !zoomtracks::cameraHasZoomResponse(*camera))
                continue;
            // The camera zoom response record belongs to the camera tracks; an object is what they write.
            if (!camera->at("zoomResponse").is_object())
                throw ZoomTimelineError::invalidCameraZoomResponse(
                    "Cannot replace a camera timeline whose zoom response is not understood: the response is "
                    "not an object.");
            if (!zoomtracks::cameraHasSupportedOcclusionMode(*camera))
                throw ZoomTimelineError::invalidCameraZoomResponse(
                    "A versioned response requires a supported camera zoom mode.");
        }
        if (zoomtracks::documentContainsCameraSceneSplitFraction(raw) ||
            (raw.contains("landscapeLayoutPolicy") && !raw["landscapeLayoutPolicy"].is_null())) {
            const ZoomTimelineDocument onDisk = decodeStreaming(*existing).sanitized();
            stored = std::max(onDisk.schemaVersion, stored.value_or(0));
        }
    }
    const int64_t required = requiredSchemaVersion();
    if (stored && *stored >= authoredZoomStateSchemaVersion && required < *stored)
        throw ZoomTimelineError::wouldDowngradeSchema(*stored, required);
    std::string_view tag;
    if (required > authoredZoomStateSchemaVersion && (!stored || *stored < cameraZoomResponseSchemaVersion))
        tag = cameraResponseUpgradeBackupTag;
    else if (required >= authoredZoomStateSchemaVersion &&
             (!stored || *stored < authoredZoomStateSchemaVersion))
        tag = schemaUpgradeBackupTag;
    else
        return;
    const auto backup = sidecar.parent_path() /
                        fmt::format("{}.{}-{}.json", sidecar.filename().string(), tag, makeUuidString());
    ZoomSchemaUpgradeSnapshot::write(*existing, backup, [](const auto& url) { return fs::readFile(url); });
    if (readIfPresent(sidecar) != existing) throw ZoomTimelineError::schemaUpgradeSourceChanged();
}

bool ZoomTimelineDocument::writeUnderLock(const Path& sidecar, bool compact, bool onlyIfChanged) const {
    LeaseScope lease(sidecar, kSaveEdits);
    validatePreparedWriteDestination(sidecar);
    ZoomSidecarWriteLock lock(sidecar);
    std::optional<ZoomTimelineDocument> titled;
    const ZoomTimelineDocument& document = forFirstWrite(sidecar, titled);
    const std::string bytes = compact ? document.encodedCompactData() : document.encodedData();
    if (onlyIfChanged) {
        try {
            if (readIfPresent(sidecar) == bytes) return false;
        } catch (const Error&) {
            // An unreadable file counts as changed.
        }
    }
    document.preservePreviousSchemaIfNeeded(sidecar);
    fs::writeFileAtomically(sidecar, bytes);
    return true;
}

void ZoomTimelineDocument::write(const Path& sidecar) const {
    writeUnderLock(sidecar, /*compact=*/false, /*onlyIfChanged=*/false);
}

bool ZoomTimelineDocument::writeIfChanged(const Path& sidecar) const {
    return writeUnderLock(sidecar, /*compact=*/false, /*onlyIfChanged=*/true);
}

void ZoomTimelineDocument::writeCrashFlush(const Path& sidecar) const {
    writeUnderLock(sidecar, /*compact=*/true, /*onlyIfChanged=*/false);
}

ZoomTimelinePreparedWrite ZoomTimelineDocument::prepareWrite(
    const Path& sidecar, const std::optional<ZoomTimelineFileIdentity>& expectedIdentity) const {
    if (socialBadges_ && zoomtracks::badgesContainCreatorData(*socialBadges_) &&
        !zoomtracks::sanitizedBadges(*socialBadges_))
        throw ZoomTimelineError::invalidCreatorData("The badge track could not be prepared.");
    LeaseScope lease(sidecar, kPrepareSavedEdits);
    validatePreparedWriteDestination(sidecar);
    ZoomSidecarWriteLock lock(sidecar);
    const auto identity = ZoomTimelineFileIdentity::read(sidecar);
    if (expectedIdentity && *expectedIdentity != identity)
        throw ZoomTimelineError::preparedWriteSourceChanged();
    ZoomTimelinePreparedWrite prepared;
    prepared.destination = sidecar;
    prepared.identity = identity;
    prepared.document = documentForFirstWrite(sidecar);
    prepared.bytes = prepared.document.encodedData();
    if (identity.exists) prepared.isUnchanged = fs::readFile(sidecar) == prepared.bytes;
    if (!prepared.isUnchanged) prepared.document.preservePreviousSchemaIfNeeded(sidecar);
    if (ZoomTimelineFileIdentity::read(sidecar) != identity)
        throw ZoomTimelineError::preparedWriteSourceChanged();
    return prepared;
}

bool ZoomTimelinePreparedWrite::commit() const {
    LeaseScope lease(destination, kSaveEdits);
    document.validatePreparedWriteDestination(destination);
    ZoomSidecarWriteLock lock(destination);
    if (ZoomTimelineFileIdentity::read(destination) != identity)
        throw ZoomTimelineError::preparedWriteSourceChanged();
    if (isUnchanged) return false;
    fs::writeFileAtomically(destination, bytes);
    return true;
}

}  // namespace doziv
