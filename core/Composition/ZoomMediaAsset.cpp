#include "Composition/ZoomMediaAsset.h"

#include "Composition/ZoomRenderTiming.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace doziv {

namespace {

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatCloser>;

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

FormatContext openFormat(const std::filesystem::path& path) {
    AVFormatContext* raw = nullptr;
    if (const int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); rc < 0) {
        throw ZoomMediaAssetError(fmt::format("Cannot open {}: {}", path.filename().string(), averror(rc)));
    }
    FormatContext context(raw);
    if (const int rc = avformat_find_stream_info(context.get(), nullptr); rc < 0) {
        throw ZoomMediaAssetError(fmt::format("Cannot read {}: {}", path.filename().string(), averror(rc)));
    }
    return context;
}

// A stream time in the finest timescale that holds it without loss (capped at the 32-bit range).
MediaTime streamTime(int64_t value, AVRational base) {
    if (value == AV_NOPTS_VALUE || base.den <= 0) return MediaTime::invalid();
    if (base.num == 1) return MediaTime(value, base.den);
    return MediaTime::fromSeconds(static_cast<double>(value) * av_q2d(base), 600'000'000);
}

int rotationOf(const AVStream* stream) {
    size_t size = 0;
    const auto* matrix =
        reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    if (!matrix || size < 9 * sizeof(int32_t)) return 0;
    const double degrees = -av_display_rotation_get(matrix);  // counter-clockwise to clockwise
    if (!std::isfinite(degrees)) return 0;
    int rounded = static_cast<int>(std::lround(degrees / 90.0)) * 90 % 360;
    return rounded < 0 ? rounded + 360 : rounded;
}

}  // namespace

ZoomMediaAsset ZoomMediaAsset::open(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw ZoomMediaAssetError(fmt::format("The recording {} is missing.", path.filename().string()));
    }
    const FormatContext context = openFormat(path);
    ZoomMediaAsset asset;
    asset.path_ = path;
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        asset.duration_ = MediaTime(context->duration, AV_TIME_BASE).convertScale(600'000'000);
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const auto type = stream->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        Track track;
        track.streamIndex = static_cast<int>(i);
        track.isVideo = type == AVMEDIA_TYPE_VIDEO;
        const MediaTime start = streamTime(stream->start_time, stream->time_base);
        track.start = start.isNumeric() ? start : MediaTime::zero();
        // A container start before zero (priming) counts from zero.
        if (track.start < MediaTime::zero()) track.start = MediaTime::zero();
        const MediaTime length = streamTime(stream->duration, stream->time_base);
        track.duration = length.isNumeric() ? length : asset.duration_ - track.start;
        asset.tracks_.push_back(track);
        if (track.isVideo && !asset.videoFacts_) {
            VideoFacts facts;
            facts.width = stream->codecpar->width;
            facts.height = stream->codecpar->height;
            facts.rotationDegrees = rotationOf(stream);
            if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) {
                facts.nominalFrameRate = static_cast<float>(av_q2d(stream->avg_frame_rate));
            }
            if (stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0) {
                facts.minimumFrameDuration = MediaTime(stream->r_frame_rate.den, stream->r_frame_rate.num);
            }
            asset.videoFacts_ = facts;
        }
    }
    // The file lasts until its last track ends, a late first sample included.
    if (!asset.duration_.isNumeric()) asset.duration_ = MediaTime::zero();
    for (const auto& track : asset.tracks_) {
        if (track.end().isNumeric()) asset.duration_ = MediaTime::maximum(asset.duration_, track.end());
    }
    return asset;
}

std::optional<ZoomMediaAsset::Track> ZoomMediaAsset::videoTrack() const {
    for (const auto& track : tracks_) {
        if (track.isVideo) return track;
    }
    return std::nullopt;
}

std::vector<ZoomMediaAsset::Track> ZoomMediaAsset::audioTracks() const {
    std::vector<Track> audio;
    for (const auto& track : tracks_) {
        if (!track.isVideo) audio.push_back(track);
    }
    return audio;
}

std::vector<MediaTime> ZoomMediaAsset::sampledFrameDurations(int count) const {
    const auto video = videoTrack();
    if (!video || count <= 0) return {};
    const FormatContext context = openFormat(path_);
    const AVRational base = context->streams[video->streamIndex]->time_base;
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    // Packets arrive in decode order; a window a little larger than asked is sorted into presentation
    // order, which B-frames reorder only locally.
    std::vector<int64_t> times;
    const size_t wanted = static_cast<size_t>(count) + 1;
    while (times.size() < wanted + 16 && av_read_frame(context.get(), packet.get()) >= 0) {
        if (packet->stream_index == video->streamIndex && packet->pts != AV_NOPTS_VALUE) {
            times.push_back(packet->pts);
        }
        av_packet_unref(packet.get());
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (times.size() > wanted) times.resize(wanted);
    std::vector<MediaTime> durations;
    for (size_t i = 1; i < times.size(); ++i) durations.push_back(streamTime(times[i] - times[i - 1], base));
    return durations;
}

std::optional<std::pair<MediaTime, MediaTime>> ZoomMediaAsset::frameSpanBefore(
    const std::filesystem::path& path, int streamIndex, const MediaTime& end) {
    if (!end.isNumeric()) return std::nullopt;
    FormatContext context;
    try {
        context = openFormat(path);
    } catch (const ZoomMediaAssetError&) {
        return std::nullopt;
    }
    if (streamIndex < 0 || static_cast<unsigned>(streamIndex) >= context->nb_streams) return std::nullopt;
    const AVRational base = context->streams[streamIndex]->time_base;
    // Back to a keyframe a few seconds before the end, then every packet's presentation span up to it.
    const double endSeconds = end.seconds();
    const auto seekTo = static_cast<int64_t>(std::max(0.0, endSeconds - 3.0) / av_q2d(base));
    av_seek_frame(context.get(), streamIndex, seekTo, AVSEEK_FLAG_BACKWARD);
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::vector<std::pair<int64_t, int64_t>> spans;  // pts, duration
    while (av_read_frame(context.get(), packet.get()) >= 0) {
        if (packet->stream_index == streamIndex && packet->pts != AV_NOPTS_VALUE) {
            spans.emplace_back(packet->pts, packet->duration);
        }
        av_packet_unref(packet.get());
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = spans.size(); i-- > 0;) {
        const MediaTime start = streamTime(spans[i].first, base);
        if (!(start < end)) continue;
        MediaTime stop = i + 1 < spans.size() ? streamTime(spans[i + 1].first, base)
                                              : streamTime(spans[i].first + spans[i].second, base);
        if (!stop.isNumeric() || !(stop > start)) return std::nullopt;
        return std::pair{start, stop};
    }
    return std::nullopt;
}

double ZoomMediaAsset::resolvedFrameRate() const {
    if (!videoFacts_) return ZoomRenderTiming::defaultFPS;
    if (!ZoomRenderTiming::needsSampling(videoFacts_->nominalFrameRate, videoFacts_->minimumFrameDuration)) {
        return ZoomRenderTiming::resolvedFrameRate(videoFacts_->nominalFrameRate);
    }
    return ZoomRenderTiming::resolvedFrameRate(
        videoFacts_->nominalFrameRate, videoFacts_->minimumFrameDuration,
        sampledFrameDurations(ZoomRenderTiming::maximumSampledDurations));
}

}  // namespace doziv
