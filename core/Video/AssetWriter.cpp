#include "Video/AssetWriter.h"

#include "Utilities/Log.h"
#include "Utilities/SerialQueue.h"
#include "Video/PixelConversion.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <glob.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>

namespace doziv {

namespace {

// x264 preset for capture: "veryfast" keeps 1080p60 and 4K30 screen capture real-time on a few cores
// next to the capture itself, while keeping most of the bit-rate efficiency that "superfast" and
// "ultrafast" give up (those drop CABAC trellis/subpel work that screen text benefits from).
constexpr const char* kX264Preset = "veryfast";
constexpr AVRational kVideoTimeBase{1, 90000};
constexpr size_t kVideoQueueBound = 4;
constexpr size_t kAudioQueueBound = 64;
// Audio further than this from where the track's samples run is re-aligned (silence or trim).
constexpr double kAudioDriftTolerance = 0.1;

std::string averror(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

// Logs the first occurrence and then every 100th, for per-frame conditions.
bool shouldLog(int64_t& counter) {
    return counter++ % 100 == 0;
}
bool shouldLog(std::atomic<int64_t>& counter) {
    return counter.fetch_add(1) % 100 == 0;
}

}  // namespace

namespace detail {

struct Track {
    AssetWriterInput::MediaType type;
    std::weak_ptr<AssetWriterInput> input;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    bool finished = false;

    // Video
    VideoOutputSettings videoSettings;
    std::shared_ptr<FramePool> nv12Pool;
    AVBufferRef* hwFrames = nullptr;
    int64_t lastPts = INT64_MIN;
    std::map<int64_t, int64_t> durations;  // pts -> duration, for packets the encoder leaves without one
    int64_t droppedOutOfOrder = 0;
    int64_t droppedOutsideSession = 0;

    // Audio
    AudioOutputSettings audioSettings;
    SwrContext* swr = nullptr;
    AudioFormat swrInput;
    AVAudioFifo* fifo = nullptr;
    AVFrame* audioFrame = nullptr;
    std::vector<std::vector<float>> scratch;
    int64_t originOut = INT64_MIN;  // output-rate sample index of the first sample
    int64_t producedOut = 0;        // samples put into the fifo
    int64_t sentOut = 0;            // samples handed to the encoder
    int64_t realigned = 0;

    ~Track() {
        avcodec_free_context(&codec);
        av_buffer_unref(&hwFrames);
        swr_free(&swr);
        if (fifo) av_audio_fifo_free(fifo);
        av_frame_free(&audioFrame);
    }
};

struct AssetWriterImpl {
    std::filesystem::path url;
    std::atomic<AssetWriterStatus> status{AssetWriterStatus::unknown};
    mutable std::mutex mutex;  // error, encoderName, configuration below
    std::optional<AssetWriterError> error;
    std::string encoderName;
    MediaTime fragmentInterval;
    bool faststart = false;
    bool prefersHardware = true;
    std::vector<std::shared_ptr<AssetWriterInput>> inputs;
    std::vector<VideoOutputSettings> videoSettings;  // by input index (video inputs)
    std::vector<AudioOutputSettings> audioSettings;  // by input index (audio inputs)

    // Queue-only state.
    AVFormatContext* format = nullptr;
    std::vector<std::unique_ptr<Track>> tracks;
    std::optional<MediaTime> sessionStart;
    std::optional<MediaTime> sessionEnd;
    AVPacket* packet = nullptr;
    bool fileOpen = false;
    // Refused appends repeat per frame or buffer; the count keeps their warnings rate-limited.
    std::atomic<int64_t> refusedAppends{0};
    // A fragmented file is a live recording that must survive a crash up to its last fragment.
    bool fragmented = false;

    // Last member: destroyed first, so queued work still sees every other member.
    SerialQueue queue{"com.doziv.assetwriter"};

    ~AssetWriterImpl() = default;

    // FFmpeg's codes for system errors are the negated error numbers; its own tags lie far below.
    void fail(const std::string& step, int code) {
        failWith(step + ": " + averror(code), code < 0 && code > -4096 ? -code : 0);
    }
    void failWith(const std::string& text, int errorNumber = 0) {
        logError("AssetWriter", "❌ {}", text);
        {
            std::lock_guard lock(mutex);
            if (!error) error = AssetWriterError(text, errorNumber);
        }
        AssetWriterStatus expected = AssetWriterStatus::writing;
        status.compare_exchange_strong(expected, AssetWriterStatus::failed);
        if (expected == AssetWriterStatus::unknown) status = AssetWriterStatus::failed;
        wakeInputs();
    }
    void wakeInputs() {
        std::lock_guard lock(mutex);
        for (auto& input : inputs) {
            std::lock_guard inputLock(input->mutex_);
            input->changed_.notify_all();
        }
    }
    bool writing() const { return status.load() == AssetWriterStatus::writing; }

    // MARK: Set-up (on the queue)

