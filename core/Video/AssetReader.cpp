#include "Video/AssetReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <deque>

namespace doziv {

namespace {

std::string averror(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

MediaTime timeOf(int64_t value, AVRational base) {
    if (value == AV_NOPTS_VALUE || base.den <= 0) return MediaTime::invalid();
    if (base.num == 1) return MediaTime(value, base.den);
    return MediaTime(value * base.num, base.den);
}

int swsColorspace(AVColorSpace space) {
    switch (space) {
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
        case AVCOL_SPC_FCC:
            return SWS_CS_ITU601;
        case AVCOL_SPC_SMPTE240M:
            return SWS_CS_SMPTE240M;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return SWS_CS_BT2020;
        default:
            return SWS_CS_ITU709;  // tagged BT.709, or untagged: our files and screen content are 709
    }
}

struct Stream {
    int index = -1;
    AVCodecContext* codec = nullptr;
    std::deque<AVPacket*> packets;
    bool inputEnded = false;
    bool outputEnded = false;
    ~Stream() {
        for (AVPacket* p : packets) av_packet_free(&p);
        avcodec_free_context(&codec);
    }
    void clear() {
        for (AVPacket* p : packets) av_packet_free(&p);
        packets.clear();
        inputEnded = outputEnded = false;
        if (codec) avcodec_flush_buffers(codec);
    }
};

}  // namespace

struct AssetReader::Impl {
    AVFormatContext* format = nullptr;
    std::vector<AssetTrackInfo> tracks;
    Stream video, audio;
    AVFrame* frame = nullptr;
    bool demuxEnded = false;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    AVChannelLayout swrLayout{};
    int swrRate = 0;
    AVSampleFormat swrFormat = AV_SAMPLE_FMT_NONE;
    std::shared_ptr<FramePool> pool;
    std::optional<MediaTime> videoSeekTarget, audioSeekTarget;

    ~Impl() {
        sws_freeContext(sws);
        swr_free(&swr);
        av_channel_layout_uninit(&swrLayout);
        av_frame_free(&frame);
        avformat_close_input(&format);
    }

    void openDecoder(Stream& stream, int index) {
        AVStream* s = format->streams[index];
        const AVCodec* decoder = avcodec_find_decoder(s->codecpar->codec_id);
        if (!decoder)
            throw AssetReaderError("No decoder for " + std::string(avcodec_get_name(s->codecpar->codec_id)));
        stream.codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(stream.codec, s->codecpar);
        stream.codec->pkt_timebase = s->time_base;
        stream.codec->thread_count = 0;
        const int rc = avcodec_open2(stream.codec, decoder, nullptr);
        if (rc < 0) throw AssetReaderError("Cannot open the decoder: " + averror(rc));
        stream.index = index;
    }

    // Reads one packet into the queue of its stream; false at the end of the file.
    bool demuxOne() {
        if (demuxEnded) return false;
        AVPacket* packet = av_packet_alloc();
        const int rc = av_read_frame(format, packet);
        if (rc < 0) {
            av_packet_free(&packet);
            if (rc != AVERROR_EOF) throw AssetReaderError("Cannot read the file: " + averror(rc));
            demuxEnded = true;
            return false;
        }
        if (packet->stream_index == video.index && video.codec)
            video.packets.push_back(packet);
        else if (packet->stream_index == audio.index && audio.codec)
            audio.packets.push_back(packet);
        else
            av_packet_free(&packet);
        return true;
    }

    // The next decoded frame of `stream` into `frame`; false at the end.
    bool decode(Stream& stream) {
        while (!stream.outputEnded) {
            const int rc = avcodec_receive_frame(stream.codec, frame);
            if (rc == 0) return true;
            if (rc == AVERROR_EOF) {
                stream.outputEnded = true;
                return false;
            }
            if (rc != AVERROR(EAGAIN)) throw AssetReaderError("Cannot decode: " + averror(rc));
            if (stream.inputEnded) continue;
            while (stream.packets.empty() && demuxOne()) {
            }
            if (stream.packets.empty()) {
                avcodec_send_packet(stream.codec, nullptr);
                stream.inputEnded = true;
                continue;
            }
            AVPacket* packet = stream.packets.front();
            stream.packets.pop_front();
            const int sent = avcodec_send_packet(stream.codec, packet);
            av_packet_free(&packet);
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA)
                throw AssetReaderError("Cannot decode: " + averror(sent));
        }
        return false;
    }

