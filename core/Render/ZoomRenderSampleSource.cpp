#include "Render/ZoomRenderSampleSource.h"

#include "Compositor/ZoomCameraLayerCompositor.h"
#include "Raster/RasterContext.h"
#include "Render/RenderBoundedQueue.h"
#include "Utilities/Log.h"
#include "Video/AssetReader.h"

#include <pthread.h>
#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <mutex>

namespace doziv {
namespace {

using FrameQueue = RenderBoundedQueue<std::shared_ptr<VideoFrame>>;

// Decoded frames are handed over a few at a time: enough to keep the drawing busy, little memory.
constexpr size_t decodedQueueDepth = 6;
constexpr size_t drawnQueueDepth = 4;
constexpr int audioBlockFrames = 1024;

// Reads one video file on its own thread from `start` on, into a bounded queue.
class DecodeStage {
public:
    DecodeStage(std::filesystem::path url, double start, const char* threadName)
        : url_(std::move(url)), start_(start), threadName_(threadName) {}
    ~DecodeStage() { stop(); }

    void run() {
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), threadName_);
            try {
                AssetReader reader(url_, true, false);
                if (start_ > 0) reader.seek(MediaTime::fromSeconds(start_, 600));
                while (auto frame = reader.nextVideoFrame())
                    if (!queue_.push(std::move(frame))) break;
            } catch (...) {
                std::lock_guard lock(errorLock_);
                error_ = std::current_exception();
            }
            queue_.close();
        });
    }
    void stop() {
        queue_.close(true);
        if (thread_.joinable()) thread_.join();
    }
    std::exception_ptr error() {
        std::lock_guard lock(errorLock_);
        return error_;
    }

    // The latest frame shown at `seconds`: frames are taken from the queue while they start by then.
    std::shared_ptr<const VideoFrame> frameAt(double seconds) {
        constexpr double tolerance = 1e-3;
        while (true) {
            if (!pending_ && !ended_) {
                auto next = queue_.pop();
                if (!next) {
                    ended_ = true;
                    if (auto failure = error()) std::rethrow_exception(failure);
                } else {
                    pending_ = std::move(*next);
                }
            }
            if (pending_ && (!current_ || pending_->pts.seconds() <= seconds + tolerance)) {
                current_ = std::move(pending_);
                pending_.reset();
                continue;
            }
            return current_;
        }
    }

private:
    std::filesystem::path url_;
    double start_;
    const char* threadName_;
    FrameQueue queue_{decodedQueueDepth};
    std::thread thread_;
    std::mutex errorLock_;
    std::exception_ptr error_;
    std::shared_ptr<VideoFrame> pending_;
    std::shared_ptr<const VideoFrame> current_;
    bool ended_ = false;
};

int roundedFrameRate(double frameDuration) {
    if (!(frameDuration > 0) || !std::isfinite(frameDuration)) return 30;
    return std::max(1, static_cast<int>(std::lround(1.0 / frameDuration)));
}

}  // namespace

struct ZoomRenderSampleSource::Pipeline {
    std::filesystem::path masterURL;
    ZoomRenderComposition composition;
    RasterContext& raster;
    int fps = 30;
    int64_t frameCount = 0;
    int width = 2, height = 2;

    std::unique_ptr<DecodeStage> screen, camera;
    FrameQueue drawn{drawnQueueDepth};
    std::thread drawThread;
    std::once_flag started;
    std::atomic<bool> stopping{false};
    std::mutex errorLock;
    std::exception_ptr error;

    Pipeline(std::filesystem::path master, ZoomRenderComposition value, RasterContext& context)
        : masterURL(std::move(master)), composition(std::move(value)), raster(context) {
        fps = roundedFrameRate(composition.frameDurationSeconds);
        frameCount = composition.durationSeconds > 0
                         ? static_cast<int64_t>(std::ceil(composition.durationSeconds * fps - 1e-6))
                         : 0;
        width = std::max(2, static_cast<int>(std::lround(composition.renderSize.width)) & ~1);
        height = std::max(2, static_cast<int>(std::lround(composition.renderSize.height)) & ~1);
    }