    bool open();
    bool openVideoTrack(Track& track);
    bool openX264(Track& track);
    bool openVaapi(Track& track);
    void configureVideoContext(AVCodecContext* c, const VideoOutputSettings& s);
    bool openAudioTrack(Track& track);
    void closeFile(bool removeFile);

    // MARK: Media (on the queue)

    void encodeVideo(Track& track, const std::shared_ptr<const VideoFrame>& frame);
    void encodeAudio(Track& track, const AudioBuffer& buffer);
    void feedAudio(Track& track, const float* samples, int64_t frames, const AudioFormat& format);
    void sendAudioFrames(Track& track, bool final);
    bool send(Track& track, AVFrame* frame);
    bool drain(Track& track);
    void finishTrack(Track& track);
    void finish();
};

}  // namespace detail

using detail::AssetWriterImpl;
using detail::Track;

// MARK: - Input

AssetWriterInput::AssetWriterInput(MediaType type, size_t bound) : mediaType_(type), bound_(bound) {}

bool AssetWriterInput::isReadyForMoreMediaData() const {
    auto writer = writer_.lock();
    if (!writer || !writer->writing() || finished_) return false;
    std::lock_guard lock(mutex_);
    return pending_ < bound_;
}

bool AssetWriterInput::waitUntilReadyForMoreMediaData() const {
    auto writer = writer_.lock();
    if (!writer) return false;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return pending_ < bound_ || !writer->writing() || finished_; });
    return pending_ < bound_ && writer->writing() && !finished_;
}

bool AssetWriterInput::reserveSlot() {
    std::lock_guard lock(mutex_);
    if (pending_ >= bound_) return false;
    ++pending_;
    return true;
}

void AssetWriterInput::releaseSlot() {
    std::lock_guard lock(mutex_);
    if (pending_ > 0) --pending_;
    changed_.notify_all();
}

bool AssetWriterInput::append(std::shared_ptr<const VideoFrame> frame) {
    auto writer = writer_.lock();
    if (!writer || mediaType_ != MediaType::video || !frame || finished_ || !writer->writing()) return false;
    if (frame->width() != width_ || frame->height() != height_) {
        if (shouldLog(writer->refusedAppends))
            logWarning("AssetWriter", "⚠️ Frame {}x{} does not fit the {}x{} track ({} refused so far)",
                       frame->width(), frame->height(), width_, height_, writer->refusedAppends.load());
        return false;
    }
    if (!reserveSlot()) return false;
    if (frame->format() == PixelFormat::BGRA || frame->fullRange()) {
        // Encoders take limited-range BT.709 NV12. Up to the bound wait in the queue, and the encoder
        // copies the picture in, so the pool stays that small.
        try {
            if (!nv12Pool_) nv12Pool_ = FramePool::make(PixelFormat::NV12, width_, height_, bound_ + 2);
            auto converted = nv12Pool_->acquire();
            if (frame->format() == PixelFormat::BGRA)
                PixelConversion::bgraToNV12(*frame, *converted);
            else
                PixelConversion::nv12ToLimitedRange(*frame, *converted);
            frame = std::move(converted);
        } catch (const std::exception& error) {
            // Out of memory for a frame: refuse this one, as when the queue is full, and keep going.
            if (shouldLog(writer->refusedAppends))
                logWarning("AssetWriter", "⚠️ Cannot convert a frame: {} ({} refused so far)",
                           error.what(), writer->refusedAppends.load());
            releaseSlot();
            return false;
        }
    }
    AssetWriterImpl* impl = writer.get();
    const size_t index = trackIndex_;
    writer->queue.async([impl, index, frame = std::move(frame)] {
        Track& track = *impl->tracks[index];
        if (impl->writing() && !track.finished) impl->encodeVideo(track, frame);
        if (auto input = track.input.lock()) input->releaseSlot();
    });
    return true;
}

bool AssetWriterInput::append(const AudioBuffer& buffer) {
    auto writer = writer_.lock();
    if (!writer || mediaType_ != MediaType::audio || finished_ || !writer->writing()) return false;
    if (buffer.format.channels <= 0 || buffer.format.channels > 8 || !(buffer.format.sampleRate >= 1000) ||
        !(buffer.format.sampleRate <= 384000) ||
        buffer.samples.size() % static_cast<size_t>(buffer.format.channels)) {
        if (shouldLog(writer->refusedAppends))
            logWarning("AssetWriter",
                       "⚠️ Audio buffer with an unusable format ({} Hz, {} channels; {} refused so far)",
                       buffer.format.sampleRate, buffer.format.channels, writer->refusedAppends.load());
        return false;
    }
    if (!reserveSlot()) return false;
    AssetWriterImpl* impl = writer.get();
    const size_t index = trackIndex_;
    writer->queue.async([impl, index, buffer] {
        Track& track = *impl->tracks[index];
        if (impl->writing() && !track.finished) impl->encodeAudio(track, buffer);
        if (auto input = track.input.lock()) input->releaseSlot();
    });
    return true;
}

