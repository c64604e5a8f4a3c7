// What is left of a master that was not finished: kept in the recovery folder, removed, or left where it
// is, with its camera and zoom-timeline sidecars following the master's fate.
#include "Coordinator/RecordingSalvagePolicy.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/RecordingProjectStorage.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <system_error>

namespace doziv {

namespace fsys = std::filesystem;

namespace {

// The salvage folder must be a real folder reached without any symbolic link on the way.
bool isSafeSalvageFolder(const fsys::path& folder) {
    if (!fs::isDirectory(folder)) return false;
    std::error_code error;
    auto resolved = fsys::canonical(folder, error);
    if (error) return false;
    return resolved == fsys::absolute(folder).lexically_normal();
}

}  // namespace

PartialFileOutcome RecordingSalvagePolicy::handlePartialOutputFile(const std::filesystem::path& url,
                                                                   bool preserveEnabled,
                                                                   uint64_t minSalvageBytes) {
    std::optional<RecordingProjectStorage::Project> project;
    try {
        project = RecordingProjectStorage::projectForMaster(url);
    } catch (...) {
        return PartialFileOutcome::leftInPlace();
    }
    std::error_code error;
    if (project) {
        try {
            RecordingProjectStorage::update(*project, [](RecordingProjectStorage::Manifest& manifest) {
                manifest.state = RecordingProjectStorage::CaptureState::recoveryRequired;
            });
        } catch (...) {
            return PartialFileOutcome::leftInPlace();
        }
        if (!fs::isRegularFile(url)) return PartialFileOutcome::leftInPlace();
        fsys::path folder = project->directory / recoveringFolderName;
        if (!fs::lstatPath(folder)) {
            if (!fsys::create_directory(folder, error) || error) return PartialFileOutcome::leftInPlace();
        }
        if (!isSafeSalvageFolder(folder)) return PartialFileOutcome::leftInPlace();
        fsys::path destination = folder / url.filename();
        if (fs::lstatPath(destination)) return PartialFileOutcome::leftInPlace();
        fsys::rename(url, destination, error);
        if (error) return PartialFileOutcome::leftInPlace();
        return PartialFileOutcome::preserved(destination);
    }

    // A plain file: never follow a link, neither for the master nor for the salvage folder.
    if (!fs::lstatPath(url)) return PartialFileOutcome::missing();
    if (!fs::isRegularFile(url)) return PartialFileOutcome::leftInPlace();
    uint64_t size = 0;
    if (auto info = fs::lstatPath(url)) size = static_cast<uint64_t>(info->st_size);
    if (preserveEnabled && size >= minSalvageBytes) {
        fsys::path folder = url.parent_path() / recoveringFolderName;
        std::string failure;
        if (!fs::lstatPath(folder)) {
            fsys::create_directories(folder, error);
            if (error) failure = error.message();
        }
        if (failure.empty() && !isSafeSalvageFolder(folder)) failure = "the folder is not a plain directory";
        if (failure.empty()) {
            fsys::path destination = folder / url.filename();
            if (fs::lstatPath(destination)) {
                destination = folder / (url.stem().string() + "_" + makeUuidString().substr(0, 8) +
                                        url.extension().string());
            }
            fsys::rename(url, destination, error);
            if (!error) {
                logWarning("Coordinator", "🛟 Preserved partial recording ({} MB) after failed stop: {}",
                           size / 1'000'000, destination.string());
                return PartialFileOutcome::preserved(destination);
            }
            failure = error.message();
        }
        logWarning("Coordinator", "⚠️ Could not move partial recording to {}/ - leaving in place: {}",
                   recoveringFolderName, failure);
        return PartialFileOutcome::leftInPlace();
    }
    fsys::remove(url, error);
    if (error) {
        logWarning("Coordinator", "⚠️ Could not remove partial output file: {}", error.message());
        return PartialFileOutcome::leftInPlace();
    }
    logWarning("Coordinator", "🧹 Removed partial/corrupt output after failed stop: {}",
               url.filename().string());
    return PartialFileOutcome::deleted();
}

namespace {
fsys::path base(const fsys::path& master) {
    return master.parent_path() / master.stem();
}

void settleSibling(const fsys::path& from, const fsys::path& to, const PartialFileOutcome& outcome) {
    if (!fs::lstatPath(from)) return;
    std::error_code error;
    using Kind = PartialFileOutcome::Kind;
    if (outcome.kind == Kind::preserved) {
        fsys::rename(from, to, error);
    } else {
        fsys::remove(from, error);
    }
}
}  // namespace

bool RecordingSalvagePolicy::handleCameraSidecarSiblings(const std::filesystem::path& master,
                                                         const PartialFileOutcome& outcome) {
    fsys::path video = base(master).string() + "-camera.mp4";
    fsys::path sync = base(master).string() + "-camera-sync.json";
    if (!fs::lstatPath(video) && !fs::lstatPath(sync)) return false;
    if (outcome.kind == PartialFileOutcome::Kind::leftInPlace) return false;
    fsys::path target =
        outcome.kind == PartialFileOutcome::Kind::preserved ? base(outcome.url) : fsys::path();
    settleSibling(video, target.string() + "-camera.mp4", outcome);
    settleSibling(sync, target.string() + "-camera-sync.json", outcome);
    return true;
}

bool RecordingSalvagePolicy::handleZoomTimelineSidecar(const std::filesystem::path& master,
                                                       const PartialFileOutcome& outcome) {
    fsys::path sidecar =
        master.parent_path() / RecordingProjectStorage::zoomSidecarName(master.filename().string());
    if (!fs::lstatPath(sidecar)) return false;
    if (outcome.kind == PartialFileOutcome::Kind::leftInPlace) return false;
    fsys::path target;
    if (outcome.kind == PartialFileOutcome::Kind::preserved)
        target = outcome.url.parent_path() /
                 RecordingProjectStorage::zoomSidecarName(outcome.url.filename().string());
    settleSibling(sidecar, target, outcome);
    return true;
}

bool RecordingSalvagePolicy::hasPlayableVideoTrack(const std::filesystem::path& url) {
    if (!fs::isRegularFile(url)) return false;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, url.c_str(), nullptr, nullptr) != 0) return false;
    bool found = false;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) found = true;
        }
    }
    avformat_close_input(&context);
    return found;
}

double RecordingSalvagePolicy::finishWritingTimeout(std::optional<uint64_t> outputBytes) {
    double bytes = static_cast<double>(outputBytes.value_or(0));
    return std::clamp(60.0 + 30.0 * bytes / 1e9, 60.0, 900.0);
}

}  // namespace doziv
