#include "Render/ZoomMasterAudioMixdown.h"

#include "Render/CancellationError.h"
#include "Utilities/FileSystem.h"
#include "Utilities/Log.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace doziv {

MixdownError MixdownError::exportFailed(const std::string& message, bool diskFull) {
    return {MixdownErrorCode::exportFailed, message, diskFull};
}
MixdownError MixdownError::noAudioTrack() {
    return {MixdownErrorCode::noAudioTrack, "The recording has no audio track", false};
}

namespace ZoomMasterAudioMixdown {

namespace {

constexpr std::string_view category = "ZoomMasterAudioMixdown";
constexpr double rampDuration = 0.02;

struct ResamplerFree {
    void operator()(SwrContext* c) const { swr_free(&c); }
};

// One audio track on its way into the mix: decoded, converted to the mix's rate and channels,
// queued as interleaved float.
struct Track {
    int streamIndex = 0;
    media::CodecContext decoder;
    std::unique_ptr<SwrContext, ResamplerFree> resampler;
    std::deque<float> queue;
    bool started = false;
    bool ended = false;
};

void check(int rc, std::string_view what) {
    if (rc < 0) {
        const auto error = media::fileError(what, rc);
        throw MixdownError::exportFailed(error.description(), error.isDiskFull());
    }
}

class MixWriter {
public:
    MixWriter(const std::filesystem::path& path, int rate, int channels) : channels_(channels) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        encoder_.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!encoder_) throw MixdownError::exportFailed("export session unavailable");
        encoder_->sample_rate = rate;
        encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&encoder_->ch_layout, channels);
        encoder_->bit_rate = channels == 1 ? 128000 : 192000;
        encoder_->time_base = AVRational{1, rate};
        AVFormatContext* raw = nullptr;
        check(avformat_alloc_output_context2(&raw, nullptr, "ipod", path.c_str()),
              "Cannot create the mixdown");
        output_.reset(raw);
        if (output_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(encoder_.get(), codec, nullptr), "Cannot open the AAC encoder");
        stream_ = avformat_new_stream(raw, nullptr);
        if (!stream_) throw MixdownError::exportFailed("export session unavailable");
        check(avcodec_parameters_from_context(stream_->codecpar, encoder_.get()),
              "Cannot create the mixdown");
        stream_->time_base = encoder_->time_base;
        check(avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE), "Cannot create the mixdown");
        check(avformat_write_header(output_.get(), nullptr), "Cannot write the mixdown");
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
    }

    int frameSize() const { return encoder_->frame_size > 0 ? encoder_->frame_size : 1024; }

    // `frames` interleaved frames.
    void write(const float* samples, int frames) {
        frame_->nb_samples = frames;
        frame_->format = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_copy(&frame_->ch_layout, &encoder_->ch_layout);
        frame_->sample_rate = encoder_->sample_rate;
        check(av_frame_get_buffer(frame_.get(), 0), "Cannot mix the audio");
        for (int c = 0; c < channels_; ++c) {
            auto* plane = reinterpret_cast<float*>(frame_->data[c]);
            for (int i = 0; i < frames; ++i) plane[i] = samples[i * channels_ + c];
        }
        frame_->pts = written_;
        written_ += frames;
        check(avcodec_send_frame(encoder_.get(), frame_.get()), "Cannot encode the mixdown");
        av_frame_unref(frame_.get());
        drain();
    }

    void finish() {
        check(avcodec_send_frame(encoder_.get(), nullptr), "Cannot encode the mixdown");
        drain();
        check(av_write_trailer(output_.get()), "Cannot write the mixdown");
        check(avio_closep(&output_->pb), "Cannot write the mixdown");
    }

private:
    void drain() {
        while (true) {
            const int rc = avcodec_receive_packet(encoder_.get(), packet_.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            check(rc, "Cannot encode the mixdown");
            av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            check(av_interleaved_write_frame(output_.get(), packet_.get()), "Cannot write the mixdown");
        }
    }

    int channels_;
    media::CodecContext encoder_;
    media::OutputContext output_;
    AVStream* stream_ = nullptr;
    media::Frame frame_;
    media::Packet packet_;
    int64_t written_ = 0;
};