    std::shared_ptr<VideoFrame> convertVideo() {
        const int w = frame->width, h = frame->height;
        if (!pool || pool->width() != w || pool->height() != h)
            pool = FramePool::make(PixelFormat::BGRA, w, h, 4);
        auto out = pool->acquire();
        sws = sws_getCachedContext(sws, w, h, static_cast<AVPixelFormat>(frame->format), w, h,
                                   AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                   nullptr, nullptr, nullptr);
        if (!sws) throw AssetReaderError("Cannot convert the video frames");
        // swscale assumes BT.601 unless told: give it the file's matrix and range explicitly.
        const int sourceRange = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        sws_setColorspaceDetails(sws, sws_getCoefficients(swsColorspace(frame->colorspace)), sourceRange,
                                 sws_getCoefficients(SWS_CS_ITU709), 1, 0, 1 << 16, 1 << 16);
        uint8_t* dst[4] = {out->data(0), nullptr, nullptr, nullptr};
        int dstStride[4] = {out->stride(0), 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, h, dst, dstStride);
        const AVRational base = format->streams[video.index]->time_base;
        out->pts = timeOf(frame->best_effort_timestamp, base);
        if (frame->pkt_duration > 0) out->duration = timeOf(frame->pkt_duration, base);
        return out;
    }

    AudioBuffer convertAudio() {
        const int channels = frame->ch_layout.nb_channels;
        if (!swr || swrRate != frame->sample_rate || swrFormat != frame->format ||
            av_channel_layout_compare(&swrLayout, &frame->ch_layout) != 0) {
            swr_free(&swr);
            av_channel_layout_uninit(&swrLayout);
            av_channel_layout_copy(&swrLayout, &frame->ch_layout);
            swrRate = frame->sample_rate;
            swrFormat = static_cast<AVSampleFormat>(frame->format);
            int rc = swr_alloc_set_opts2(&swr, &frame->ch_layout, AV_SAMPLE_FMT_FLT, frame->sample_rate,
                                         &frame->ch_layout, swrFormat, frame->sample_rate, 0, nullptr);
            if (rc >= 0) rc = swr_init(swr);
            if (rc < 0) throw AssetReaderError("Cannot convert the audio: " + averror(rc));
        }
        AudioBuffer buffer;
        buffer.format = AudioFormat{static_cast<double>(frame->sample_rate), channels};
        buffer.samples.resize(static_cast<size_t>(frame->nb_samples) * channels);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(buffer.samples.data())};
        // Same rate in and out: the converter holds nothing back.
        const int got = swr_convert(swr, out, frame->nb_samples,
                                    const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (got < 0) throw AssetReaderError("Cannot convert the audio: " + averror(got));
        buffer.samples.resize(static_cast<size_t>(got) * channels);
        const AVRational base = format->streams[audio.index]->time_base;
        const int64_t ts = frame->best_effort_timestamp;
        buffer.pts =
            ts == AV_NOPTS_VALUE
                ? MediaTime::invalid()
                : MediaTime(av_rescale_q(ts, base, AVRational{1, frame->sample_rate}), frame->sample_rate);
        return buffer;
    }
};

AssetReader::AssetReader(const std::filesystem::path& path, bool readsVideo, bool readsAudio,
                         int audioStreamIndex)
    : impl_(std::make_unique<Impl>()) {
    int rc = avformat_open_input(&impl_->format, path.c_str(), nullptr, nullptr);
    if (rc < 0) throw AssetReaderError("Cannot open " + path.string() + ": " + averror(rc));
    rc = avformat_find_stream_info(impl_->format, nullptr);
    if (rc < 0) throw AssetReaderError("Cannot read the tracks of " + path.string() + ": " + averror(rc));
    for (unsigned i = 0; i < impl_->format->nb_streams; ++i) {
        AVStream* s = impl_->format->streams[i];
        AssetTrackInfo info;
        info.streamIndex = static_cast<int>(i);
        info.codecName = avcodec_get_name(s->codecpar->codec_id);
        info.duration = timeOf(s->duration, s->time_base);
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            info.mediaType = AssetTrackInfo::MediaType::video;
            info.width = s->codecpar->width;
            info.height = s->codecpar->height;
            if (s->avg_frame_rate.den > 0) info.nominalFrameRate = av_q2d(s->avg_frame_rate);
        } else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            info.mediaType = AssetTrackInfo::MediaType::audio;
            info.sampleRate = s->codecpar->sample_rate;
            info.channels = s->codecpar->ch_layout.nb_channels;
        } else {
            continue;
        }
        impl_->tracks.push_back(info);
    }
    const int videoIndex = av_find_best_stream(impl_->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int audioIndex = av_find_best_stream(impl_->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audioStreamIndex >= 0) {
        const bool isAudio =
            audioStreamIndex < static_cast<int>(impl_->format->nb_streams) &&
            impl_->format->streams[audioStreamIndex]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        audioIndex = isAudio ? audioStreamIndex : -1;
    }
    if (readsVideo && videoIndex >= 0) impl_->openDecoder(impl_->video, videoIndex);
    if (readsAudio && audioIndex >= 0) impl_->openDecoder(impl_->audio, audioIndex);
    impl_->frame = av_frame_alloc();
}

