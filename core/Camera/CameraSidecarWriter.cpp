#include "Camera/CameraSidecarWriter.h"

#include "Models/RecordingError.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"
#include "Utilities/SerialQueue.h"
#include "Utilities/UserDefaults.h"
#include "Video/AssetWriter.h"
#include "Video/TimestampSynchronizer.h"
#include "Video/VideoEncoderSettings.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace doziv {

namespace storage = RecordingProjectStorage;
using storage::StorageError;

namespace {

// Swift's JSONEncoder writes doubles in their shortest round-trip form ("0", "1.5", "1e-07").
std::string jsonNumber(double value) {
    if (!std::isfinite(value)) value = 0;
    if (value == 0) return "0";
    return fmt::format("{}", value);
}

std::string fileName(const std::filesystem::path& url) {
    return url.filename().string();
}

struct ResumeOnceGate {
    std::mutex lock;
    bool claimed = false;
    bool claim() {
        std::lock_guard guard(lock);
        if (claimed) return false;
        claimed = true;
        return true;
    }
};

}  // namespace

// MARK: - Sync metadata

CameraSidecarWriter::SyncMetadata::SyncMetadata(double masterSessionStartSeconds, int width, int height,
                                                int nominalFrameRate, bool isProvisional)
    : masterSessionStartSeconds(masterSessionStartSeconds),
      width(width),
      height(height),
      nominalFrameRate(nominalFrameRate),
      isProvisional(isProvisional ? std::optional<bool>(true) : std::nullopt) {}

std::string CameraSidecarWriter::SyncMetadata::encoded() const {
    std::string text = fmt::format(
        R"({{"version":{},"cameraSessionStartSeconds":{},"masterSessionStartSeconds":{},"width":{},"height":{},"nominalFrameRate":{})",
        version, jsonNumber(cameraSessionStartSeconds), jsonNumber(masterSessionStartSeconds), width, height,
        nominalFrameRate);
    if (isProvisional) text += *isProvisional ? R"(,"isProvisional":true)" : R"(,"isProvisional":false)";
    text += "}";
    return text;
}

CameraSidecarWriter::SyncMetadata CameraSidecarWriter::SyncMetadata::decode(std::string_view text) {
    const Json object = json::parse(text);
    json::requireObject(object, "syncMetadata");
    SyncMetadata metadata;
    metadata.version = json::requiredInt(object, "version", "syncMetadata");
    metadata.cameraSessionStartSeconds =
        json::requiredDouble(object, "cameraSessionStartSeconds", "syncMetadata");
    metadata.masterSessionStartSeconds =
        json::requiredDouble(object, "masterSessionStartSeconds", "syncMetadata");
    metadata.width = json::requiredInt(object, "width", "syncMetadata");
    metadata.height = json::requiredInt(object, "height", "syncMetadata");
    metadata.nominalFrameRate = json::requiredInt(object, "nominalFrameRate", "syncMetadata");
    metadata.isProvisional = json::optionalBool(object, "isProvisional", "syncMetadata");
    return metadata;
}

bool CameraSidecarWriter::SyncMetadata::isUsableFinal() const {
    return version == 1 && !isProvisional.value_or(false) && std::isfinite(cameraSessionStartSeconds) &&
           std::isfinite(masterSessionStartSeconds) && width >= 1 && height >= 1 && nominalFrameRate >= 1;
}

// MARK: - Frame fitting

// The encoder takes frames at the output size; a camera of another size is fitted inside it with its
// aspect kept (black bars), as the platform writer's resize-aspect scaling does. The copy is also what
// carries the frame's new time: the camera's own frame may be shared with the preview.
struct CameraSidecarWriter::FrameFitter {
    std::shared_ptr<FramePool> pool;
    SwsContext* context = nullptr;
    int sourceWidth = 0, sourceHeight = 0;
    int fitX = 0, fitY = 0, fitWidth = 0, fitHeight = 0;