class Mixer {
public:
    Mixer(AVFormatContext* input, const std::vector<int>& streams, const ZoomAudioEdit& edit,
          bool appliesEdit)
        : input_(input), edit_(edit), appliesEdit_(appliesEdit) {
        for (int index : streams) {
            Track track;
            track.streamIndex = index;
            track.decoder = media::openDecoder(input->streams[index]);
            const auto& p = *input->streams[index]->codecpar;
            rate_ = std::max(rate_, p.sample_rate);
            channels_ = std::max(channels_, std::min(p.ch_layout.nb_channels, 2));
            tracks_.push_back(std::move(track));
        }
        if (rate_ <= 0) rate_ = 48000;
        if (channels_ <= 0) channels_ = 1;
        for (auto& track : tracks_) {
            AVChannelLayout out{};
            av_channel_layout_default(&out, channels_);
            SwrContext* raw = nullptr;
            const auto* d = track.decoder.get();
            AVChannelLayout in{};
            if (d->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&in, d->ch_layout.nb_channels);
            else
                av_channel_layout_copy(&in, &d->ch_layout);
            check(swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_FLT, rate_, &in, d->sample_fmt,
                                      d->sample_rate, 0, nullptr),
                  "Cannot convert the audio");
            track.resampler.reset(raw);
            av_channel_layout_uninit(&in);
            check(swr_init(raw), "Cannot convert the audio");
        }
    }

    int rate() const { return rate_; }
    int channels() const { return channels_; }

    void run(MixWriter& writer, const CancellationToken& token) {
        media::Packet packet(av_packet_alloc());
        media::Frame frame(av_frame_alloc());
        const int chunk = writer.frameSize();
        while (true) {
            if (token && token()) throw CancellationError();
            const int rc = av_read_frame(input_, packet.get());
            if (rc == AVERROR_EOF) break;
            check(rc, "Cannot read the recording");
            for (auto& track : tracks_)
                if (track.streamIndex == packet->stream_index) decode(track, packet.get(), frame.get());
            av_packet_unref(packet.get());
            mix(writer, chunk, false);
        }
        for (auto& track : tracks_) {
            decode(track, nullptr, frame.get());
            track.ended = true;
        }
        mix(writer, chunk, true);
    }

private:
    void decode(Track& track, AVPacket* packet, AVFrame* frame) {
        if (avcodec_send_packet(track.decoder.get(), packet) < 0) return;  // a damaged packet is left out
        while (avcodec_receive_frame(track.decoder.get(), frame) >= 0) {
            if (!track.started) {
                track.started = true;
                // A track that starts late is preceded by silence, so the tracks stay aligned.
                const AVRational base = input_->streams[track.streamIndex]->time_base;
                const int64_t pts = frame->best_effort_timestamp;
                if (pts != AV_NOPTS_VALUE && pts > 0) {
                    const auto lead = static_cast<size_t>(std::llround(pts * av_q2d(base) * rate_));
                    track.queue.insert(track.queue.end(), lead * static_cast<size_t>(channels_), 0.0f);
                }
            }
            const int capacity = swr_get_out_samples(track.resampler.get(), frame->nb_samples);
            std::vector<float> converted(static_cast<size_t>(std::max(capacity, 0)) *
                                         static_cast<size_t>(channels_));
            uint8_t* out[] = {reinterpret_cast<uint8_t*>(converted.data())};
            const int got = swr_convert(track.resampler.get(), out, capacity,
                                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame);
            if (got > 0)
                track.queue.insert(track.queue.end(), converted.begin(), converted.begin() + got * channels_);
        }
    }

    // Writes whole chunks while every track that is still running has one queued; at the end, all.
    void mix(MixWriter& writer, int chunk, bool final) {
        while (true) {
            size_t available = SIZE_MAX, longest = 0;
            for (const auto& track : tracks_) {
                const size_t frames = track.queue.size() / static_cast<size_t>(channels_);
                longest = std::max(longest, frames);
                if (!track.ended) available = std::min(available, frames);
            }
            if (available == SIZE_MAX) available = longest;
            size_t frames = std::min<size_t>(available, static_cast<size_t>(chunk));
            if (frames == 0 || (!final && frames < static_cast<size_t>(chunk))) return;
            buffer_.assign(frames * static_cast<size_t>(channels_), 0.0f);
            for (auto& track : tracks_) {
                const size_t take = std::min(track.queue.size(), buffer_.size());
                for (size_t i = 0; i < take; ++i) buffer_[i] += track.queue[i];
                track.queue.erase(track.queue.begin(), track.queue.begin() + static_cast<ptrdiff_t>(take));
            }
            if (appliesEdit_)
                for (size_t f = 0; f < frames; ++f) {
                    const double gain =
                        gainAt(edit_, static_cast<double>(position_ + static_cast<int64_t>(f)) / rate_);
                    for (int c = 0; c < channels_; ++c)
                        buffer_[f * channels_ + c] *= static_cast<float>(gain);
                }
            for (auto& v : buffer_) v = std::clamp(v, -1.0f, 1.0f);
            writer.write(buffer_.data(), static_cast<int>(frames));
            position_ += static_cast<int64_t>(frames);
        }
    }

    AVFormatContext* input_;
    ZoomAudioEdit edit_;
    bool appliesEdit_;
    std::vector<Track> tracks_;
    int rate_ = 0, channels_ = 0;
    std::vector<float> buffer_;
    int64_t position_ = 0;
};

}  // namespace