void AssetWriterInput::markAsFinished() {
    if (finished_.exchange(true)) return;
    {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
    auto writer = writer_.lock();
    if (!writer) return;
    AssetWriterImpl* impl = writer.get();
    const size_t index = trackIndex_;
    writer->queue.async([impl, index] {
        if (impl->format && index < impl->tracks.size() && impl->writing())
            impl->finishTrack(*impl->tracks[index]);
    });
}

// MARK: - Writer

AssetWriter::AssetWriter(std::filesystem::path outputURL)
    : outputURL_(std::move(outputURL)), impl_(std::make_shared<AssetWriterImpl>()) {
    impl_->url = outputURL_;
    // x264's per-encode statistics are informational chatter; keep warnings and errors.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_WARNING);
    });
}

AssetWriter::~AssetWriter() {
    if (impl_->status.load() == AssetWriterStatus::writing) {
        logWarning("AssetWriter", "⚠️ Writer released while writing; finishing the file");
        AssetWriterImpl* impl = impl_.get();
        impl->queue.sync([impl] { impl->finish(); });
    }
    impl_->queue.sync([impl = impl_.get()] { impl->closeFile(false); });
    // Released from inside the writer's own queue (a completion handler): the queue cannot join
    // itself, so let another thread drop the last reference.
    if (impl_->queue.isCurrent()) std::thread([impl = std::move(impl_)] {}).detach();
}

std::shared_ptr<AssetWriterInput> AssetWriter::makeVideoInput(const VideoOutputSettings& settings) {
    auto input = std::shared_ptr<AssetWriterInput>(
        new AssetWriterInput(AssetWriterInput::MediaType::video, kVideoQueueBound));
    input->width_ = settings.width;
    input->height_ = settings.height;
    input->maker_ = impl_.get();
    std::lock_guard lock(impl_->mutex);
    impl_->videoSettings.push_back(settings);
    input->trackIndex_ = impl_->videoSettings.size() - 1;  // provisional: settings slot
    return input;
}

std::shared_ptr<AssetWriterInput> AssetWriter::makeAudioInput(const AudioOutputSettings& settings) {
    auto input = std::shared_ptr<AssetWriterInput>(
        new AssetWriterInput(AssetWriterInput::MediaType::audio, kAudioQueueBound));
    input->maker_ = impl_.get();
    std::lock_guard lock(impl_->mutex);
    impl_->audioSettings.push_back(settings);
    input->trackIndex_ = impl_->audioSettings.size() - 1;
    return input;
}

bool AssetWriter::canAdd(const std::shared_ptr<AssetWriterInput>& input) const {
    if (!input || input->maker_ != impl_.get() || impl_->status.load() != AssetWriterStatus::unknown)
        return false;
    std::lock_guard lock(impl_->mutex);
    if (std::find(impl_->inputs.begin(), impl_->inputs.end(), input) != impl_->inputs.end()) return false;
    if (input->mediaType() == AssetWriterInput::MediaType::video) {
        if (input->trackIndex_ >= impl_->videoSettings.size()) return false;
        const auto& s = impl_->videoSettings[input->trackIndex_];
        return s.codec == VideoOutputSettings::codecH264 && s.width > 0 && s.height > 0 && s.width % 2 == 0 &&
               s.height % 2 == 0 && s.compression.averageBitRate > 0;
    }
    if (input->trackIndex_ >= impl_->audioSettings.size()) return false;
    const auto& a = impl_->audioSettings[input->trackIndex_];
    return a.sampleRate >= 8000 && a.sampleRate <= 96000 && a.channels >= 1 && a.channels <= 2 &&
           a.bitRate > 0;
}

void AssetWriter::add(const std::shared_ptr<AssetWriterInput>& input) {
    if (!canAdd(input)) throw AssetWriterError("Cannot add the input to the writer");
    std::lock_guard lock(impl_->mutex);
    impl_->inputs.push_back(input);
}

void AssetWriter::setMovieFragmentInterval(MediaTime interval) {
    std::lock_guard lock(impl_->mutex);
    impl_->fragmentInterval = interval;
}

MediaTime AssetWriter::movieFragmentInterval() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->fragmentInterval;
}

void AssetWriter::setShouldOptimizeForNetworkUse(bool value) {
    std::lock_guard lock(impl_->mutex);
    impl_->faststart = value;
}

void AssetWriter::setPrefersHardwareEncoder(bool value) {
    std::lock_guard lock(impl_->mutex);
    impl_->prefersHardware = value;
}

bool AssetWriter::startWriting() {
    if (impl_->status.load() != AssetWriterStatus::unknown) return false;
    bool ok = false;
    AssetWriterImpl* impl = impl_.get();
    impl->queue.sync([&] { ok = impl->open(); });
    if (ok) {
        std::lock_guard lock(impl->mutex);
        for (auto& input : impl->inputs) input->writer_ = impl_;
    }
    return ok;
}

