#include "SegmentedRecording.h"

#include "Coordinator/RecordingCoordinator.h"
#include "Coordinator/RecordingCoordinatorIntegration.h"
#include "Utilities/Log.h"
#include "Video/AssetReader.h"
#include "Video/AssetWriter.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace doziv {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The production writer, failing on purpose once its time is up (tests only): it finishes the real
// file up to that moment, refuses every later sample and reports itself failed.
class InjectedFailureWriter final : public RecordingCoordinator::MasterWriter {
public:
    InjectedFailureWriter(const std::filesystem::path& url, double failAfterSeconds)
        : writer_(std::make_shared<AssetWriter>(url)), failAfter_(failAfterSeconds) {}

    class Input final : public RecordingCoordinator::MasterWriterInput {
    public:
        Input(std::shared_ptr<AssetWriterInput> input, InjectedFailureWriter* owner)
            : input(std::move(input)), owner(owner) {}
        AssetWriterInput::MediaType mediaType() const override { return input->mediaType(); }
        bool isReadyForMoreMediaData() const override {
            return !owner->failed() && input->isReadyForMoreMediaData();
        }
        bool append(std::shared_ptr<const VideoFrame> frame) override {
            return !owner->failNowIfDue() && input->append(std::move(frame));
        }
        bool append(const AudioBuffer& buffer) override {
            return !owner->failNowIfDue() && input->append(buffer);
        }
        void markAsFinished() override {
            if (!owner->failed()) input->markAsFinished();
        }
        std::shared_ptr<AssetWriterInput> input;
        InjectedFailureWriter* owner;
    };

    std::filesystem::path outputURL() const override { return writer_->outputURL(); }
    std::shared_ptr<RecordingCoordinator::MasterWriterInput> makeVideoInput(
        const VideoOutputSettings& s) override {
        return std::make_shared<Input>(writer_->makeVideoInput(s), this);
    }
    std::shared_ptr<RecordingCoordinator::MasterWriterInput> makeAudioInput(
        const AudioOutputSettings& s) override {
        return std::make_shared<Input>(writer_->makeAudioInput(s), this);
    }
    bool canAdd(const std::shared_ptr<RecordingCoordinator::MasterWriterInput>& input) const override {
        auto own = std::dynamic_pointer_cast<Input>(input);
        return own && writer_->canAdd(own->input);
    }
    void add(const std::shared_ptr<RecordingCoordinator::MasterWriterInput>& input) override {
        if (auto own = std::dynamic_pointer_cast<Input>(input)) writer_->add(own->input);
    }
    void setMovieFragmentInterval(MediaTime interval) override {
        writer_->setMovieFragmentInterval(interval);
    }
    MediaTime movieFragmentInterval() const override { return writer_->movieFragmentInterval(); }
    bool startWriting() override {
        started_ = SteadyClock::now();
        return writer_->startWriting();
    }
    void startSession(MediaTime t) override { writer_->startSession(t); }
    void endSession(MediaTime t) override {
        if (!failed()) writer_->endSession(t);
    }
    void finishWriting(std::function<void()> completion) override {
        if (failed()) {
            if (completion) completion();
            return;
        }
        writer_->finishWriting(std::move(completion));
    }
    void cancelWriting() override {
        if (!failed()) writer_->cancelWriting();
    }
    AssetWriterStatus status() const override {
        return failed() ? AssetWriterStatus::failed : writer_->status();
    }
    std::optional<std::string> errorDescription() const override {
        if (failed()) return std::string("Injected writer failure (test switch)");
        auto error = writer_->error();
        return error ? std::optional<std::string>(error->description()) : std::nullopt;
    }

    bool failed() const { return failed_.load(); }
    // Called on the writer queue by every append.
    bool failNowIfDue() {
        if (failed_) return true;
        if (!started_ || SteadyClock::now() - *started_ < std::chrono::duration<double>(failAfter_))
            return false;
        logWarning("Engine", "Injecting a writer failure after {:.1f} s", failAfter_);
        writer_->finishWriting();  // what came before the failure stays a playable file
        failed_ = true;
        return true;
    }

private:
    std::shared_ptr<AssetWriter> writer_;
    double failAfter_;
    std::optional<SteadyClock::time_point> started_;
    std::atomic<bool> failed_{false};
};

// Where the coordinator left a segment it could not finish normally; moved back to its own place.
bool settleSegmentFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto kept = file.parent_path() / "Recovering" / file.filename();
    if (std::filesystem::is_regular_file(kept, ec)) {
        std::filesystem::rename(kept, file, ec);
        std::filesystem::remove(kept.parent_path(), ec);  // only when empty
    }
    return std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) > 0;
}