    FrameFitter(int width, int height) : pool(FramePool::make(PixelFormat::BGRA, width, height, 6)) {}
    ~FrameFitter() { sws_freeContext(context); }

    std::shared_ptr<VideoFrame> fit(const VideoFrame& source) {
        if (source.format() != PixelFormat::BGRA || source.width() <= 0 || source.height() <= 0)
            return nullptr;
        auto out = pool->acquire();
        if (!out) return nullptr;
        const int width = out->width(), height = out->height();
        if (source.width() == width && source.height() == height) {
            for (int row = 0; row < height; ++row)
                std::memcpy(out->data() + size_t(row) * out->stride(),
                            source.data() + size_t(row) * source.stride(), size_t(width) * 4);
            return out;
        }
        if (source.width() != sourceWidth || source.height() != sourceHeight || !context) {
            sourceWidth = source.width();
            sourceHeight = source.height();
            const double scale = std::min(double(width) / sourceWidth, double(height) / sourceHeight);
            fitWidth = std::clamp(int(std::lround(sourceWidth * scale)) & ~1, 2, width);
            fitHeight = std::clamp(int(std::lround(sourceHeight * scale)) & ~1, 2, height);
            fitX = ((width - fitWidth) / 2) & ~1;
            fitY = ((height - fitHeight) / 2) & ~1;
            context =
                sws_getCachedContext(context, sourceWidth, sourceHeight, AV_PIX_FMT_BGRA, fitWidth, fitHeight,
                                     AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!context) return nullptr;
        }
        if (fitWidth != width || fitHeight != height) out->fill(0, 0, 0, 255);
        const uint8_t* sourcePlanes[4] = {source.data(), nullptr, nullptr, nullptr};
        const int sourceStrides[4] = {source.stride(), 0, 0, 0};
        uint8_t* destinationPlanes[4] = {out->data() + size_t(fitY) * out->stride() + size_t(fitX) * 4,
                                         nullptr, nullptr, nullptr};
        const int destinationStrides[4] = {out->stride(), 0, 0, 0};
        if (sws_scale(context, sourcePlanes, sourceStrides, 0, sourceHeight, destinationPlanes,
                      destinationStrides) <= 0)
            return nullptr;
        return out;
    }
};

// MARK: - Construction and switches

std::shared_ptr<CameraSidecarWriter> CameraSidecarWriter::make(
    Path outputURL, int width, int height, int frameRate, std::shared_ptr<TimestampSynchronizer> synchronizer,
    std::optional<storage::Reference> expectedProject) {
    return make(std::move(outputURL), width, height, frameRate, std::move(synchronizer),
                std::move(expectedProject), Environment{});
}

std::shared_ptr<CameraSidecarWriter> CameraSidecarWriter::make(
    Path outputURL, int width, int height, int frameRate, std::shared_ptr<TimestampSynchronizer> synchronizer,
    std::optional<storage::Reference> expectedProject, Environment environment) {
    return std::shared_ptr<CameraSidecarWriter>(
        new CameraSidecarWriter(std::move(outputURL), width, height, frameRate, std::move(synchronizer),
                                std::move(expectedProject), std::move(environment)));
}

CameraSidecarWriter::CameraSidecarWriter(Path outputURL, int width, int height, int frameRate,
                                         std::shared_ptr<TimestampSynchronizer> synchronizer,
                                         std::optional<storage::Reference> expectedProject,
                                         Environment environment)
    : synchronizer_(std::move(synchronizer)),
      outputURL_(std::move(outputURL)),
      width_(width),
      height_(height),
      frameRate_(frameRate),
      expectedProject_(std::move(expectedProject)),
      environment_(std::move(environment)),
      queue_(std::make_unique<SerialQueue>(std::string(queueLabel))) {}

CameraSidecarWriter::~CameraSidecarWriter() {
    queue_.reset();
}

bool CameraSidecarWriter::isEnabled() {
    return UserDefaults::standard().isEnabledUnlessFalse(featureFlagKey);
}