void AssetWriter::startSession(MediaTime sourceTime) {
    AssetWriterImpl* impl = impl_.get();
    impl->queue.async([impl, sourceTime] {
        if (!impl->sessionStart) impl->sessionStart = sourceTime;
    });
}

void AssetWriter::endSession(MediaTime sourceTime) {
    AssetWriterImpl* impl = impl_.get();
    impl->queue.async([impl, sourceTime] { impl->sessionEnd = sourceTime; });
}

void AssetWriter::finishWriting(std::function<void()> completion) {
    AssetWriterImpl* impl = impl_.get();
    {
        std::lock_guard lock(impl->mutex);
        for (auto& input : impl->inputs) input->finished_ = true;
    }
    impl->wakeInputs();
    impl->queue.async([impl, completion = std::move(completion)] {
        impl->finish();
        if (completion) completion();
    });
}

void AssetWriter::cancelWriting() {
    AssetWriterImpl* impl = impl_.get();
    const auto previous = impl->status.load();
    if (previous == AssetWriterStatus::completed || previous == AssetWriterStatus::cancelled) return;
    impl->status = AssetWriterStatus::cancelled;
    impl->wakeInputs();
    impl->queue.sync([impl] { impl->closeFile(true); });
}

AssetWriterStatus AssetWriter::status() const {
    return impl_->status.load();
}

std::optional<AssetWriterError> AssetWriter::error() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->error;
}

std::string AssetWriter::videoEncoderName() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->encoderName;
}

// MARK: - Set-up

namespace detail {

bool AssetWriterImpl::open() {
    std::vector<std::shared_ptr<AssetWriterInput>> addedInputs;
    MediaTime fragment;
    bool wantsFaststart;
    {
        std::lock_guard lock(mutex);
        addedInputs = inputs;
        fragment = fragmentInterval;
        wantsFaststart = faststart;
    }
    if (addedInputs.empty()) {
        failWith("Cannot start writing: the writer has no inputs");
        return false;
    }
    std::error_code ec;
    if (std::filesystem::symlink_status(url, ec).type() != std::filesystem::file_type::not_found) {
        failWith("Cannot start writing: a file already exists at " + url.string());
        return false;
    }
    const std::string path = url.string();
    int rc = avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str());
    if (rc < 0 || !format) {
        rc = avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str());
        if (rc < 0 || !format) {
            fail("Cannot create the output container", rc);
            return false;
        }
    }
    packet = av_packet_alloc();
    fragmented = fragment.isNumeric() && fragment.seconds() > 0;

    for (size_t i = 0; i < addedInputs.size(); ++i) {
        auto& input = addedInputs[i];
        auto track = std::make_unique<Track>();
        track->type = input->mediaType();
        track->input = input;
        {
            std::lock_guard lock(mutex);
            if (track->type == AssetWriterInput::MediaType::video)
                track->videoSettings = videoSettings[input->trackIndex_];
            else
                track->audioSettings = audioSettings[input->trackIndex_];
        }
        const bool ok = track->type == AssetWriterInput::MediaType::video ? openVideoTrack(*track)
                                                                          : openAudioTrack(*track);
        if (!ok) {
            closeFile(false);
            return false;
        }
        tracks.push_back(std::move(track));
    }

    rc = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        fail("Cannot open " + path, rc);
        closeFile(false);
        return false;
    }
    fileOpen = true;
    AVDictionary* options = nullptr;
    if (fragmented) {
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set_int(&options, "frag_duration",
                        static_cast<int64_t>(std::llround(fragment.seconds() * 1e6)), 0);
        // Hand every finished fragment to the kernel at once: that is what survives a crash.
        format->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    } else if (wantsFaststart) {
        av_dict_set(&options, "movflags", "faststart", 0);
    }
    rc = avformat_write_header(format, &options);
    av_dict_free(&options);
    if (rc < 0) {
        fail("Cannot write the file header", rc);
        closeFile(true);
        return false;
    }

    // Inputs learn their track only now, so nothing is queued for a track that does not exist.
    for (size_t i = 0; i < addedInputs.size(); ++i) addedInputs[i]->trackIndex_ = i;
    status = AssetWriterStatus::writing;
    return true;
}