    double sourceTime(double delivered) const {
        return composition.sourceTime ? composition.sourceTime(delivered) : delivered;
    }

    // The camera recording's moment at a composition time whose master moment is `source`.
    std::optional<double> cameraTime(double t, double source) const {
        if (composition.cameraSourceTime) return composition.cameraSourceTime(t);
        return source + composition.cameraMediaOffset;
    }

    void start() {
        std::call_once(started, [this] {
            const double first = sourceTime(composition.startSeconds);
            screen = std::make_unique<DecodeStage>(masterURL, first, "render-decode");
            screen->run();
            if (composition.cameraURL) {
                camera = std::make_unique<DecodeStage>(*composition.cameraURL,
                                                       std::max(0.0, first + composition.cameraMediaOffset),
                                                       "render-camera");
                camera->run();
            }
            drawThread = std::thread([this] { draw(); });
        });
    }

    void draw() {
        pthread_setname_np(pthread_self(), "render-draw");
        try {
            ZoomCameraLayerCompositor compositor(raster);
            auto pool = FramePool::make(PixelFormat::BGRA, width, height, drawnQueueDepth + 4);
            for (int64_t n = 0; n < frameCount && !stopping; ++n) {
                // The composition's time of this output frame; the file's time line starts at zero.
                const double t = composition.startSeconds + static_cast<double>(n) / fps;
                const double source = sourceTime(t);
                auto screenFrame = screen->frameAt(source);
                if (!screenFrame) break;  // the master holds no picture at all
                std::shared_ptr<const VideoFrame> cameraFrame;
                if (camera)
                    if (const auto cameraSource = cameraTime(t, source))
                        cameraFrame = camera->frameAt(*cameraSource);
                auto output = pool->acquire();
                auto instruction = composition.instructionAt ? composition.instructionAt(t) : nullptr;
                if (instruction) {
                    compositor.renderFrame(*instruction, t, screenFrame.get(), cameraFrame.get(), *output);
                } else {
                    throw Error("The render has no instruction at " + std::to_string(t) + " s");
                }
                output->pts = MediaTime(n, fps);
                output->duration = MediaTime(1, fps);
                if (!drawn.push(std::move(output))) break;
            }
        } catch (...) {
            std::lock_guard lock(errorLock);
            error = std::current_exception();
        }
        drawn.close();
    }

    void stop() {
        stopping = true;
        drawn.close(true);
        if (screen) screen->stop();
        if (camera) camera->stop();
        if (drawThread.joinable()) drawThread.join();
    }
};

// The composition's audio tracks (by default every audio track of the master), each read piece by
// piece from its edit list, converted to the first track's rate and (at most two) channels, placed on
// the output's time line, summed, with the volume envelope applied.
struct ZoomRenderSampleSource::AudioMixdown {
    using Piece = ZoomRenderComposition::AudioPiece;
    struct Track {
        std::vector<Piece> pieces;
        size_t piece = 0;
        std::unique_ptr<AssetReader> reader;  // open on the current piece, positioned in it
        std::deque<float> pending;            // converted samples from position `position`
        int64_t position = 0;                 // in target frames on the output's time line
        bool ended = false;
    };
    std::vector<Track> tracks;
    AudioFormat target;
    double start = 0;  // the composition time of the output's zero
    std::optional<ZoomAudioMix> mix;
    int64_t emitted = 0;

