#include "Render/ZoomPostRenderer.h"

#include "Raster/RasterContext.h"
#include "Render/ZoomAudioMix.h"
#include "Render/ZoomExportBitrate.h"
#include "Render/ZoomExportWriter.h"
#include "Render/ZoomRenderSampleSource.h"
#include "Utilities/DozivSignposts.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"
#include "Utilities/MainThread.h"
#include "Utilities/Storage/RecordingOutputGuard.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "Video/AssetReader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace doziv {
namespace {

// Passes only values above the highest so far, so progress never repeats or goes back, whichever
// attempt reports it.
class MonotonicProgressGate {
public:
    explicit MonotonicProgressGate(std::function<void(double)> callback) : callback_(std::move(callback)) {}
    void report(double value) {
        if (!callback_) return;
        {
            std::lock_guard lock(lock_);
            if (!(value > highest_)) return;
            highest_ = value;
        }
        callback_(value);
    }

private:
    std::function<void(double)> callback_;
    std::mutex lock_;
    double highest_ = -1.0;
};

// The renders that may run at once; a render past the limit waits for a slot, still cancellable.
class RenderSlots {
public:
    static RenderSlots& shared() {
        static RenderSlots slots;
        return slots;
    }
    void setLimit(int limit) {
        std::lock_guard lock(mutex_);
        limit_ = std::max(1, limit);
        changed_.notify_all();
    }
    // False when cancelled while waiting.
    bool acquire(const std::function<bool()>& cancelled) {
        std::unique_lock lock(mutex_);
        ++queued_;
        while (running_ >= limit_) {
            if (cancelled && cancelled()) {
                --queued_;
                return false;
            }
            changed_.wait_for(lock, std::chrono::milliseconds(50));
        }
        --queued_;
        ++running_;
        return true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        --running_;
        changed_.notify_all();
    }
    int running() {
        std::lock_guard lock(mutex_);
        return running_;
    }
    int queued() {
        std::lock_guard lock(mutex_);
        return queued_;
    }

private:
    // Each render keeps a decoder, a drawing thread and an encoder busy: two at once fill the machine.
    int limit_ = 2;
    int running_ = 0;
    int queued_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
};

struct MasterFacts {
    double durationSeconds = 0;
    Size size;
    double frameRate = 0;
    int audioTrackCount = 0;
};

MasterFacts probeMaster(const std::filesystem::path& masterURL) {
    AssetReader reader(masterURL, false, false);
    MasterFacts facts;
    const auto video = reader.videoTrack();
    if (!video) throw RenderError::noVideoTrack();
    facts.size = Size{static_cast<double>(video->width), static_cast<double>(video->height)};
    facts.frameRate = video->nominalFrameRate;
    for (const auto& track : reader.tracks())
        if (track.mediaType == AssetTrackInfo::MediaType::audio) ++facts.audioTrackCount;
    const double duration = reader.duration().seconds();
    facts.durationSeconds = std::isfinite(duration) && duration > 0 ? duration : video->duration.seconds();
    if (!(facts.durationSeconds > 0)) throw RenderError::noVideoTrack();
    return facts;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a), error);
    const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b), error);
    return ca.lexically_normal() == cb.lexically_normal();
}

// The composition cut to the export range, written on a time line that starts at zero.
ZoomRenderComposition trimmed(ZoomRenderComposition composition, std::pair<double, double> range) {
    composition.startSeconds += range.first;
    composition.durationSeconds = range.second - range.first;
    return composition;
}

bool isCancelled(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RenderError& e) {
        return e.code() == RenderErrorCode::cancelled;
    } catch (...) {
        return false;
    }
}

bool isStorageError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RecordingProjectStorage::StorageError&) {
        return true;
    } catch (...) {
        return false;
    }
}

class Render {
public:
    Render(const ZoomRenderRequest& request,
           const std::optional<RecordingProjectStorage::Reference>& expected,
           const RecordingOutputGuard& guard)
        : request_(request),
          expected_(expected),
          guard_(guard),
          gate_(std::make_shared<MonotonicProgressGate>(request.progressCallback)) {}