void AssetWriterImpl::configureVideoContext(AVCodecContext* c, const VideoOutputSettings& s) {
    const int fps = std::max(1, s.compression.expectedSourceFrameRate);
    c->width = s.width;
    c->height = s.height;
    c->time_base = kVideoTimeBase;
    c->framerate = AVRational{fps, 1};
    c->sample_aspect_ratio = AVRational{1, 1};
    const int64_t bitRate = s.compression.averageBitRate;
    const int level =
        s.compression.level.value_or(VideoEncoderSettings::lowestH264Level(s.width, s.height, fps, bitRate));
    c->bit_rate = bitRate;
    // Peaks up to twice the average, within what the level allows.
    int64_t maxRate = 2 * bitRate;
    int64_t buffer = 2 * bitRate;
    if (const int64_t cap = VideoEncoderSettings::h264LevelMaximumBitRate(level); cap > 0)
        maxRate = std::max(bitRate, std::min(maxRate, cap));
    if (const int64_t cap = VideoEncoderSettings::h264LevelMaximumBuffer(level); cap > 0)
        buffer = std::min(buffer, cap);
    c->rc_max_rate = maxRate;
    c->rc_buffer_size = static_cast<int>(std::min<int64_t>(buffer, INT32_MAX));
    int gop = s.compression.maxKeyFrameInterval > 0 ? s.compression.maxKeyFrameInterval : 2 * fps;
    if (s.compression.maxKeyFrameIntervalDuration && *s.compression.maxKeyFrameIntervalDuration > 0)
        gop = std::min(gop, std::max(1, static_cast<int>(*s.compression.maxKeyFrameIntervalDuration * fps)));
    c->gop_size = gop;
    c->max_b_frames = s.compression.allowFrameReordering ? 2 : 0;
    c->profile = FF_PROFILE_H264_HIGH;
    c->level = level;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
}

bool AssetWriterImpl::openX264(Track& track) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        failWith("Cannot find the libx264 encoder");
        return false;
    }
    track.codec = avcodec_alloc_context3(codec);
    configureVideoContext(track.codec, track.videoSettings);
    track.codec->pix_fmt = AV_PIX_FMT_NV12;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", kX264Preset, 0);
    av_dict_set(&options, "profile", "high", 0);
    if (track.videoSettings.compression.entropyMode == VideoOutputSettings::entropyModeCABAC)
        av_dict_set(&options, "coder", "cabac", 0);
    if (fragmented) {
        // What the encoder holds is lost with the process. x264 by default holds one frame per frame
        // thread (1.5 per core), its rate-control lookahead and a sync lookahead: about 1.1 s at 30 fps
        // on 16 cores, on top of the fragment being written. Slice threads hold no frames, and a tenth
        // of a second of lookahead keeps most of what macroblock-tree rate control gains.
        const int fps = std::max(1, track.videoSettings.compression.expectedSourceFrameRate);
        av_dict_set_int(&options, "rc-lookahead", std::clamp(fps / 10, 1, 10), 0);
        av_dict_set(&options, "x264-params", "sliced-threads=1:sync-lookahead=0", 0);
    }
    const int rc = avcodec_open2(track.codec, codec, &options);
    av_dict_free(&options);
    if (rc < 0) {
        fail("Cannot open the libx264 encoder", rc);
        return false;
    }
    return true;
}

bool AssetWriterImpl::openVaapi(Track& track) {
    glob_t found{};
    const bool hasNode = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    std::string node = hasNode ? found.gl_pathv[0] : "";
    globfree(&found);
    if (!hasNode) return false;
    const AVCodec* codec = avcodec_find_encoder_by_name("h264_vaapi");
    if (!codec) return false;
    AVBufferRef* device = nullptr;
    if (av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, node.c_str(), nullptr, 0) < 0) {
        logInfo("AssetWriter", "VAAPI device {} could not be opened", node);
        return false;
    }
    AVBufferRef* frames = av_hwframe_ctx_alloc(device);
    av_buffer_unref(&device);
    if (!frames) return false;
    auto* framesContext = reinterpret_cast<AVHWFramesContext*>(frames->data);
    framesContext->format = AV_PIX_FMT_VAAPI;
    framesContext->sw_format = AV_PIX_FMT_NV12;
    framesContext->width = track.videoSettings.width;
    framesContext->height = track.videoSettings.height;
    framesContext->initial_pool_size = 16;
    if (av_hwframe_ctx_init(frames) < 0) {
        av_buffer_unref(&frames);
        return false;
    }
    AVCodecContext* c = avcodec_alloc_context3(codec);
    configureVideoContext(c, track.videoSettings);
    c->pix_fmt = AV_PIX_FMT_VAAPI;
    c->hw_frames_ctx = av_buffer_ref(frames);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rc_mode", "VBR", 0);
    if (track.videoSettings.compression.entropyMode == VideoOutputSettings::entropyModeCABAC)
        av_dict_set(&options, "coder", "cabac", 0);
    const int rc = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (rc < 0) {
        logInfo("AssetWriter", "VAAPI encoder unavailable: {}", averror(rc));
        avcodec_free_context(&c);
        av_buffer_unref(&frames);
        return false;
    }
    track.codec = c;
    track.hwFrames = frames;
    return true;
}