    AudioMixdown(const std::filesystem::path& master, const ZoomRenderComposition& composition,
                 std::optional<ZoomAudioMix> envelope)
        : start(composition.startSeconds), mix(std::move(envelope)) {
        std::vector<std::vector<Piece>> lists;
        if (composition.audioTracks) {
            lists = *composition.audioTracks;
        } else {
            AssetReader probe(master, false, false);
            for (const auto& track : probe.tracks())
                if (track.mediaType == AssetTrackInfo::MediaType::audio)
                    lists.push_back({Piece{0, 1e9, master, track.streamIndex, 0, 1e9}});
        }
        for (auto& list : lists) {
            std::erase_if(list, [](const Piece& p) {
                return p.source.empty() || p.streamIndex < 0 || !(p.targetDuration > 0) ||
                       !(p.sourceDuration > 0);
            });
            if (list.empty()) continue;
            Track track;
            track.pieces = std::move(list);
            tracks.push_back(std::move(track));
        }
        // The output takes the first track's rate and channels (at most two).
        for (const auto& track : tracks) {
            const auto& first = track.pieces.front();
            AssetReader probe(first.source, false, false);
            for (const auto& info : probe.tracks())
                if (info.streamIndex == first.streamIndex && info.sampleRate > 0 && info.channels > 0) {
                    target = AudioFormat{static_cast<double>(info.sampleRate), std::min(info.channels, 2)};
                    formatKnown = true;
                }
            if (formatKnown) break;
        }
        if (!formatKnown) tracks.clear();
        if (tracks.size() > 1)
            logInfo("ZoomPostRenderer", "Mixing {} audio tracks into one ({} Hz, {} channels)", tracks.size(),
                    target.sampleRate, target.channels);
    }
    bool formatKnown = false;

    // The track's next stretch of audio, placed on the output's time line; false at its end.
    bool fill(Track& track) {
        while (track.piece < track.pieces.size()) {
            const Piece& piece = track.pieces[track.piece];
            const double stretch = piece.targetDuration / piece.sourceDuration;
            const double sourceEnd = piece.sourceStart + piece.sourceDuration;
            if (piece.targetStart + piece.targetDuration <= start) {
                ++track.piece;
                continue;
            }
            if (!track.reader) {
                track.reader = std::make_unique<AssetReader>(piece.source, false, true, piece.streamIndex);
                const double into = std::max(0.0, start - piece.targetStart) / stretch;
                if (piece.sourceStart + into > 0)
                    track.reader->seek(MediaTime::fromSeconds(piece.sourceStart + into, 48000));
            }
            auto buffer = track.reader->nextAudioBuffer();
            const double rate = buffer ? buffer->format.sampleRate : 0;
            const double bufferStart = buffer ? buffer->pts.seconds() : 0;
            if (!buffer || !(rate > 0) || bufferStart >= sourceEnd) {
                track.reader.reset();
                ++track.piece;
                continue;
            }
            // Only the piece's span of the buffer plays.
            const int channels = buffer->format.channels;
            const auto frames = static_cast<int64_t>(buffer->frameCount());
            const int64_t first = std::clamp<int64_t>(
                static_cast<int64_t>(std::ceil((piece.sourceStart - bufferStart) * rate - 1e-6)), 0, frames);
            const int64_t last = std::clamp<int64_t>(
                static_cast<int64_t>(std::ceil((sourceEnd - bufferStart) * rate - 1e-6)), 0, frames);
            if (last <= first) continue;
            const double placed =
                piece.targetStart + (bufferStart + first / rate - piece.sourceStart) * stretch - start;
            place(track, buffer->samples.data() + first * channels, static_cast<size_t>(last - first),
                  buffer->format, placed, stretch);
            return true;
        }
        track.ended = true;
        return false;
    }

