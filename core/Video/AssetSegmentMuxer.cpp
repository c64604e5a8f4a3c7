#include "Video/AssetSegmentMuxer.h"

#include "Utilities/Log.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace doziv {

MuxError MuxError::segmentNotFound(const std::filesystem::path& url) {
    return {MuxErrorCode::segmentNotFound, "Segment not found: " + url.string()};
}
MuxError MuxError::exportFailed(const std::string& underlying) {
    return {MuxErrorCode::exportFailed, "Export failed: " + underlying};
}
MuxError MuxError::compositionFailed(const std::string& message) {
    return {MuxErrorCode::compositionFailed, "Composition failed: " + message};
}
MuxError MuxError::noSegments() {
    return {MuxErrorCode::noSegments, "No segments to mux"};
}

namespace {

std::string averror(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;
struct OutputCloser {
    void operator()(AVFormatContext* c) const {
        if (c->pb) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

Input openSegment(const std::filesystem::path& path) {
    AVFormatContext* raw = nullptr;
    if (int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); rc < 0)
        throw MuxError::exportFailed(fmt::format("cannot open {}: {}", path.string(), averror(rc)));
    Input input(raw);
    if (int rc = avformat_find_stream_info(raw, nullptr); rc < 0)
        throw MuxError::exportFailed(fmt::format("cannot read {}: {}", path.string(), averror(rc)));
    return input;
}

int firstStream(const AVFormatContext* c, AVMediaType type) {
    for (unsigned i = 0; i < c->nb_streams; ++i)
        if (c->streams[i]->codecpar->codec_type == type) return static_cast<int>(i);
    return -1;
}

bool sameEncoding(const AVCodecParameters* a, const AVCodecParameters* b) {
    return a->codec_id == b->codec_id && a->width == b->width && a->height == b->height &&
           a->sample_rate == b->sample_rate && a->ch_layout.nb_channels == b->ch_layout.nb_channels;
}

// One track of the joined file: where its packets go and the last decode time written.
struct Track {
    AVStream* out = nullptr;
    int64_t lastDts = std::numeric_limits<int64_t>::min();
};

}  // namespace

MuxResult AssetSegmentMuxer::muxSegments(const std::vector<RecordingSegment>& segments,
                                         const std::filesystem::path& outputURL,
                                         const std::string& fileType) {
    std::vector<RecordingSegment> completed;
    for (const auto& s : segments)
        if (s.status() == RecordingSegment::SegmentStatus::completed) completed.push_back(s);
    if (completed.empty()) throw MuxError::noSegments();

    if (completed.size() == 1) {
        const auto& only = completed.front();
        if (only.fileURL() != outputURL) {
            std::error_code ec;
            std::filesystem::rename(only.fileURL(), outputURL, ec);
            if (ec == std::errc::cross_device_link) {
                std::filesystem::copy_file(only.fileURL(), outputURL,
                                           std::filesystem::copy_options::overwrite_existing);
                std::filesystem::remove(only.fileURL());
            } else if (ec) {
                throw std::filesystem::filesystem_error("Cannot move the segment", only.fileURL(), outputURL,
                                                        ec);
            }
        }
        return {outputURL, only.duration().value_or(0), only.videoFramesWritten(), only.audioSamplesWritten(),
                1};
    }

    std::stable_sort(completed.begin(), completed.end(),
                     [](const auto& a, const auto& b) { return a.segmentNumber() < b.segmentNumber(); });
    // Every segment is found and opened before anything is written.
    std::vector<Input> inputs;
    for (const auto& s : completed) {
        if (!std::filesystem::exists(s.fileURL())) throw MuxError::segmentNotFound(s.fileURL());
        inputs.push_back(openSegment(s.fileURL()));
    }

    const std::filesystem::path temporary = outputURL.string() + ".joining";
    const char* format = fileType == "mp4" ? "mp4" : "mov";
    AVFormatContext* rawOutput = nullptr;
    if (avformat_alloc_output_context2(&rawOutput, nullptr, format, temporary.c_str()) < 0 || !rawOutput)
        throw MuxError::compositionFailed("Failed to create export session");
    Output output(rawOutput);

    // The joined file's tracks take the encoding of the first segment that has each.
    Track video, audio;
    const AVCodecParameters* videoParameters = nullptr;
    const AVCodecParameters* audioParameters = nullptr;
    for (const auto& input : inputs) {
        const int v = firstStream(input.get(), AVMEDIA_TYPE_VIDEO),
                  a = firstStream(input.get(), AVMEDIA_TYPE_AUDIO);
        if (v >= 0) {
            const auto* p = input->streams[v]->codecpar;
            if (!videoParameters) {
                videoParameters = p;
                video.out = avformat_new_stream(output.get(), nullptr);
                if (!video.out || avcodec_parameters_copy(video.out->codecpar, p) < 0)
                    throw MuxError::compositionFailed("Failed to create video track");
                video.out->codecpar->codec_tag = 0;
                video.out->time_base = input->streams[v]->time_base;
            } else if (!sameEncoding(videoParameters, p)) {
                throw MuxError::compositionFailed("The segments' video encodings differ");
            }
        }
        if (a >= 0) {
            const auto* p = input->streams[a]->codecpar;
            if (!audioParameters) {
                audioParameters = p;
                audio.out = avformat_new_stream(output.get(), nullptr);
                if (!audio.out || avcodec_parameters_copy(audio.out->codecpar, p) < 0)
                    throw MuxError::compositionFailed("Failed to create audio track");
                audio.out->codecpar->codec_tag = 0;
                audio.out->time_base = input->streams[a]->time_base;
            } else if (!sameEncoding(audioParameters, p)) {
                throw MuxError::compositionFailed("The segments' audio encodings differ");
            }
        }
    }

    auto fail = [&](const std::string& why) {
        output.reset();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw MuxError::exportFailed(why);
    };
    if (int rc = avio_open(&output->pb, temporary.c_str(), AVIO_FLAG_WRITE); rc < 0) fail(averror(rc));
    if (int rc = avformat_write_header(output.get(), nullptr); rc < 0) fail(averror(rc));

    // Insertion point: where the next segment begins, in microseconds of the joined file.
    int64_t insertionPoint = 0;
    MuxResult result;
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    for (size_t i = 0; i < inputs.size(); ++i) {
        AVFormatContext* in = inputs[i].get();
        const int v = firstStream(in, AVMEDIA_TYPE_VIDEO), a = firstStream(in, AVMEDIA_TYPE_AUDIO);
        // Each segment is laid down from its own time zero; an encoder's priming before zero (an audio
        // packet stamped below it) leads only the first segment, later it would overlap the one before.
        const int64_t start = 0;
        int64_t end = start;
        while (av_read_frame(in, packet.get()) >= 0) {
            Track* track = packet->stream_index == v ? &video : packet->stream_index == a ? &audio : nullptr;
            if (!track || !track->out) {
                av_packet_unref(packet.get());
                continue;
            }
            const AVRational inBase = in->streams[packet->stream_index]->time_base;
            const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (i > 0 && pts != AV_NOPTS_VALUE && pts < 0) {
                av_packet_unref(packet.get());
                continue;
            }
            if (pts != AV_NOPTS_VALUE)
                end =
                    std::max(end, av_rescale_q(pts + packet->duration, inBase, AVRational{1, AV_TIME_BASE}));
            const int64_t shift = av_rescale_q(insertionPoint - start, AVRational{1, AV_TIME_BASE}, inBase);
            if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
            if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
            av_packet_rescale_ts(packet.get(), inBase, track->out->time_base);
            // Decode times keep rising across a joint (a first packet may lie a tick early).
            if (packet->dts != AV_NOPTS_VALUE) {
                if (packet->dts <= track->lastDts) packet->dts = track->lastDts + 1;
                if (packet->pts != AV_NOPTS_VALUE && packet->pts < packet->dts) packet->pts = packet->dts;
                track->lastDts = packet->dts;
            }
            packet->stream_index = track->out->index;
            packet->pos = -1;
            if (int rc = av_interleaved_write_frame(output.get(), packet.get()); rc < 0) fail(averror(rc));
        }
        insertionPoint += end - start;
        result.totalVideoFrames += completed[i].videoFramesWritten();
        result.totalAudioSamples += completed[i].audioSamplesWritten();
    }
    if (int rc = av_write_trailer(output.get()); rc < 0) fail(averror(rc));
    output.reset();
    inputs.clear();
    std::error_code ec;
    std::filesystem::rename(temporary, outputURL, ec);
    if (ec) fail(ec.message());

    for (const auto& s : completed) {
        if (s.fileURL() == outputURL) continue;
        std::error_code ignored;
        std::filesystem::remove(s.fileURL(), ignored);  // a file that stays does not fail the join
    }
    result.outputURL = outputURL;
    result.totalDuration = static_cast<double>(insertionPoint) / AV_TIME_BASE;
    result.segmentsProcessed = static_cast<int64_t>(completed.size());
    logInfo("AssetSegmentMuxer", "Joined {} segments into {} ({:.3f} s)", result.segmentsProcessed,
            outputURL.string(), result.totalDuration);
    return result;
}

}  // namespace doziv