bool CameraSidecarWriter::isBubbleExclusionEnabled() {
    return isEnabled() && UserDefaults::standard().isEnabledUnlessFalse(bubbleExclusionFlagKey);
}

bool CameraSidecarWriter::isWindowModeCompositeEnabled() {
    return isEnabled() && UserDefaults::standard().isEnabledUnlessFalse(windowModeCompositeFlagKey);
}

bool CameraSidecarWriter::isWindowCameraFollowingBubble() {
    return isWindowModeCompositeEnabled() &&
           UserDefaults::standard().isEnabledUnlessFalse(windowCameraFollowsBubbleFlagKey);
}

std::filesystem::path CameraSidecarWriter::sidecarURL(const Path& masterURL) {
    Path base = masterURL;
    base.replace_extension();
    return Path(base.string() + "-camera.mp4");
}

std::filesystem::path CameraSidecarWriter::syncMetadataURL(const Path& masterURL) {
    Path base = masterURL;
    base.replace_extension();
    return Path(base.string() + "-camera-sync.json");
}

std::filesystem::path CameraSidecarWriter::masterURLGuess(const Path& outputURL) {
    Path base = outputURL;
    base.replace_extension();
    std::string text = base.string();
    constexpr std::string_view suffix = "-camera";
    if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        text.erase(text.size() - suffix.size());
    return Path(text + ".mp4");
}

std::string_view rawValue(CameraSidecarWriter::State state) {
    switch (state) {
        case CameraSidecarWriter::State::idle:
            return "idle";
        case CameraSidecarWriter::State::writing:
            return "writing";
        case CameraSidecarWriter::State::finishing:
            return "finishing";
        case CameraSidecarWriter::State::finished:
            return "finished";
        case CameraSidecarWriter::State::cancelled:
            return "cancelled";
        case CameraSidecarWriter::State::failed:
            return "failed";
    }
    return "idle";
}

bool CameraSidecarWriter::isAccepting() {
    std::lock_guard guard(acceptLock_);
    return isAccepting_;
}

void CameraSidecarWriter::setAccepting(bool value) {
    std::lock_guard guard(acceptLock_);
    isAccepting_ = value;
}

CameraSidecarWriter::State CameraSidecarWriter::state() {
    State result = State::idle;
    queue_->sync([&] { result = state_; });
    return result;
}

CameraSidecarWriter::Diagnostics CameraSidecarWriter::diagnostics() {
    Diagnostics result;
    queue_->sync([&] {
        result = Diagnostics{appendedFrameCount_, droppedNotReadyCount_, droppedMonotonicityCount_,
                             droppedPausedCount_, state_ == State::writing};
    });
    return result;
}

void CameraSidecarWriter::waitForQueuedWork() {
    if (queue_->isCurrent()) {
        logInfo("CameraSidecarWriter", "waitForQueuedWork() called on the writer's own queue");
        std::abort();
    }
    queue_->sync([] {});
}

// MARK: - Storage checks

void CameraSidecarWriter::validateProjectRules(const Path& file) {
    if (!expectedProject_) {
        if (storage::projectContaining(file)) throw StorageError(StorageErrorCode::identityChanged);
        storage::validateAccess(file, std::nullopt);
    } else {
        storage::validateAccess(file, expectedProject_);
    }
}

void CameraSidecarWriter::validateStorageOwnership() {
    if (!outputParentIdentity_) throw StorageError(StorageErrorCode::identityChanged);
    outputParentIdentity_->validate(outputURL_.parent_path());
    validateProjectRules(outputURL_);
}

void CameraSidecarWriter::removeOwnedPartialFiles() {
    try {
        for (const Path& file : {outputURL_, syncURL()}) {
            if (!outputParentIdentity_ ||
                !(*outputParentIdentity_ ==
                  storage::LocationIdentity::fromDirectory(outputURL_.parent_path())))
                throw StorageError(StorageErrorCode::identityChanged);
            validateProjectRules(outputURL_);
            validateProjectRules(file);
            if (fs::isRegularFile(file) && ::unlink(file.c_str()) != 0 && errno != ENOENT)
                throw FileSystemError("unlink", file, errno);
        }
    } catch (const std::exception&) {
        logInfo("CameraSidecarWriter", "Keeping unavailable/changed sidecar storage");
    }
}