    std::filesystem::path run() {
        const auto& master = request_.masterURL;
        RecordingProjectStorage::validateQueuedAccess(master, expected_);
        if (request_.outputURL && sameFile(*request_.outputURL, master))
            throw RecordingProjectStorage::StorageError(StorageErrorCode::occupied);
        ZoomPostRenderer::checkDiskSpaceForRender(master, 1.2);
        const MasterFacts facts = probeMaster(master);

        ZoomRenderBuildInput input{master,          facts.durationSeconds, facts.size,
                                   facts.frameRate, request_.segments,     false};
        bool plainUsed = false;
        ZoomRenderComposition composition;
        try {
            composition = request_.buildComposition(input);
        } catch (const RenderError&) {
            throw;
        } catch (...) {
            if (!request_.styleAllowsPlainFallback) throw;
            logWarning("ZoomPostRenderer",
                       "⚠️ Styled composition build failed ({}); building the plain look",
                       errorText(std::current_exception(), "unknown error"));
            input.plainStyle = plainUsed = true;
            composition = request_.buildComposition(input);
        }
        const bool firstDropped = composition.cameraLayerDropped;
        if (firstDropped && request_.onCameraLayerDropped) request_.onCameraLayerDropped();

        try {
            exportAndPromote(composition, facts);
        } catch (...) {
            auto error = std::current_exception();
            if (plainUsed || !request_.styleAllowsPlainFallback || isCancelled(error) ||
                isStorageError(error) || ZoomPostRenderer::isDiskFullError(error))
                throw;
            logWarning("ZoomPostRenderer", "⚠️ Styled export failed ({}); rendering the plain look once",
                       errorText(error, "unknown error"));
            input.plainStyle = true;
            auto plain = request_.buildComposition(input);
            if (plain.cameraLayerDropped && !firstDropped && request_.onCameraLayerDropped)
                request_.onCameraLayerDropped();
            exportAndPromote(plain, facts);
        }
        // Completion reaches the caller after every fraction posted before it, and before the render returns.
        if (request_.progressCallback) {
            if (MainThread::isMainThread()) {
                gate_->report(1.0);
            } else {
                std::promise<void> delivered;
                MainThread::post([gate = gate_, &delivered] {
                    gate->report(1.0);
                    delivered.set_value();
                });
                delivered.get_future().wait();
            }
        }
        return guard_.destination();
    }

private:
    void exportAndPromote(ZoomRenderComposition composition, const MasterFacts& facts) {
        // The envelope and the trim are on the whole composition's clock; the build's own, when it
        // made them, else the caller's.
        const auto& edit = composition.audioEdit ? composition.audioEdit : request_.audioEdit;
        const int audioTracks = composition.audioTracks ? static_cast<int>(composition.audioTracks->size())
                                                        : facts.audioTrackCount;
        auto mix = ZoomAudioMix::build(composition.durationSeconds, audioTracks, edit);
        const auto trim = composition.trimRange ? composition.trimRange : request_.trimRange;
        if (auto range = ZoomPostRenderer::exportTimeRange(trim, composition.durationSeconds))
            composition = trimmed(std::move(composition), *range);

        const auto temporary = guard_.parent() / (".doziv-render-" + makeUuidString() + ".mp4");
        guard_.validate();
        RecordingProjectStorage::validateNewOutput(temporary);
        struct TemporaryFile {
            const RecordingOutputGuard& guard;
            std::filesystem::path path;
            bool promoted = false;
            ~TemporaryFile() {
                if (!promoted) guard.removeTemporaryFile(path);
            }
        } file{guard_, temporary};

        ZoomExportWriter::Request writerRequest;
        writerRequest.output = temporary;
        writerRequest.width = composition.renderSize.width;
        writerRequest.height = composition.renderSize.height;
        writerRequest.frameDurationSeconds = composition.frameDurationSeconds;
        writerRequest.durationSeconds = composition.durationSeconds;
        writerRequest.codec = request_.codec;
        const int fps = ZoomExportWriter::frameRate(composition.frameDurationSeconds);
        writerRequest.bitrate = ZoomExportBitrate::target(writerRequest.width, writerRequest.height, fps,
                                                          request_.quality, request_.codec);
        writerRequest.progressCallback = [gate = gate_](double value) { gate->report(value); };
        writerRequest.cancellationToken = request_.cancellationToken;
        writerRequest.afterVideoAppend = request_.afterVideoAppend;
        logInfo("ZoomPostRenderer", "Writer export at {} Mbps ({}x{} @{}fps, {})",
                writerRequest.bitrate / 1000000, static_cast<int>(writerRequest.width),
                static_cast<int>(writerRequest.height), fps, rawValue(request_.codec));

        try {
            ZoomRenderSampleSource source(request_.masterURL, std::move(composition), std::move(mix),
                                          RasterContext::shared());
            DozivSignposts::interval("ZoomExport",
                                     [&] { ZoomExportWriter::exportFile(source, writerRequest); });
            // Every audio track is mixed into the one track written.
            ZoomPostRenderer::validateAudioPreserved(temporary, std::min(audioTracks, 1));
            RecordingProjectStorage::validateQueuedAccess(request_.masterURL, expected_);
            guard_.promote(temporary);
            file.promoted = true;
        } catch (const RenderError&) {
            throw;
        } catch (const RecordingProjectStorage::StorageError&) {
            throw;
        } catch (...) {
            auto error = std::current_exception();
            if (ZoomPostRenderer::isDiskFullError(error))
                throw ZoomPostRenderer::mapExportFailure(error, temporary);
            logWarning("ZoomPostRenderer", "⚠️ Writer export failed ({})",
                       errorText(error, "unknown error"));
            throw RenderError::exportFailed(error);
        }
    }