    // Converts frames to the target format (rate, channels, the piece's speed) and glues them on at
    // `seconds` of the output: a gap becomes silence, an overlap (or audio before the output's zero)
    // keeps what came first.
    void place(Track& track, const float* samples, size_t inFrames, const AudioFormat& format, double seconds,
               double stretch) {
        const int inChannels = format.channels;
        if (inChannels <= 0 || inFrames == 0) return;
        const double ratio = target.sampleRate / format.sampleRate * stretch;
        const auto outFrames = static_cast<size_t>(std::llround(static_cast<double>(inFrames) * ratio));
        const auto at = static_cast<int64_t>(std::llround(seconds * target.sampleRate));
        const size_t out = static_cast<size_t>(target.channels);
        std::vector<float> converted(outFrames * out);
        auto sample = [&](size_t frame, int channel) {
            const float* p = samples + frame * static_cast<size_t>(inChannels);
            if (target.channels == 1) {
                float sum = 0;
                for (int c = 0; c < inChannels; ++c) sum += p[c];
                return sum / static_cast<float>(inChannels);
            }
            return inChannels == 1 ? p[0] : p[std::min(channel, inChannels - 1)];
        };
        for (size_t i = 0; i < outFrames; ++i) {
            const double x = std::min(static_cast<double>(i) / ratio, static_cast<double>(inFrames - 1));
            const auto i0 = static_cast<size_t>(x);
            const size_t i1 = std::min(i0 + 1, inFrames - 1);
            const auto f = static_cast<float>(x - static_cast<double>(i0));
            for (int c = 0; c < target.channels; ++c)
                converted[i * out + c] = sample(i0, c) * (1 - f) + sample(i1, c) * f;
        }
        const int64_t pendingEnd = track.position + static_cast<int64_t>(track.pending.size() / out);
        if (at > pendingEnd)
            track.pending.insert(track.pending.end(), static_cast<size_t>(at - pendingEnd) * out, 0.0f);
        const int64_t skip = std::max<int64_t>(0, pendingEnd - at);
        if (skip < static_cast<int64_t>(outFrames))
            track.pending.insert(track.pending.end(), converted.begin() + skip * static_cast<int64_t>(out),
                                 converted.end());
    }

    std::optional<AudioBuffer> next() {
        if (tracks.empty()) return std::nullopt;
        const size_t need = static_cast<size_t>(audioBlockFrames) * target.channels;
        for (auto& track : tracks)
            while (!track.ended && track.pending.size() < need) fill(track);
        size_t available = 0;
        for (const auto& track : tracks) available = std::max(available, track.pending.size());
        available = std::min(available, need);
        if (available == 0) return std::nullopt;
        AudioBuffer buffer;
        buffer.format = target;
        buffer.samples.assign(available, 0.0f);
        for (auto& track : tracks) {
            const size_t take = std::min(available, track.pending.size());
            for (size_t i = 0; i < take; ++i) buffer.samples[i] += track.pending[i];
            track.pending.erase(track.pending.begin(),
                                track.pending.begin() + static_cast<std::ptrdiff_t>(take));
            track.position += static_cast<int64_t>(take / static_cast<size_t>(target.channels));
        }
        if (tracks.size() > 1)
            for (float& s : buffer.samples) s = std::clamp(s, -1.0f, 1.0f);
        buffer.pts = MediaTime(emitted, static_cast<int32_t>(target.sampleRate));
        emitted += static_cast<int64_t>(buffer.frameCount());
        // The envelope is on the composition's clock.
        if (mix) mix->apply(buffer, start);
        return buffer;
    }
};

ZoomRenderSampleSource::ZoomRenderSampleSource(std::filesystem::path masterURL,
                                               ZoomRenderComposition composition,
                                               std::optional<ZoomAudioMix> audioMix, RasterContext& raster) {
    audio_ = std::make_unique<AudioMixdown>(masterURL, composition, std::move(audioMix));
    pipeline_ = std::make_unique<Pipeline>(std::move(masterURL), std::move(composition), raster);
}

ZoomRenderSampleSource::~ZoomRenderSampleSource() {
    stop();
}

void ZoomRenderSampleSource::start() {
    pipeline_->start();
}

std::shared_ptr<const VideoFrame> ZoomRenderSampleSource::nextVideoFrame() {
    pipeline_->start();
    auto frame = pipeline_->drawn.pop();
    if (frame) return std::move(*frame);
    std::lock_guard lock(pipeline_->errorLock);
    if (pipeline_->error) std::rethrow_exception(pipeline_->error);
    return nullptr;
}

std::optional<AudioBuffer> ZoomRenderSampleSource::nextAudioBuffer() {
    return audio_->next();
}

std::optional<AudioFormat> ZoomRenderSampleSource::audioFormat() const {
    if (audio_->tracks.empty()) return std::nullopt;
    return audio_->target;
}

void ZoomRenderSampleSource::stop() {
    pipeline_->stop();
}

int ZoomRenderSampleSource::audioTrackCount() const {
    return static_cast<int>(audio_->tracks.size());
}

int64_t ZoomRenderSampleSource::outputFrameCount() const {
    return pipeline_->frameCount;
}

}  // namespace doziv