double gainAt(const ZoomAudioEdit& edit, double seconds) {
    const double volume = edit.volume;
    if (volume <= 0.001) return std::max(volume, 0.0);
    for (const auto& range : edit.mutedRanges) {
        const double level =
            range.level ? (std::isnan(*range.level) ? 0 : std::clamp(*range.level, 0.0, 1.0)) : 0;
        const double target = level * volume;
        const double ramp = std::min((range.end - range.start) * 0.25, rampDuration);
        const double fade = ramp > 0 ? ramp : 0;
        const double downStart = std::max(range.start, 0.0), upStart = std::max(range.end - ramp, 0.0);
        if (seconds < downStart || seconds >= upStart + fade) continue;
        if (fade > 0 && seconds < downStart + fade)
            return volume + (target - volume) * (seconds - downStart) / fade;
        if (fade > 0 && seconds >= upStart) return target + (volume - target) * (seconds - upStart) / fade;
        return target;
    }
    return volume;
}

Result resolve(const std::filesystem::path& masterURL, const std::optional<ZoomAudioEdit>& audioEdit,
               const CancellationToken& cancellationToken) {
    if (cancellationToken && cancellationToken()) throw CancellationError();
    media::InputContext input;
    try {
        input = media::openInput(masterURL);
    } catch (const MediaFileError& error) {
        throw MixdownError::exportFailed(error.description());
    }
    std::vector<int> streams;
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            streams.push_back(static_cast<int>(i));
    if (streams.empty()) throw MixdownError::noAudioTrack();

    ZoomAudioEdit edit;
    if (audioEdit) {
        const double duration = input->duration > 0 ? static_cast<double>(input->duration) / AV_TIME_BASE : 0;
        edit = audioEdit->sanitized(duration);
    }
    const bool neutral = edit.isNeutral();
    const int trackCount = static_cast<int>(streams.size());
    if (trackCount == 1 && neutral) return {masterURL, false, false, 1};

    const auto temporary =
        media::temporaryName(fs::privateTemporaryDirectory(), "doziv-analysis-mix-", ".m4a");
    try {
        Mixer mixer(input.get(), streams, edit, !neutral);
        MixWriter writer(temporary, mixer.rate(), mixer.channels());
        mixer.run(writer, cancellationToken);
        writer.finish();
        if (cancellationToken && cancellationToken()) throw CancellationError();
    } catch (const MediaFileError& error) {
        removeTemporaryFile(temporary);
        throw MixdownError::exportFailed(error.description(), error.isDiskFull());
    } catch (...) {
        removeTemporaryFile(temporary);
        throw;
    }
    logDebug(category, "Mixed {} audio tracks into {}", trackCount, temporary.filename().string());
    return {temporary, true, true, trackCount};
}

void removeTemporaryFile(const std::filesystem::path& url) noexcept {
    std::error_code ignored;
    std::filesystem::remove(url, ignored);
}

}  // namespace ZoomMasterAudioMixdown
}  // namespace doziv
