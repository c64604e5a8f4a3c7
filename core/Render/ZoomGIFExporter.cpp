#include "Render/ZoomGIFExporter.h"

#include "Render/CancellationError.h"
#include "Render/FrameSampler.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/RecordingOutputGuard.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/Storage/RecordingProjectStorage.h"
#include "Video/AssetReader.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace doziv::ZoomGIFExporter {

namespace {

constexpr std::string_view category = "ZoomGIFExporter";
using Path = std::filesystem::path;
namespace storage = RecordingProjectStorage;

std::string describe(GIFExportErrorCode code) {
    switch (code) {
        case GIFExportErrorCode::emptyVideo:
            return "The video has no readable frames";
        case GIFExportErrorCode::destinationCreationFailed:
            return "Could not create the GIF file";
        case GIFExportErrorCode::finalizeFailed:
            return "Writing the GIF failed";
    }
    return {};
}

int64_t frameStartCentiseconds(int index) {
    return av_rescale(index, 100, frameRate);
}

struct GraphFree {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};

// Palette per frame (palettegen in single mode feeding paletteuse), so frames stream through without
// being held for a global palette; the GIF encoder then stores only what changed from the last frame.
class GIFWriter {
public:
    GIFWriter(const Path& path, int sourceWidth, int sourceHeight, int width, int height, int frameCount)
        : path_(path) {
        graph_.reset(avfilter_graph_alloc());
        if (!graph_) throw ExportError(GIFExportErrorCode::destinationCreationFailed);
        const std::string sourceArguments =
            fmt::format("video_size={}x{}:pix_fmt={}:time_base=1/{}:pixel_aspect=1/1", sourceWidth,
                        sourceHeight, static_cast<int>(AV_PIX_FMT_BGRA), frameRate);
        if (avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in",
                                         sourceArguments.c_str(), nullptr, graph_.get()) < 0 ||
            avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         graph_.get()) < 0)
            throw ExportError(GIFExportErrorCode::destinationCreationFailed);
        const std::string description = fmt::format(
            "scale={}:{}:flags=bicubic,split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:"
            "dither=bayer:bayer_scale=3",
            width, height);
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        const int parsed =
            avfilter_graph_parse_ptr(graph_.get(), description.c_str(), &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (parsed < 0 || avfilter_graph_config(graph_.get(), nullptr) < 0)
            throw ExportError(GIFExportErrorCode::destinationCreationFailed);

        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
        encoder_.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!encoder_) throw ExportError(GIFExportErrorCode::destinationCreationFailed);
        encoder_->width = width;
        encoder_->height = height;
        encoder_->pix_fmt = AV_PIX_FMT_PAL8;
        encoder_->time_base = AVRational{1, frameRate};
        AVFormatContext* raw = nullptr;
        if (avformat_alloc_output_context2(&raw, nullptr, "gif", path.c_str()) < 0 || !raw)
            throw ExportError(GIFExportErrorCode::destinationCreationFailed);
        output_.reset(raw);
        stream_ = avformat_new_stream(raw, nullptr);
        if (!stream_ || avcodec_open2(encoder_.get(), codec, nullptr) < 0 ||
            avcodec_parameters_from_context(stream_->codecpar, encoder_.get()) < 0)
            throw ExportError(GIFExportErrorCode::destinationCreationFailed);
        stream_->time_base = AVRational{1, 100};
        if (avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE | AVIO_FLAG_DIRECT) < 0)
            throw ExportError(GIFExportErrorCode::destinationCreationFailed);
        AVDictionary* options = nullptr;
        av_dict_set(&options, "loop", "0", 0);  // repeat for ever
        av_dict_set_int(&options, "final_delay", frameDelayCentiseconds(std::max(frameCount - 1, 0)), 0);
        const int header = avformat_write_header(output_.get(), &options);
        av_dict_free(&options);
        if (header < 0) throw writeFailure(header);
        frame_.reset(av_frame_alloc());
        filtered_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
    }

    void append(const VideoFrame& picture, int index) {
        frame_->format = AV_PIX_FMT_BGRA;
        frame_->width = picture.width();
        frame_->height = picture.height();
        // The decoded picture is borrowed: the filter copies it before this call returns (scale).
        frame_->data[0] = const_cast<uint8_t*>(picture.data());
        frame_->linesize[0] = picture.stride();
        frame_->pts = index;
        const int rc = av_buffersrc_write_frame(source_, frame_.get());
        frame_->data[0] = nullptr;
        if (rc < 0) throw writeFailure(rc);
        drainFilter();
    }

    void finish() {
        if (int rc = av_buffersrc_add_frame(source_, nullptr); rc < 0) throw writeFailure(rc);
        drainFilter();
        if (int rc = avcodec_send_frame(encoder_.get(), nullptr); rc < 0) throw writeFailure(rc);
        drainEncoder();
        if (int rc = av_write_trailer(output_.get()); rc < 0) throw writeFailure(rc);
        if (int rc = avio_closep(&output_->pb); rc < 0) throw writeFailure(rc);
    }

