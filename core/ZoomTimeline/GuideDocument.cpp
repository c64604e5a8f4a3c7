#include "ZoomTimeline/GuideDocument.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "ZoomTimeline/ZoomJsonSupport.h"
#include "ZoomTimeline/ZoomSidecarWriteLock.h"
#include "ZoomTimeline/ZoomTimelineError.h"
#include "ZoomTimeline/ZoomTimelineFileIdentity.h"

#include <fmt/format.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cerrno>

namespace doziv {

namespace {

constexpr const char* kSaveGuide = "Save guide";
constexpr const char* kCategory = "GuideDocument";
constexpr int kUpdateAttempts = 5;

class LeaseScope {
public:
    explicit LeaseScope(const std::filesystem::path& url)
        : lease_(RecordingProjectOperations::acquire(url, kSaveGuide)) {}
    ~LeaseScope() {
        if (lease_) lease_->release();
    }
    LeaseScope(const LeaseScope&) = delete;
    LeaseScope& operator=(const LeaseScope&) = delete;

private:
    RecordingProjectOperations::LeaseHandle lease_;
};

std::optional<std::string> readExisting(const std::filesystem::path& url) {
    try {
        return fs::readFile(url);
    } catch (const FileSystemError& error) {
        if (error.errorNumber() == ENOENT) return std::nullopt;
        throw;
    }
}

GuideDocument checkedVersion(GuideDocument document) {
    if (document.schemaVersion > GuideDocument::maxSupportedSchemaVersion)
        throw ZoomTimelineError::unsupportedSchemaVersion(document.schemaVersion);
    return document;
}

}  // namespace

std::string GuideDocument::contentHash(const GuideMarkerFingerprint& marker) {
    std::vector<std::string> parts{marker.id,
                                   fmt::format("{:.3f}", marker.x),
                                   fmt::format("{:.3f}", marker.y),
                                   fmt::format("{:.1f}", marker.appearTime),
                                   marker.name.value_or(""),
                                   marker.manualLabel.value_or(""),
                                   marker.skipNumbering.value_or(false) ? "skip" : "",
                                   marker.restartNumberingHere.value_or(false) ? "restart" : ""};
    if (const auto& context = marker.context) {
        parts.push_back(context->appBundleID.value_or(""));
        parts.push_back(context->windowTitle.value_or(""));
        parts.push_back(context->axLabel.value_or(""));
        parts.push_back(context->axRole.value_or(""));
        if (context->axValue) parts.push_back("axValue=" + *context->axValue);
        if (context->axPath) parts.push_back("axPath=" + *context->axPath);
        if (context->pageURL) parts.push_back("pageURL=" + *context->pageURL);
    }
    const bool framed = std::any_of(parts.begin(), parts.end(),
                                    [](const std::string& p) { return p.find('|') != std::string::npos; });
    std::string joined;
    if (framed) {
        joined = "framed:v1|";
        for (const auto& part : parts) joined += fmt::format("{}:{}", part.size(), part);
    } else {
        for (size_t i = 0; i < parts.size(); ++i) joined += (i ? "|" : "") + parts[i];
    }
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    std::string hex;
    for (int i = 0; i < 8; ++i) hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

std::map<std::string, std::string> GuideDocument::sourceHashes(
    const GuideStep& step, const std::vector<GuideMarkerFingerprint>& markers) {
    std::map<std::string, const GuideMarkerFingerprint*> byId;
    for (const auto& marker : markers) byId.emplace(marker.id, &marker);  // the first of duplicate ids
    std::map<std::string, std::string> hashes;
    for (const auto& id : step.markerIds)
        if (auto found = byId.find(id); found != byId.end()) hashes.emplace(id, contentHash(*found->second));
    return hashes;
}

GuideDocument::Path GuideDocument::sidecarURL(const Path& videoURL) {
    Path url = videoURL;
    url.replace_extension(std::string(sidecarExtension));
    return url;
}

Json GuideDocument::toJson() const {
    Json guideList = Json::array();
    for (const auto& guide : guides) guideList.push_back(guide.toJson());
    Json object{{"schemaVersion", schemaVersion}, {"guides", std::move(guideList)}};
    if (hostedDeletionTombstones) {
        Json list = Json::array();
        for (const auto& tombstone : *hostedDeletionTombstones) list.push_back(tombstone.toJson());
        object["hostedDeletionTombstones"] = std::move(list);
    }
    zoomjson::putDate(object, "lastEditedAt", lastEditedAt);
    return object;
}

GuideDocument GuideDocument::fromJson(const Json& value) {
    json::requireObject(value, "guideDocument");
    GuideDocument document;
    document.schemaVersion =
        json::optionalInt(value, "schemaVersion", "guideDocument").value_or(currentSchemaVersion);
    if (const Json* guides = zoomjson::member(value, "guides")) {
        if (!guides->is_array()) zoomjson::fail("guides", "expected an array");
        for (const auto& guide : *guides) document.guides.push_back(Guide::fromJson(guide, "guides"));
    }
    if (const Json* tombstones = zoomjson::member(value, "hostedDeletionTombstones")) {
        if (!tombstones->is_array()) zoomjson::fail("hostedDeletionTombstones", "expected an array");
        document.hostedDeletionTombstones.emplace();
        for (const auto& tombstone : *tombstones)
            document.hostedDeletionTombstones->push_back(
                GuideHostedDeletionTombstone::fromJson(tombstone, "hostedDeletionTombstones"));
    }
    try {
        document.lastEditedAt = zoomjson::optionalStrictDate(value, "lastEditedAt", "guideDocument");
    } catch (const JsonError&) {
        document.lastEditedAt.reset();  // this one date is read leniently
    }
    return document;
}

GuideDocument GuideDocument::decode(std::string_view bytes) {
    return fromJson(json::parse(bytes));
}

std::string GuideDocument::encodedData() const {
    return json::dumpEscapingSlashes(toJson());
}

GuideDocument GuideDocument::load(const Path& sidecarURL) {
    return checkedVersion(decode(fs::readFile(sidecarURL)));
}

void GuideDocument::write(const Path& sidecarURL) const {
    LeaseScope lease(sidecarURL);
    RecordingProjectStorage::validateAccess(sidecarURL);
    const std::string bytes = encodedData();
    ZoomSidecarWriteLock lock(sidecarURL);
    fs::writeFileAtomically(sidecarURL, bytes);
}

bool GuideDocument::writeIfChanged(const Path& sidecarURL) const {
    LeaseScope lease(sidecarURL);
    RecordingProjectStorage::validateAccess(sidecarURL);
    const std::string bytes = encodedData();
    ZoomSidecarWriteLock lock(sidecarURL);
    try {
        if (fs::readFile(sidecarURL) == bytes) return false;
    } catch (const std::exception&) {
        // Unreadable or missing: write it.
    }
    fs::writeFileAtomically(sidecarURL, bytes);
    return true;
}

GuideDocument GuideDocument::update(const Path& sidecarURL,
                                    const std::function<void(GuideDocument&)>& change) {
    LeaseScope lease(sidecarURL);
    RecordingProjectStorage::validateAccess(sidecarURL);
    ZoomSidecarWriteLock lock(sidecarURL);
    for (int attempt = 0; attempt < kUpdateAttempts; ++attempt) {
        const auto before = ZoomTimelineFileIdentity::read(sidecarURL);
        const auto existing = readExisting(sidecarURL);
        GuideDocument document = existing ? checkedVersion(decode(*existing)) : GuideDocument{};
        change(document);
        const std::string bytes = document.encodedData();
        if (existing && *existing == bytes) return document;
        if (ZoomTimelineFileIdentity::read(sidecarURL) != before) {
            logWarning(kCategory,
                       "the guide sidecar changed while it was being updated; applying the change again");
            continue;
        }
        fs::writeFileAtomically(sidecarURL, bytes);
        return document;
    }
    throw ZoomTimelineError::preparedWriteSourceChanged();
}

}  // namespace doziv