// MARK: - Start

void CameraSidecarWriter::start() {
    std::exception_ptr failure;
    queue_->sync([&] {
        try {
            startOnQueue();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure) std::rethrow_exception(failure);
}

void CameraSidecarWriter::startOnQueue() {
    if (state_ != State::idle) return;
    if (!expectedProject_ && storage::projectContaining(outputURL_))
        throw StorageError(StorageErrorCode::identityChanged);
    storage::validateAccess(outputURL_, expectedProject_);
    outputParentIdentity_ = storage::LocationIdentity::fromDirectory(outputURL_.parent_path());
    auto lease = RecordingProjectOperations::acquire(outputURL_, std::string(leaseOperation));

    const int64_t bitRate = bitrate(width_);
    std::shared_ptr<AssetWriter> writer;
    std::shared_ptr<AssetWriterInput> input;
    try {
        validateStorageOwnership();
        storage::validateNewOutput(outputURL_);
        storage::validateNewOutput(syncURL());

        writer = std::make_shared<AssetWriter>(outputURL_);
        if (UserDefaults::standard().isEnabledUnlessFalse(fragmentedMP4Key))
            writer->setMovieFragmentInterval(MediaTime(3000, 600));
        VideoEncoderSettings settings(width_, height_, frameRate_,
                                      VideoEncoderSettings::ContentType::cameraContent,
                                      VideoEncoderSettings::Quality::medium);
        input = writer->makeVideoInput(settings.h264Settings(bitRate));
        input->expectsMediaDataInRealTime = true;
        if (!writer->canAdd(input)) {
            WriterError error(-1, "Cannot add camera sidecar input");
            throw RecordingError::writerSetupFailed(error.description(), std::make_exception_ptr(error));
        }
        writer->add(input);
        if (!writer->startWriting()) {
            std::exception_ptr underlying;
            std::string description;
            if (auto error = writer->error()) {
                description = error->description();
                underlying = std::make_exception_ptr(*error);
            } else {
                WriterError fallback(-2, "Camera sidecar startWriting failed");
                description = fallback.description();
                underlying = std::make_exception_ptr(fallback);
            }
            throw RecordingError::writerStartFailed(description, underlying);
        }
        writer->startSession(MediaTime::zero());
    } catch (...) {
        // The writer never wrote anything that stays: startWriting either failed (it cleans up) or
        // was not reached.
        lease->release();
        throw;
    }

    writer_ = std::move(writer);
    input_ = std::move(input);
    fitter_ = std::make_unique<FrameFitter>(width_, height_);
    state_ = State::writing;
    storageLease_ = std::move(lease);
    lastAppendedPTS_ = MediaTime::invalid();
    setAccepting(true);
    persistSyncMetadata(std::nullopt, true);
    logInfo("CameraSidecarWriter", "✅ Started: {} {}x{}@{} @ {}Mbps", fileName(outputURL_), width_, height_,
            frameRate_, bitRate / 1'000'000);
}

// MARK: - Frames

void CameraSidecarWriter::append(const std::shared_ptr<const VideoFrame>& frame) {
    if (!isAccepting()) return;
    std::weak_ptr<CameraSidecarWriter> weak = weak_from_this();
    if (synchronizer_->isPaused()) {
        queue_->async([weak] {
            if (auto self = weak.lock()) ++self->droppedPausedCount_;
        });
        return;
    }
    const MediaTime time = synchronizer_->currentPresentationClockTime();
    if (!time.isNumeric()) return;
    const double seconds = time.seconds();
    if (std::isnan(seconds) || seconds < 0) return;
    if (!frame || frame->width() <= 0 || frame->height() <= 0) return;
    queue_->async([weak, frame, time] {
        if (auto self = weak.lock()) self->writeFrame(frame, time);
    });
}

void CameraSidecarWriter::writeFrame(const std::shared_ptr<const VideoFrame>& frame, MediaTime time) {
    if (state_ != State::writing || !writer_ || !input_) return;
    const auto status = writer_->status();
    if (status == AssetWriterStatus::failed) {
        auto error = writer_->error();
        markFailed(error ? error->description() : "writer failed");
        return;
    }
    if (status != AssetWriterStatus::writing) return;
    if (lastAppendedPTS_.isValid() && MediaTime::compare(time, lastAppendedPTS_) <= 0) {
        ++droppedMonotonicityCount_;
        return;
    }
    const bool ready = environment_.waitsForInputReadiness ? input_->waitUntilReadyForMoreMediaData()
                                                           : input_->isReadyForMoreMediaData();
    if (!ready) {
        ++droppedNotReadyCount_;
        return;
    }
    auto copy = fitter_->fit(*frame);
    if (!copy) return;
    copy->pts = time;
    copy->duration = frame->duration;
    // The encoder tags every frame BT.709, which is what a camera frame without its own tags gets.
    if (input_->append(std::move(copy))) {
        lastAppendedPTS_ = time;
        ++appendedFrameCount_;
    } else if (writer_->status() == AssetWriterStatus::failed) {
        auto error = writer_->error();
        markFailed(error ? error->description() : "append failed");
    }
}

void CameraSidecarWriter::dropWriter() {
    writer_.reset();
    input_.reset();
}

void CameraSidecarWriter::callOnFailure() {
    if (onFailure) onFailure();
}

void CameraSidecarWriter::markFailed(const std::string& reason) {
    if (state_ != State::writing) return;
    logWarning("CameraSidecarWriter", "⚠️ Sidecar failed (main recording unaffected): {}", reason);
    setAccepting(false);
    state_ = State::failed;
    dropWriter();
    if (appendedFrameCount_ > 0) {
        logInfo("CameraSidecarWriter", "Keeping partial sidecar with {} frames: {}", appendedFrameCount_,
                fileName(outputURL_));
    } else {
        removeOwnedPartialFiles();
    }
    storageLease_.reset();
    callOnFailure();
}

// MARK: - Sync file

void CameraSidecarWriter::updateMasterSessionStart(MediaTime masterSessionStart) {
    auto self = shared_from_this();
    queue_->async([self, masterSessionStart] {
        if (self->state_ == State::writing) self->persistSyncMetadata(masterSessionStart, false);
    });
}

void CameraSidecarWriter::persistSyncMetadata(std::optional<MediaTime> masterSessionStart, bool provisional) {
    double masterSeconds = masterSessionStart ? masterSessionStart->seconds() : 0;
    if (!std::isfinite(masterSeconds)) masterSeconds = 0;
    const Path target = syncURL();
    try {
        validateStorageOwnership();
        if (!expectedProject_ && storage::projectContaining(target))
            throw StorageError(StorageErrorCode::identityChanged);
        storage::validateAccess(target, expectedProject_);
        const SyncMetadata metadata(masterSeconds, width_, height_, frameRate_, provisional);
        fs::writeFileAtomically(target, metadata.encoded(), 0644);
    } catch (const std::exception& error) {
        const auto* described = dynamic_cast<const Error*>(&error);
        logWarning("CameraSidecarWriter", "⚠️ Could not write sync metadata: {}",
                   described ? described->description() : std::string(error.what()));
    }
}

// MARK: - Finish

bool CameraSidecarWriter::finishStepOne() {
    if (state_ != State::writing || !writer_ || writer_->status() != AssetWriterStatus::writing) return false;
    try {
        validateStorageOwnership();
    } catch (const std::exception&) {
        state_ = State::failed;
        dropWriter();
        storageLease_.reset();
        return false;
    }
    if (appendedFrameCount_ == 0) {
        logInfo("CameraSidecarWriter", "No frames appended — cancelling empty sidecar");
        state_ = State::cancelled;
        writer_->cancelWriting();
        dropWriter();
        removeOwnedPartialFiles();
        storageLease_.reset();
        return false;
    }
    state_ = State::finishing;
    input_->markAsFinished();
    return true;
}

bool CameraSidecarWriter::finishStepThree(bool result, std::optional<MediaTime> masterSessionStart) {
    bool ownershipIntact = false;
    if (result) {
        try {
            validateStorageOwnership();
            ownershipIntact = true;
        } catch (const std::exception&) {
        }
    }
    if (result && ownershipIntact) {
        state_ = State::finished;
        dropWriter();
        persistSyncMetadata(masterSessionStart, false);
        storageLease_.reset();
        logInfo("CameraSidecarWriter",
                "✅ Finalized {}: {} frames (dropped: {} not-ready, {} non-monotonic, {} paused)",
                fileName(outputURL_), appendedFrameCount_, droppedNotReadyCount_, droppedMonotonicityCount_,
                droppedPausedCount_);
        return true;
    }
    logWarning("CameraSidecarWriter", "⚠️ finish() timed out or failed — keeping partial sidecar {}",
               fileName(outputURL_));
    if (state_ == State::finishing) {
        state_ = State::failed;
        dropWriter();
        storageLease_.reset();
        callOnFailure();
    }
    return false;
}

std::future<bool> CameraSidecarWriter::finish(std::optional<MediaTime> masterSessionStart,
                                              double timeoutSeconds) {
    setAccepting(false);
    auto promise = std::make_shared<std::promise<bool>>();
    auto future = promise->get_future();
    auto self = shared_from_this();
    queue_->async([self, promise, masterSessionStart, timeoutSeconds] {
        if (!self->finishStepOne()) {
            promise->set_value(false);
            return;
        }
        auto gate = std::make_shared<ResumeOnceGate>();
        auto resume = [self, promise, masterSessionStart](bool result) {
            self->queue_->async([self, promise, masterSessionStart, result] {
                promise->set_value(self->finishStepThree(result, masterSessionStart));
            });
        };
        // The time-out is armed as step two is queued; whichever claims the gate first decides.
        const auto delay = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
        auto timeout = [self, gate, resume] {
            self->queue_->async([gate, resume] {
                if (gate->claim()) resume(false);
            });
        };
        if (self->environment_.scheduleAfter)
            self->environment_.scheduleAfter(delay, std::move(timeout));
        else
            self->queue_->asyncAfter(delay, std::move(timeout));
        self->queue_->async([self, gate, resume] {
            if (!self->writer_) {
                if (gate->claim()) resume(false);
                return;
            }
            // The completion keeps the writer and the lease alive until it runs, even after a time-out.
            auto writer = self->writer_;
            auto lease = self->storageLease_;
            writer->finishWriting([writer, lease, gate, resume]() mutable {
                const bool completed = writer->status() == AssetWriterStatus::completed;
                if (gate->claim()) resume(completed);
                lease.reset();
            });
        });
    });
    return future;
}

// MARK: - Cancel

void CameraSidecarWriter::cancel() {
    setAccepting(false);
    auto self = shared_from_this();
    queue_->async([self] { self->cancelOnQueue(); });
}

void CameraSidecarWriter::cancelOnQueue() {
    if (state_ == State::finishing) {
        logInfo("CameraSidecarWriter", "cancel() ignored — finish in flight, sidecar kept");
        return;
    }
    if (state_ != State::writing) return;
    state_ = State::cancelled;
    try {
        validateStorageOwnership();
    } catch (const std::exception&) {
        dropWriter();
        storageLease_.reset();
        return;
    }
    if (writer_) writer_->cancelWriting();
    dropWriter();
    removeOwnedPartialFiles();
    storageLease_.reset();
    logInfo("CameraSidecarWriter", "Cancelled and removed {}", fileName(outputURL_));
}

}  // namespace doziv