double fileDuration(const std::filesystem::path& file) {
    try {
        return AssetReader(file, true, false).duration().seconds();
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

int runSegmentedRecording(const SegmentedRecordingOptions& options, const std::atomic<bool>& endRequested) {
    const auto begin = SteadyClock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(SteadyClock::now() - begin).count(); };
    auto [controller, segment] =
        RecordingCoordinatorIntegration::setupRecoveryController(options.master, "mp4", MediaTime::zero());
    controller->setOnRecoveryStateChanged([](const RecoveryState& state) {
        if (state.kind == RecoveryState::Kind::failed)
            logWarning("Engine", "Segment recovery failed: {}", state.errorDescription());
    });
    const std::string sessionId = makeUuidString();
    std::shared_ptr<DriftMetricsStore> drift;
    if (options.driftReport)
        drift = RecordingCoordinatorIntegration::setupDriftMetrics(sessionId, options.master.parent_path());

    // Later segments are recorded outside the project folder (which holds only its own media) and moved
    // beside the master once finished.
    const auto scratch = options.master.parent_path().parent_path() / (".doziv-segments-" + sessionId);
    std::optional<std::string> lastFailure;
    for (;;) {
        const auto recordURL =
            segment.segmentNumber() == 0 ? segment.fileURL() : scratch / segment.fileURL().filename();
        if (segment.segmentNumber() > 0) std::filesystem::create_directories(scratch);
        RecordingCoordinator::Environment environment;
        if (options.injectedWriterFailureAt && segment.segmentNumber() == 0) {
            const double at = *options.injectedWriterFailureAt;
            environment.makeWriter = [at](const std::filesystem::path& url, const std::string&) {
                return std::make_shared<InjectedFailureWriter>(url, at);
            };
        }
        auto coordinator = RecordingCoordinator::make(environment);
        std::mutex failureLock;
        std::optional<std::string> failure;
        coordinator->setOnSessionEvent([&](const RecordingSessionEvent& event) {
            std::optional<std::string> what;
            if (const auto* writer = event.as<RecordingSessionEvent::WriterFailureStopRequested>())
                what = "the writer failed (" + writer->reason + ")";
            else if (const auto* capture = event.as<RecordingSessionEvent::CaptureFailureStopRequested>())
                what = "screen capture failed (" + capture->reason + ")";
            if (!what) return;
            std::lock_guard g(failureLock);
            if (!failure) failure = what;
        });
        auto configuration = RecordingConfiguration::commandDefaults(recordURL, CaptureMode::screen);
        if (options.width) configuration.videoWidth = *options.width;
        if (options.height) configuration.videoHeight = *options.height;
        configuration.displayID = options.displayID;
        configuration.captureMicrophone = configuration.captureSystemAudio = options.audio;
        configuration.enableSegmentedRecording = true;
        const double segmentStart = elapsed();
        if (drift) {
            coordinator->setOnDriftWarning(
                [drift, configuration, elapsed](const DriftMonitor::DriftEvent& event) {
                    RecordingCoordinatorIntegration::handleDriftEvent(event, *drift, elapsed(), configuration,
                                                                      nullptr);
                });
        }
        try {
            coordinator->performStartRecording(configuration);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "doziv-engine: segment %lld could not start: %s\n",
                         static_cast<long long>(segment.segmentNumber()), errorText(error).c_str());
            lastFailure = errorText(error);
            break;
        }
        // Record until the time is up, the host is told to end, or the segment fails.
        std::optional<std::string> failed;
        while (elapsed() < options.seconds && !endRequested) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::lock_guard g(failureLock);
            if (failure) {
                failed = failure;
                break;
            }
        }
        const int64_t frames = coordinator->status().videoFramesWritten;
        const int64_t samples = coordinator->status().audioSamplesWritten;
        if (failed) {
            coordinator->performStopRecordingGracefully();
        } else {
            try {
                coordinator->performStopRecording();
            } catch (const std::exception& error) {
                failed = errorText(error);
            }
        }
        coordinator.reset();
        bool kept = settleSegmentFile(recordURL);
        if (kept && recordURL != segment.fileURL()) {
            std::error_code ec;
            std::filesystem::rename(recordURL, segment.fileURL(), ec);
            kept = !ec;
        }
        const double duration = kept ? fileDuration(segment.fileURL()) : 0;
        if (kept) {
            controller->finalizeCurrentSegment(MediaTime::fromSeconds(segmentStart + duration, 600), frames,
                                               samples);
            logInfo("Engine", "Segment {} kept: {} ({:.2f} s)", segment.segmentNumber(),
                    segment.fileURL().string(), duration);
        }
        if (!failed || elapsed() >= options.seconds || endRequested) break;
        // The failure is behind us: go on in the next segment while attempts remain.
        std::fprintf(stderr, "doziv-engine: %s; going on in a new segment\n", failed->c_str());
        lastFailure = failed;
        RecoveryTrigger trigger;
        trigger.kind = RecoveryTrigger::Kind::writerFailed;
        trigger.error = std::make_exception_ptr(Error(*failed));
        if (!controller->beginRecovery(trigger)) break;
        controller->flushBuffers();  // nothing is held: the coordinator drops samples while it restarts
        segment = controller->createNewSegment(MediaTime::fromSeconds(elapsed(), 600));
        controller->markRecoveryComplete();
    }

    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    int status = 0;
    try {
        const auto result = RecordingCoordinatorIntegration::muxRecordingSegments(controller->allSegments(),
                                                                                  options.master, "mp4");
        std::fprintf(stderr, "doziv-engine: %lld segment(s) joined, %.1f s\n",
                     static_cast<long long>(result.segmentsProcessed), result.totalDuration);
        std::printf("%s\n", result.outputURL.c_str());
        std::fflush(stdout);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "doziv-engine: the segments could not be joined: %s\n",
                     errorText(error).c_str());
        status = 1;
    }
    if (drift) {
        drift->finalize(elapsed());
        try {
            std::fprintf(stderr, "doziv-engine: drift report %s\n", drift->saveReport(elapsed()).c_str());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "doziv-engine: the drift report could not be written: %s\n",
                         errorText(error).c_str());
        }
    }
    if (lastFailure && status == 0)
        std::fprintf(stderr, "doziv-engine: recorded across a failure (%s)\n", lastFailure->c_str());
    return status;
}

}  // namespace doziv