AssetReader::~AssetReader() = default;

MediaTime AssetReader::duration() const {
    if (impl_->format->duration == AV_NOPTS_VALUE) return MediaTime::invalid();
    return MediaTime(impl_->format->duration, AV_TIME_BASE);
}

const std::vector<AssetTrackInfo>& AssetReader::tracks() const {
    return impl_->tracks;
}

std::optional<AssetTrackInfo> AssetReader::videoTrack() const {
    for (const auto& t : impl_->tracks)
        if (t.mediaType == AssetTrackInfo::MediaType::video) return t;
    return std::nullopt;
}

std::optional<AssetTrackInfo> AssetReader::audioTrack() const {
    for (const auto& t : impl_->tracks)
        if (t.mediaType == AssetTrackInfo::MediaType::audio) return t;
    return std::nullopt;
}

std::shared_ptr<VideoFrame> AssetReader::nextVideoFrame() {
    if (!impl_->video.codec) return nullptr;
    while (impl_->decode(impl_->video)) {
        auto out = impl_->convertVideo();
        av_frame_unref(impl_->frame);
        if (impl_->videoSeekTarget && out->pts.isNumeric()) {
            // Skip frames that end before the target; the one showing at the target is kept.
            const MediaTime end = out->duration.isNumeric() ? out->pts + out->duration : out->pts;
            if (end <= *impl_->videoSeekTarget && !(end == out->pts && out->pts == *impl_->videoSeekTarget))
                continue;
            impl_->videoSeekTarget.reset();
        }
        return out;
    }
    return nullptr;
}

std::optional<AudioBuffer> AssetReader::nextAudioBuffer() {
    if (!impl_->audio.codec) return std::nullopt;
    while (impl_->decode(impl_->audio)) {
        AudioBuffer buffer = impl_->convertAudio();
        av_frame_unref(impl_->frame);
        if (impl_->audioSeekTarget && buffer.pts.isNumeric()) {
            const double rate = buffer.format.sampleRate;
            const int64_t skip =
                static_cast<int64_t>(std::llround((*impl_->audioSeekTarget - buffer.pts).seconds() * rate));
            const int64_t frames = static_cast<int64_t>(buffer.frameCount());
            if (skip >= frames) continue;
            if (skip > 0) {
                buffer.samples.erase(buffer.samples.begin(),
                                     buffer.samples.begin() + skip * buffer.format.channels);
                buffer.pts = buffer.pts + MediaTime(skip, static_cast<int32_t>(rate));
            }
            impl_->audioSeekTarget.reset();
        }
        if (buffer.frameCount() > 0) return buffer;
    }
    return std::nullopt;
}

void AssetReader::seek(MediaTime time) {
    if (!time.isNumeric()) return;
    const int64_t target = time.convertScale(AV_TIME_BASE, MediaTime::Rounding::TowardNegativeInfinity).value;
    const int rc = avformat_seek_file(impl_->format, -1, INT64_MIN, target, target, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) throw AssetReaderError("Cannot seek: " + averror(rc));
    impl_->demuxEnded = false;
    impl_->video.clear();
    impl_->audio.clear();
    if (impl_->video.codec) impl_->videoSeekTarget = time;
    if (impl_->audio.codec) impl_->audioSeekTarget = time;
}

}  // namespace doziv