private:
    static ExportError writeFailure(int rc) {
        const auto error = media::fileError("Writing the GIF failed", rc);
        logError(category, "{}", error.description());
        return ExportError(GIFExportErrorCode::finalizeFailed, error.isDiskFull());
    }

    void drainFilter() {
        while (true) {
            const int rc = av_buffersink_get_frame(sink_, filtered_.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            if (rc < 0) throw writeFailure(rc);
            const int sent = avcodec_send_frame(encoder_.get(), filtered_.get());
            av_frame_unref(filtered_.get());
            if (sent < 0) throw writeFailure(sent);
            drainEncoder();
        }
    }

    void drainEncoder() {
        while (true) {
            const int rc = avcodec_receive_packet(encoder_.get(), packet_.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            if (rc < 0) throw writeFailure(rc);
            // Frame i starts at round(i × 100/12) cs, so delays run 8, 9, 8 cs.
            const int index = static_cast<int>(packet_->pts);
            packet_->pts = packet_->dts = frameStartCentiseconds(index);
            packet_->duration = frameDelayCentiseconds(index);
            packet_->stream_index = stream_->index;
            if (int written = av_interleaved_write_frame(output_.get(), packet_.get()); written < 0)
                throw writeFailure(written);
        }
    }

    Path path_;
    std::unique_ptr<AVFilterGraph, GraphFree> graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    media::CodecContext encoder_;
    media::OutputContext output_;
    AVStream* stream_ = nullptr;
    media::Frame frame_, filtered_;
    media::Packet packet_;
};

}  // namespace

ExportError::ExportError(GIFExportErrorCode code, bool diskFull)
    : TypedError(code, describe(code)), diskFull_(diskFull) {}

int frameDelayCentiseconds(int index) {
    return static_cast<int>(frameStartCentiseconds(index + 1) - frameStartCentiseconds(index));
}

Path exportGIF(const Path& videoURL, const std::optional<Path>& outputURL,
               const std::optional<TimeRange>& timeRange, ProgressCallback progressCallback,
               CancellationToken cancellationToken) {
    auto lease = RecordingProjectOperations::acquire(videoURL, "Export GIF");
    struct LeaseEnd {
        RecordingProjectOperations::LeaseHandle lease;
        ~LeaseEnd() { lease->release(); }
    } leaseEnd{lease};

    const auto reference = storage::referenceFor(videoURL);
    const Path output = outputURL.value_or(Path(videoURL).replace_extension("gif"));
    const RecordingOutputGuard guard(output);

    AssetReader reader(videoURL, true, false);
    const double duration = reader.duration().seconds();
    if (!(duration > 0) || !reader.videoTrack()) throw ExportError(GIFExportErrorCode::emptyVideo);

    double start = 0, length = std::min(duration, maxDuration);
    if (timeRange) {
        start = std::max(timeRange->lower, 0.0);
        length = std::min(std::min(timeRange->upper, duration) - start, maxDuration);
    }
    if (!(length > 0)) throw ExportError(GIFExportErrorCode::emptyVideo);
    const int frameCount = std::max(static_cast<int>(std::floor(length * frameRate)), 1);

    const auto track = *reader.videoTrack();
    const double scale = std::min(
        {1.0, static_cast<double>(maxWidth) / track.width, static_cast<double>(maxWidth) / track.height});
    const int width = std::max(1, static_cast<int>(std::lround(track.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(track.height * scale)));

    if (media::sameFile(output, videoURL)) throw ExportError(GIFExportErrorCode::destinationCreationFailed);
    storage::validateAccess(output);
    const Path temporary = media::temporaryName(guard.parent(), ".doziv-gif-", ".gif");
    storage::validateNewOutput(temporary);

    try {
        GIFWriter writer(temporary, track.width, track.height, width, height, frameCount);
        FrameSampler sampler(reader, start, cancellationToken);
        int appended = 0;
        for (int i = 0; i < frameCount; ++i) {
            if (cancellationToken && cancellationToken()) throw CancellationError();
            const auto picture = sampler.at(start + static_cast<double>(i) / frameRate, 1.0 / 24);
            if (!picture) continue;
            if (picture->width() != track.width || picture->height() != track.height) continue;
            writer.append(*picture, i);
            ++appended;
            if (progressCallback) progressCallback(static_cast<double>(i + 1) / frameCount);
        }
        if (appended == 0) throw ExportError(GIFExportErrorCode::emptyVideo);
        writer.finish();
        if (cancellationToken && cancellationToken()) throw CancellationError();
        storage::validateAccess(videoURL, reference);
        guard.promote(temporary);
    } catch (...) {
        guard.removeTemporaryFile(temporary);
        throw;
    }
    guard.removeTemporaryFile(temporary);
    logInfo(category, "Exported {} ({}x{}, {} frames)", guard.destination().filename().string(), width,
            height, frameCount);
    return guard.destination();
}

}  // namespace doziv::ZoomGIFExporter