    const ZoomRenderRequest& request_;
    const std::optional<RecordingProjectStorage::Reference>& expected_;
    const RecordingOutputGuard& guard_;
    std::shared_ptr<MonotonicProgressGate> gate_;
};

}  // namespace

std::filesystem::path ZoomPostRenderer::defaultOutputURL(const std::filesystem::path& masterURL) {
    return masterURL.parent_path() / (masterURL.stem().string() + "-zoomed.mp4");
}

std::optional<std::pair<double, double>> ZoomPostRenderer::exportTimeRange(
    std::optional<std::pair<double, double>> trimRange, double compositionDuration) {
    if (!trimRange) return std::nullopt;
    const double d = compositionDuration;
    if (!std::isfinite(d) || !(d > 0)) return std::nullopt;
    auto clampTime = [d](double t) { return !(t > 0) ? 0.0 : std::min(t, d); };
    const double start = clampTime(trimRange->first), end = clampTime(trimRange->second);
    if (end - start < minimumTrimmedDuration) return std::nullopt;
    if (start < 0.001 && end > d - 0.001) return std::nullopt;
    // Times at the platform's timescale of 600, as the export range is stored.
    return std::make_pair(std::round(start * 600) / 600, std::round(end * 600) / 600);
}

std::filesystem::path ZoomPostRenderer::render(const ZoomRenderRequest& request) {
    if (!request.buildComposition) throw RenderError::invalidInput();
    auto lease = RecordingProjectOperations::acquire(request.masterURL, leaseName);
    struct LeaseRelease {
        RecordingProjectOperations::LeaseHandle& lease;
        ~LeaseRelease() { lease->release(); }
    } releaseLease{lease};

    const auto expected = RecordingProjectStorage::referenceFor(request.masterURL);
    const auto destination = request.outputURL ? *request.outputURL : defaultOutputURL(request.masterURL);
    const RecordingOutputGuard guard(destination);

    auto& slots = RenderSlots::shared();
    if (!slots.acquire(request.cancellationToken)) throw RenderError::cancelled();
    struct SlotRelease {
        RenderSlots& slots;
        ~SlotRelease() { slots.release(); }
    } releaseSlot{slots};

    logInfo("ZoomPostRenderer", "Rendering {} to {}", request.masterURL.filename().string(),
            guard.destination().filename().string());
    return Render(request, expected, guard).run();
}

void ZoomPostRenderer::setMaximumConcurrentRenders(int count) {
    RenderSlots::shared().setLimit(count);
}
int ZoomPostRenderer::runningRenderCount() {
    return RenderSlots::shared().running();
}
int ZoomPostRenderer::queuedRenderCount() {
    return RenderSlots::shared().queued();
}

void ZoomPostRenderer::validateAudioPreserved(const std::filesystem::path& renderedURL, int expectedCount) {
    if (expectedCount < 1) return;
    AssetReader reader(renderedURL, false, false);
    int count = 0;
    for (const auto& track : reader.tracks())
        if (track.mediaType == AssetTrackInfo::MediaType::audio) ++count;
    if (count < expectedCount) throw RenderError::audioTrackMismatch();
}

}  // namespace doziv