bool AssetWriterImpl::openVideoTrack(Track& track) {
    bool hardware;
    {
        std::lock_guard lock(mutex);
        hardware = prefersHardware;
    }
    std::string name;
    if (hardware && openVaapi(track)) {
        name = "h264_vaapi";
    } else if (openX264(track)) {
        name = "libx264";
    } else {
        return false;
    }
    logInfo("AssetWriter", "Video encoder: {} ({}x{}, {} bit/s, level {}.{}{})", name,
            track.videoSettings.width, track.videoSettings.height, track.codec->bit_rate,
            track.codec->level / 10, track.codec->level % 10, fragmented ? ", low delay" : "");
    {
        std::lock_guard lock(mutex);
        if (encoderName.empty()) encoderName = name;
    }
    track.nv12Pool =
        FramePool::make(PixelFormat::NV12, track.videoSettings.width, track.videoSettings.height, 8);
    track.stream = avformat_new_stream(format, nullptr);
    if (!track.stream) {
        failWith("Cannot add a video stream");
        return false;
    }
    avcodec_parameters_from_context(track.stream->codecpar, track.codec);
    track.stream->time_base = track.codec->time_base;
    track.stream->avg_frame_rate = track.codec->framerate;
    return true;
}

bool AssetWriterImpl::openAudioTrack(Track& track) {
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec) {
        failWith("Cannot find the AAC encoder");
        return false;
    }
    const auto& s = track.audioSettings;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    track.codec = c;
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = s.sampleRate;
    av_channel_layout_default(&c->ch_layout, s.channels);
    c->bit_rate = s.bitRate;
    c->time_base = AVRational{1, s.sampleRate};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0) {
        fail("Cannot open the AAC encoder", rc);
        return false;
    }
    track.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, s.channels, c->frame_size * 4);
    track.audioFrame = av_frame_alloc();
    track.audioFrame->format = AV_SAMPLE_FMT_FLTP;
    track.audioFrame->sample_rate = s.sampleRate;
    av_channel_layout_copy(&track.audioFrame->ch_layout, &c->ch_layout);
    track.audioFrame->nb_samples = c->frame_size;
    rc = av_frame_get_buffer(track.audioFrame, 0);
    if (rc < 0) {
        fail("Cannot allocate audio frames", rc);
        return false;
    }
    track.stream = avformat_new_stream(format, nullptr);
    if (!track.stream) {
        failWith("Cannot add an audio stream");
        return false;
    }
    avcodec_parameters_from_context(track.stream->codecpar, c);
    track.stream->time_base = c->time_base;
    return true;
}

void AssetWriterImpl::closeFile(bool removeFile) {
    tracks.clear();
    av_packet_free(&packet);
    if (format) {
        if (fileOpen) avio_closep(&format->pb);
        avformat_free_context(format);
        format = nullptr;
    }
    if (removeFile && fileOpen) {
        std::error_code ec;
        std::filesystem::remove(url, ec);
    }
    fileOpen = false;
}

// MARK: - Media

bool AssetWriterImpl::send(Track& track, AVFrame* frame) {
    const int rc = avcodec_send_frame(track.codec, frame);
    if (rc < 0 && rc != AVERROR_EOF) {
        fail(track.type == AssetWriterInput::MediaType::video ? "Video encoding failed"
                                                              : "Audio encoding failed",
             rc);
        return false;
    }
    return drain(track);
}

bool AssetWriterImpl::drain(Track& track) {
    while (true) {
        int rc = avcodec_receive_packet(track.codec, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
            fail("Encoding failed", rc);
            return false;
        }
        if (track.type == AssetWriterInput::MediaType::video && packet->duration <= 0) {
            auto it = track.durations.find(packet->pts);
            if (it != track.durations.end()) packet->duration = it->second;
        }
        if (track.type == AssetWriterInput::MediaType::video)
            track.durations.erase(track.durations.begin(), track.durations.upper_bound(packet->pts));
        av_packet_rescale_ts(packet, track.codec->time_base, track.stream->time_base);
        packet->stream_index = track.stream->index;
        if (fragmented) {
            // Each fragment keeps its tracks apart, so packets go straight to the muxer: waiting to
            // interleave would hold one track's media for as long as the other lags (up to 10 s when
            // a source stops delivering), and a crash would lose it.
            rc = av_write_frame(format, packet);
            av_packet_unref(packet);
        } else {
            rc = av_interleaved_write_frame(format, packet);
        }
        if (rc < 0) {
            fail("Cannot write to " + url.string(), rc);
            return false;
        }
    }
}

namespace {

void releaseFrameReference(void* opaque, uint8_t*) {
    delete static_cast<std::shared_ptr<const VideoFrame>*>(opaque);
}

}  // namespace

