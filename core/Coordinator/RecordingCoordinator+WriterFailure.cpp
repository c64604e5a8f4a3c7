// Writer failure between samples and the full text of an error for the log. The reaction to a failed
// writer itself (events, status, stopping the sources, the stop request) lives with the per-sample
// paths that meet it first; the error-state finalisation with the stop.
#include "Audio/AudioCaptureManager.h"
#include "Camera/CameraSidecarWriter.h"
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/Log.h"

namespace doziv {

namespace {

struct ErrorFacts {
    std::string description;
    std::string domain;
    int64_t code = -1;
    std::exception_ptr underlying;
};

ErrorFacts factsOf(const std::exception_ptr& error) {
    ErrorFacts facts;
    facts.description = describeError(error);
    facts.domain = RecordingCoordinator::EngineError::domain;
    try {
        std::rethrow_exception(error);
    } catch (const RecordingError& e) {
        facts.domain = "DozivRuvozodu.RecordingError";
        facts.code = static_cast<int64_t>(e.code());
        facts.underlying = e.underlying();
    } catch (const AudioCaptureDomainError& e) {
        facts.domain = std::string(AudioCaptureDomainError::domain);
        facts.code = e.code();
    } catch (const CameraSidecarWriter::WriterError& e) {
        facts.domain = std::string(CameraSidecarWriter::WriterError::domain);
        facts.code = e.code();
    } catch (...) {
    }
    return facts;
}

}  // namespace

std::string RecordingCoordinator::formatFullError(std::exception_ptr error) {
    if (!error) return "No error available";
    auto facts = factsOf(error);
    std::string text =
        fmt::format("Description: {} | Domain: {} | Code: {}", facts.description, facts.domain, facts.code);
    if (facts.underlying) {
        auto underlying = factsOf(facts.underlying);
        text += fmt::format(" | Underlying Error: {} code {} - {}", underlying.domain, underlying.code,
                            underlying.description);
    }
    return text;
}

void RecordingCoordinator::checkWriterHealth() {
    // The writer queue's own checks run on every append; this one is for the quiet stretches (a lost
    // display, a static screen without pacing) in which no append would meet a failed writer.
    if (!isLiveSession() || writerQueue.isCurrent()) return;
    (void)checkWriterFailed();
}

}  // namespace doziv
