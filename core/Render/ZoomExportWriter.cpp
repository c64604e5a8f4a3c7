#include "Render/ZoomExportWriter.h"

#include "Render/RenderError.h"
#include "Utilities/Log.h"
#include "Utilities/MainThread.h"

#include <pthread.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

namespace doziv {
namespace {

// The state both pumps and the finishing step share: the first error and the progress last sent.
class PumpCoordinator {
public:
    PumpCoordinator(const ZoomExportWriter::Request& request) : request_(request) {}

    bool shouldStop() const {
        {
            std::lock_guard lock(lock_);
            if (firstError_) return true;
        }
        return cancelled();
    }
    bool cancelled() const { return request_.cancellationToken && request_.cancellationToken(); }
    void recordError(std::exception_ptr error) {
        std::lock_guard lock(lock_);
        if (!firstError_) firstError_ = std::move(error);
    }
    std::exception_ptr firstError() const {
        std::lock_guard lock(lock_);
        return firstError_;
    }

    // At most one report per whole percent, capped below completion.
    void reportProgress(double seconds) {
        if (!request_.progressCallback || !(request_.durationSeconds > 0)) return;
        const double fraction = std::clamp(seconds / request_.durationSeconds, 0.0, 0.999);
        const int percent = static_cast<int>(fraction * 100);
        {
            std::lock_guard lock(lock_);
            if (percent <= lastProgressPercent_ || fraction <= lastDeliveredFraction_) return;
            lastProgressPercent_ = percent;
            lastDeliveredFraction_ = fraction;
        }
        MainThread::post([callback = request_.progressCallback, fraction] { callback(fraction); });
    }

private:
    const ZoomExportWriter::Request& request_;
    mutable std::mutex lock_;
    std::exception_ptr firstError_;
    int lastProgressPercent_ = -1;
    double lastDeliveredFraction_ = -1;
};

std::exception_ptr writerError(const AssetWriter& writer, const char* stage) {
    if (auto error = writer.error()) return std::make_exception_ptr(*error);
    return std::make_exception_ptr(ZoomExportWriterSetupError(stage));
}

void nameThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

}  // namespace

int ZoomExportWriter::frameRate(double frameDurationSeconds) {
    if (!(frameDurationSeconds > 0) || !std::isfinite(frameDurationSeconds)) return 30;
    const double rate = std::round(1.0 / frameDurationSeconds);
    if (!std::isfinite(rate)) return 30;
    return std::max(1, static_cast<int>(std::min(rate, 1000.0)));
}

VideoOutputSettings ZoomExportWriter::videoSettings(double width, double height, int frameRate,
                                                    int64_t bitrate, ZoomExportCodec codec) {
    auto even = [](double value) {
        const double rounded = std::isfinite(value) ? std::round(std::clamp(value, 0.0, 16384.0)) : 0;
        return std::max(2, static_cast<int>(rounded) & ~1);
    };
    const VideoEncoderSettings encoder(even(width), even(height), frameRate,
                                       VideoEncoderSettings::ContentType::screenContent,
                                       VideoEncoderSettings::Quality::high);
    VideoOutputSettings settings;
    if (codec == ZoomExportCodec::h264) {
        settings = encoder.h264Settings(bitrate);
    } else {
        settings = encoder.hevcSettings();
        settings.compression.averageBitRate = bitrate;
        const std::string bt709(VideoOutputSettings::colorITU_R_709_2);
        settings.colorProperties = VideoOutputSettings::ColorProperties{bt709, bt709, bt709};
    }
    settings.scalingMode = "ResizeAspectFill";
    return settings;
}

AudioOutputSettings ZoomExportWriter::aacSettings(const std::optional<AudioFormat>& source) {
    int channels = 2;
    double sampleRate = 48000;
    if (source) {
        channels = source->channels == 1 ? 1 : 2;
        if (source->sampleRate > 0 && source->sampleRate < 48000) sampleRate = source->sampleRate;
    }
    const int64_t target = channels == 1 ? 128000 : 96000 * channels;
    AudioOutputSettings settings;
    settings.sampleRate = static_cast<int>(sampleRate);
    settings.channels = channels;
    settings.bitRate = aacBitrate(target, settings.sampleRate, channels);
    return settings;
}

std::optional<int64_t> ZoomExportWriter::aacBitrate(int64_t atMost,
                                                    const std::vector<std::pair<double, double>>& listed) {
    std::optional<double> best, smallestMinimum;
    const double target = static_cast<double>(atMost);
    for (const auto& [minimum, maximum] : listed) {
        if (!(maximum > 0)) continue;
        if (!smallestMinimum || minimum < *smallestMinimum) smallestMinimum = minimum;
        if (minimum <= target) {
            const double offer = std::min(maximum, target);
            if (!best || offer > *best) best = offer;
        }
    }
    if (best) return static_cast<int64_t>(*best);
    if (smallestMinimum) return static_cast<int64_t>(*smallestMinimum);
    return std::nullopt;
}

int64_t ZoomExportWriter::aacBitrate(int64_t atMost, int sampleRate, int channels) {
    // FFmpeg's native AAC encoder takes any bitrate; it publishes no list of ranges.
    if (auto listed = aacBitrate(atMost, {})) return *listed;
    return std::min<int64_t>(static_cast<int64_t>(sampleRate) * 4 * channels, atMost);
}

void ZoomExportWriter::exportFile(ZoomExportSampleSource& source, const Request& request) {
    if (request.cancellationToken && request.cancellationToken()) throw RenderError::cancelled();
    if (!(request.durationSeconds > 0) || !std::isfinite(request.durationSeconds))
        throw ZoomExportWriterSetupError("invalid writer session endpoint");

    AssetWriter writer(request.output);
    writer.setShouldOptimizeForNetworkUse(true);
    // One encoder for every machine keeps exports alike: x264 with the settings above.
    writer.setPrefersHardwareEncoder(false);

    const int fps = frameRate(request.frameDurationSeconds);
    const auto settings = videoSettings(request.width, request.height, fps, request.bitrate, request.codec);
    auto videoInput = writer.makeVideoInput(settings);
    if (!writer.canAdd(videoInput)) throw ZoomExportWriterSetupError("writer video input");
    writer.add(videoInput);

    const auto audioFormat = source.audioFormat();
    std::shared_ptr<AssetWriterInput> audioInput;
    if (audioFormat) {
        audioInput = writer.makeAudioInput(aacSettings(audioFormat));
        if (!writer.canAdd(audioInput)) throw ZoomExportWriterSetupError("writer audio input");
        writer.add(audioInput);
    }
    if (!writer.startWriting()) std::rethrow_exception(writerError(writer, "startWriting"));
    writer.startSession(MediaTime::zero());
    logInfo("ZoomExportWriter", "Writing {}x{} @{} fps, {} bit/s with {}{}", settings.width, settings.height,
            fps, request.bitrate, writer.videoEncoderName(), audioInput ? " and AAC audio" : "");

    PumpCoordinator coordinator(request);
    const double end = request.durationSeconds;
    std::atomic<int64_t> videoFrames{0};

    auto videoPump = [&] {
        nameThread("zoom-export-vid");
        try {
            while (!coordinator.shouldStop()) {
                auto frame = source.nextVideoFrame();
                if (!frame) break;
                const double pts = frame->pts.seconds();
                if (!(pts < end - 1e-9)) continue;
                if (!videoInput->waitUntilReadyForMoreMediaData() || !videoInput->append(frame)) {
                    coordinator.recordError(writerError(writer, "append failed"));
                    break;
                }
                const int64_t index = videoFrames++;
                coordinator.reportProgress(pts);
                if (request.afterVideoAppend) request.afterVideoAppend(index);
            }
        } catch (...) {
            coordinator.recordError(std::current_exception());
        }
        videoInput->markAsFinished();
    };
    auto audioPump = [&] {
        nameThread("zoom-export-aud");
        try {
            while (!coordinator.shouldStop()) {
                auto buffer = source.nextAudioBuffer();
                if (!buffer) break;
                if (!(buffer->pts.seconds() < end)) continue;
                // The tail past the session's end is cut here, so audio never outlasts the picture.
                const double last = buffer->pts.seconds() + buffer->duration().seconds();
                if (last > end) {
                    const auto keep = static_cast<size_t>(
                        std::max(0.0, std::floor((end - buffer->pts.seconds()) * buffer->format.sampleRate)));
                    buffer->samples.resize(std::min(buffer->samples.size(),
                                                    keep * static_cast<size_t>(buffer->format.channels)));
                    if (buffer->samples.empty()) continue;
                }
                if (!audioInput->waitUntilReadyForMoreMediaData() || !audioInput->append(*buffer)) {
                    coordinator.recordError(writerError(writer, "append failed"));
                    break;
                }
            }
        } catch (...) {
            coordinator.recordError(std::current_exception());
        }
        audioInput->markAsFinished();
    };

    std::thread audioThread;
    if (audioInput) audioThread = std::thread(audioPump);
    std::thread videoThread(videoPump);
    videoThread.join();
    if (coordinator.shouldStop()) source.stop();
    if (audioThread.joinable()) audioThread.join();
    source.stop();

    auto failure = coordinator.firstError();
    if (!failure && coordinator.cancelled()) failure = std::make_exception_ptr(RenderError::cancelled());
    if (!failure && videoFrames.load() == 0) failure = std::make_exception_ptr(RenderError::noVideoTrack());
    if (failure) {
        writer.cancelWriting();
        std::rethrow_exception(failure);
    }

    writer.endSession(MediaTime::fromSeconds(end, 600));
    std::promise<void> finished;
    writer.finishWriting([&finished] { finished.set_value(); });
    finished.get_future().wait();
    if (writer.status() != AssetWriterStatus::completed)
        std::rethrow_exception(writerError(writer, "finishWriting"));
    if (coordinator.cancelled()) throw RenderError::cancelled();
}

}  // namespace doziv