void AssetWriterImpl::encodeVideo(Track& track, const std::shared_ptr<const VideoFrame>& frame) {
    if (!sessionStart || !frame->pts.isNumeric()) {
        if (shouldLog(track.droppedOutsideSession))
            logWarning("AssetWriter", "⚠️ Dropping a video frame outside the session ({} so far)",
                       track.droppedOutsideSession);
        return;
    }
    const MediaTime relative = frame->pts - *sessionStart;
    const int64_t pts = relative.convertScale(kVideoTimeBase.den).value;
    std::optional<int64_t> end;
    if (sessionEnd) end = (*sessionEnd - *sessionStart).convertScale(kVideoTimeBase.den).value;
    if (pts < 0 || (end && pts >= *end)) {
        if (shouldLog(track.droppedOutsideSession))
            logWarning("AssetWriter", "⚠️ Dropping a video frame outside the session ({} so far)",
                       track.droppedOutsideSession);
        return;
    }
    if (pts <= track.lastPts) {
        if (shouldLog(track.droppedOutOfOrder))
            logWarning("AssetWriter",
                       "⚠️ Dropping a video frame whose time is not after the previous one ({} so "
                       "far)",
                       track.droppedOutOfOrder);
        return;
    }
    int64_t duration = 0;
    if (frame->duration.isNumeric() && frame->duration.value > 0)
        duration = frame->duration.convertScale(kVideoTimeBase.den).value;
    if (duration <= 0)
        duration = kVideoTimeBase.den / std::max(1, track.videoSettings.compression.expectedSourceFrameRate);
    if (end) duration = std::min(duration, *end - pts);
    track.lastPts = pts;
    track.durations[pts] = duration;

    // Inputs convert as they append; this covers any frame that reaches here unconverted.
    std::shared_ptr<const VideoFrame> nv12 = frame;
    if (frame->format() == PixelFormat::BGRA || frame->fullRange()) {
        auto converted = track.nv12Pool->acquire();
        if (frame->format() == PixelFormat::BGRA)
            PixelConversion::bgraToNV12(*frame, *converted);
        else
            PixelConversion::nv12ToLimitedRange(*frame, *converted);
        nv12 = std::move(converted);
    }

    AVFrame* av = av_frame_alloc();
    av->format = AV_PIX_FMT_NV12;
    av->width = nv12->width();
    av->height = nv12->height();
    av->pts = pts;
    av->color_primaries = AVCOL_PRI_BT709;
    av->color_trc = AVCOL_TRC_BT709;
    av->colorspace = AVCOL_SPC_BT709;
    av->color_range = AVCOL_RANGE_MPEG;
    for (int plane = 0; plane < 2; ++plane) {
        av->data[plane] = const_cast<uint8_t*>(nv12->data(plane));
        av->linesize[plane] = nv12->stride(plane);
    }
    // The encoder may keep the picture past this call; the buffer holds the pooled frame until then.
    av->buf[0] = av_buffer_create(const_cast<uint8_t*>(nv12->data(0)), 1, releaseFrameReference,
                                  new std::shared_ptr<const VideoFrame>(nv12), AV_BUFFER_FLAG_READONLY);
    AVFrame* toSend = av;
    AVFrame* hw = nullptr;
    if (track.hwFrames) {
        hw = av_frame_alloc();
        int rc = av_hwframe_get_buffer(track.hwFrames, hw, 0);
        if (rc >= 0) rc = av_hwframe_transfer_data(hw, av, 0);
        if (rc < 0) {
            fail("Cannot upload a frame to the VAAPI encoder", rc);
            av_frame_free(&hw);
            av_frame_free(&av);
            return;
        }
        av_frame_copy_props(hw, av);
        toSend = hw;
    }
    send(track, toSend);
    av_frame_free(&hw);
    av_frame_free(&av);
}

void AssetWriterImpl::encodeAudio(Track& track, const AudioBuffer& buffer) {
    if (!sessionStart || !buffer.pts.isNumeric()) return;
    const int outRate = track.audioSettings.sampleRate;
    const double inRate = buffer.format.sampleRate;
    const int channels = buffer.format.channels;
    const float* samples = buffer.samples.data();
    int64_t frames = static_cast<int64_t>(buffer.frameCount());
    double startSeconds = (buffer.pts - *sessionStart).seconds();

    // Trim what lies before the session start or after its end.
    if (startSeconds < 0) {
        const int64_t skip =
            std::min<int64_t>(frames, static_cast<int64_t>(std::ceil(-startSeconds * inRate)));
        samples += skip * channels;
        frames -= skip;
        startSeconds += static_cast<double>(skip) / inRate;
    }
    if (sessionEnd) {
        const double endSeconds = (*sessionEnd - *sessionStart).seconds();
        const int64_t keep = static_cast<int64_t>(std::floor((endSeconds - startSeconds) * inRate));
        frames = std::clamp<int64_t>(keep, 0, frames);
    }
    if (frames <= 0) return;

    if (!track.swr || !(track.swrInput == buffer.format)) {
        if (track.swr) {
            // Format change: let the old converter empty itself first.
            feedAudio(track, nullptr, 0, track.swrInput);
            swr_free(&track.swr);
        }
        AVChannelLayout inLayout, outLayout;
        av_channel_layout_default(&inLayout, channels);
        av_channel_layout_default(&outLayout, track.audioSettings.channels);
        int rc = swr_alloc_set_opts2(&track.swr, &outLayout, AV_SAMPLE_FMT_FLTP, outRate, &inLayout,
                                     AV_SAMPLE_FMT_FLT, static_cast<int>(std::lround(inRate)), 0, nullptr);
        if (rc >= 0) rc = swr_init(track.swr);
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        if (rc < 0) {
            fail("Cannot convert the audio", rc);
            return;
        }
        track.swrInput = buffer.format;
    }

    // Place the samples at their time: fill a gap with silence, drop an overlap.
    const int64_t desired = std::llround(startSeconds * outRate);
    if (track.originOut == INT64_MIN) {
        track.originOut = desired;
    } else {
        const int64_t expected = track.originOut + track.producedOut + swr_get_delay(track.swr, outRate);
        const int64_t difference = desired - expected;
        if (std::abs(difference) > static_cast<int64_t>(kAudioDriftTolerance * outRate)) {
            if (shouldLog(track.realigned))
                logWarning("AssetWriter", "⚠️ Audio realigned by {} samples ({} so far)", difference,
                           track.realigned);
            const int64_t inputFrames =
                static_cast<int64_t>(std::llround(std::abs(difference) * inRate / outRate));
            if (difference > 0) {
                std::vector<float> silence(
                    static_cast<size_t>(std::min<int64_t>(inputFrames, 10 * 48000)) * channels, 0.f);
                feedAudio(track, silence.data(), static_cast<int64_t>(silence.size()) / channels,
                          buffer.format);
            } else {
                const int64_t skip = std::min(frames, inputFrames);
                samples += skip * channels;
                frames -= skip;
            }
        }
    }
    if (frames > 0) feedAudio(track, samples, frames, buffer.format);
    sendAudioFrames(track, false);
}

void AssetWriterImpl::feedAudio(Track& track, const float* samples, int64_t frames, const AudioFormat&) {
    if (!track.swr) return;
    const int outChannels = track.audioSettings.channels;
    const int capacity = swr_get_out_samples(track.swr, static_cast<int>(frames));
    if (capacity <= 0) return;
    track.scratch.resize(static_cast<size_t>(outChannels));
    uint8_t* planes[8] = {};
    for (int c = 0; c < outChannels; ++c) {
        if (track.scratch[c].size() < static_cast<size_t>(capacity))
            track.scratch[c].resize(static_cast<size_t>(capacity));
        planes[c] = reinterpret_cast<uint8_t*>(track.scratch[c].data());
    }
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    const int produced =
        swr_convert(track.swr, planes, capacity, samples ? in : nullptr, static_cast<int>(frames));
    if (produced < 0) {
        fail("Cannot convert the audio", produced);
        return;
    }
    if (produced > 0) {
        if (av_audio_fifo_write(track.fifo, reinterpret_cast<void**>(planes), produced) < produced) {
            failWith("Cannot buffer the audio");
            return;
        }
        track.producedOut += produced;
    }
}

void AssetWriterImpl::sendAudioFrames(Track& track, bool final) {
    const int frameSize = track.codec->frame_size;
    const bool smallLast = track.codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    while (writing()) {
        const int available = av_audio_fifo_size(track.fifo);
        if (available <= 0 || (available < frameSize && !final)) return;
        AVFrame* f = track.audioFrame;
        if (av_frame_make_writable(f) < 0) {
            failWith("Cannot allocate audio frames");
            return;
        }
        const int take = std::min(available, frameSize);
        f->nb_samples = frameSize;
        if (av_audio_fifo_read(track.fifo, reinterpret_cast<void**>(f->data), take) < take) {
            failWith("Cannot buffer the audio");
            return;
        }
        if (take < frameSize) {
            // The tail: a short last frame where the encoder takes one, else padded with silence.
            if (smallLast) {
                f->nb_samples = take;
            } else {
                for (int c = 0; c < track.audioSettings.channels; ++c)
                    std::fill_n(reinterpret_cast<float*>(f->data[c]) + take, frameSize - take, 0.f);
            }
        }
        f->pts = track.originOut + track.sentOut;
        track.sentOut += take;
        if (!send(track, f)) return;
    }
}

void AssetWriterImpl::finishTrack(Track& track) {
    if (track.finished) return;
    track.finished = true;
    if (!writing()) return;
    if (track.type == AssetWriterInput::MediaType::audio) {
        if (track.swr) feedAudio(track, nullptr, 0, track.swrInput);
        sendAudioFrames(track, true);
    }
    send(track, nullptr);
}

void AssetWriterImpl::finish() {
    if (!format || !writing()) {
        if (status.load() == AssetWriterStatus::failed) closeFile(false);
        return;
    }
    for (auto& track : tracks) finishTrack(*track);
    if (writing()) {
        const int rc = av_write_trailer(format);
        if (rc < 0) fail("Cannot finish " + url.string(), rc);
    }
    const bool ok = writing();
    closeFile(false);
    if (ok) {
        status = AssetWriterStatus::completed;
        wakeInputs();
    }
}

}  // namespace detail

}  // namespace doziv
