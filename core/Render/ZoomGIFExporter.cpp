#include "Render/ZoomGIFExporter.h"

#include "Render/CancellationError.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/RecordingOutputGuard.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/Storage/RecordingProjectStorage.h"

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
#include <functional>
#include <limits>
#include <memory>
#include <optional>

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
using Graph = std::unique_ptr<AVFilterGraph, GraphFree>;

ExportError writeFailure(int rc) {
    const auto error = media::fileError("Writing the GIF failed", rc);
    logError(category, "{}", error.description());
    return ExportError(GIFExportErrorCode::finalizeFailed, error.isDiskFull());
}

// The decoded picture showing at each of a rising series of times, read forward once from a seek
// to the first. Frames stay as the decoder made them (no conversion of pictures that are skipped).
class FrameSource {
public:
    FrameSource(const Path& video, double start, const CancellationToken& token) : token_(token) {
        input_ = media::openInput(video);
        stream_ = media::firstStream(input_.get(), AVMEDIA_TYPE_VIDEO);
        if (stream_ < 0) throw ExportError(GIFExportErrorCode::emptyVideo);
        decoder_ = media::openDecoder(input_->streams[stream_]);
        base_ = av_q2d(input_->streams[stream_]->time_base);
        const int64_t target = static_cast<int64_t>(std::floor(start / base_));
        avformat_seek_file(input_.get(), stream_, std::numeric_limits<int64_t>::min(), target, target, 0);
        current_.reset(av_frame_alloc());
        next_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        hasNext_ = read(next_.get());
    }

    // Null when no picture shows at `time` within the tolerance.
    const AVFrame* at(double time, double tolerance) {
        while (hasNext_ && seconds(next_.get()) <= time + 1e-6) {
            std::swap(current_, next_);
            hasCurrent_ = true;
            av_frame_unref(next_.get());
            hasNext_ = read(next_.get());
        }
        if (hasCurrent_) {
            if (hasNext_) return current_.get();
            const double end = seconds(current_.get()) + std::max<double>(current_->pkt_duration, 0) * base_;
            return time <= end + tolerance ? current_.get() : nullptr;
        }
        if (hasNext_ && seconds(next_.get()) - time <= tolerance) return next_.get();
        return nullptr;
    }

private:
    double seconds(const AVFrame* frame) const {
        return static_cast<double>(frame->best_effort_timestamp) * base_;
    }

    bool read(AVFrame* frame) {
        while (true) {
            if (token_ && token_()) throw CancellationError();
            const int received = avcodec_receive_frame(decoder_.get(), frame);
            if (received >= 0) {
                if (frame->best_effort_timestamp == AV_NOPTS_VALUE) {
                    av_frame_unref(frame);
                    continue;
                }
                return true;
            }
            if (received == AVERROR_EOF) return false;
            if (ended_) return false;
            const int rc = av_read_frame(input_.get(), packet_.get());
            if (rc < 0) {
                ended_ = true;
                avcodec_send_packet(decoder_.get(), nullptr);
                continue;
            }
            // A packet that does not decode leaves its picture out; the ones around it still show.
            if (packet_->stream_index == stream_ && avcodec_send_packet(decoder_.get(), packet_.get()) < 0)
                logWarning(category, "A frame could not be decoded");
            av_packet_unref(packet_.get());
        }
    }

    const CancellationToken& token_;
    media::InputContext input_;
    int stream_ = -1;
    media::CodecContext decoder_;
    double base_ = 0;
    media::Frame current_, next_;
    media::Packet packet_;
    bool hasCurrent_ = false, hasNext_ = false, ended_ = false;
};

// "scale=…" to the GIF's size, converting to BGRA with the picture's own matrix (BT.709 unless it
// says BT.601) so colours match the video.
std::string scaleFilter(const AVFrame& frame, int width, int height) {
    const bool bt601 = frame.colorspace == AVCOL_SPC_BT470BG || frame.colorspace == AVCOL_SPC_SMPTE170M;
    return fmt::format("scale={}:{}:flags=bicubic:in_color_matrix={}:in_range={},format=bgra", width, height,
                       bt601 ? "bt601" : "bt709", frame.color_range == AVCOL_RANGE_JPEG ? "full" : "limited");
}

// Frames enter the filters stamped with their index, on a 1/12 s clock.
std::string sourceArguments(const AVFrame& frame) {
    return fmt::format("video_size={}x{}:pix_fmt={}:time_base=1/{}:pixel_aspect=1/1", frame.width,
                       frame.height, frame.format, frameRate);
}

// Builds "in -> description -> out" (and, when given, a second input "palette").
struct FilterChain {
    Graph graph;
    AVFilterContext* source = nullptr;
    AVFilterContext* palette = nullptr;
    AVFilterContext* sink = nullptr;
    struct Shape {
        int width, height, format;
    };
    std::optional<Shape> shape;

    FilterChain(const std::string& sourceArgs, const std::string& description, const AVFrame* paletteFrame) {
        graph.reset(avfilter_graph_alloc());
        if (!graph) throw ExportError(GIFExportErrorCode::destinationCreationFailed);
        graph->nb_threads = 0;
        bool ok = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in",
                                               sourceArgs.c_str(), nullptr, graph.get()) >= 0 &&
                  avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                               nullptr, graph.get()) >= 0;
        if (ok && paletteFrame) {
            const std::string args =
                fmt::format("video_size={}x{}:pix_fmt={}:time_base=1/1:pixel_aspect=1/1", paletteFrame->width,
                            paletteFrame->height, paletteFrame->format);
            ok = avfilter_graph_create_filter(&palette, avfilter_get_by_name("buffer"), "palette",
                                              args.c_str(), nullptr, graph.get()) >= 0;
        }
        if (!ok) throw ExportError(GIFExportErrorCode::destinationCreationFailed);
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        if (palette) {
            outputs->next = avfilter_inout_alloc();
            outputs->next->name = av_strdup("palette");
            outputs->next->filter_ctx = palette;
        }
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        const int parsed =
            avfilter_graph_parse_ptr(graph.get(), description.c_str(), &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (parsed < 0 || avfilter_graph_config(graph.get(), nullptr) < 0)
            throw ExportError(GIFExportErrorCode::destinationCreationFailed);
        if (palette) {
            media::Frame copy(av_frame_clone(paletteFrame));
            if (!copy || av_buffersrc_add_frame(palette, copy.get()) < 0 ||
                av_buffersrc_add_frame(palette, nullptr) < 0)
                throw ExportError(GIFExportErrorCode::destinationCreationFailed);
        }
    }

    // False for a frame whose size or format differs from the first (the filters are set up for that).
    bool push(const AVFrame* frame, int64_t pts) {
        if (!shape) shape = {frame->width, frame->height, frame->format};
        if (shape->width != frame->width || shape->height != frame->height || shape->format != frame->format)
            return false;
        media::Frame copy(av_frame_clone(frame));
        if (!copy) throw writeFailure(AVERROR(ENOMEM));
        copy->pts = pts;
        if (int rc = av_buffersrc_add_frame(source, copy.get()); rc < 0) throw writeFailure(rc);
        return true;
    }
    void end() {
        if (int rc = av_buffersrc_add_frame(source, nullptr); rc < 0) throw writeFailure(rc);
    }
};

// Writes the paletted frames as GIF: frame i starts at round(i × 100/12) cs, the file loops for ever.
class GIFWriter {
public:
    GIFWriter(const Path& path, int width, int height, int frameCount) {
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
        if (avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
            throw ExportError(GIFExportErrorCode::destinationCreationFailed);
        AVDictionary* options = nullptr;
        av_dict_set(&options, "loop", "0", 0);  // repeat for ever
        av_dict_set_int(&options, "final_delay", frameDelayCentiseconds(std::max(frameCount - 1, 0)), 0);
        const int header = avformat_write_header(output_.get(), &options);
        av_dict_free(&options);
        if (header < 0) throw writeFailure(header);
        packet_.reset(av_packet_alloc());
    }

    void encode(AVFrame* frame) {
        if (int rc = avcodec_send_frame(encoder_.get(), frame); rc < 0) throw writeFailure(rc);
        while (true) {
            const int rc = avcodec_receive_packet(encoder_.get(), packet_.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            if (rc < 0) throw writeFailure(rc);
            const int index = static_cast<int>(packet_->pts);
            packet_->pts = packet_->dts = frameStartCentiseconds(index);
            packet_->duration = frameDelayCentiseconds(index);
            packet_->stream_index = stream_->index;
            if (int written = av_interleaved_write_frame(output_.get(), packet_.get()); written < 0)
                throw writeFailure(written);
        }
    }

    void finish() {
        encode(nullptr);
        if (int rc = av_write_trailer(output_.get()); rc < 0) throw writeFailure(rc);
        if (int rc = avio_closep(&output_->pb); rc < 0) throw writeFailure(rc);
    }

private:
    media::CodecContext encoder_;
    media::OutputContext output_;
    AVStream* stream_ = nullptr;
    media::Packet packet_;
};

// The clip's frames in order, each with its index; `use` gets the frame showing at start + i / 12.
void forEachFrame(const Path& video, double start, int frameCount, const CancellationToken& token,
                  const std::function<void(const AVFrame&, int)>& use) {
    FrameSource frames(video, start, token);
    for (int i = 0; i < frameCount; ++i) {
        if (token && token()) throw CancellationError();
        if (const AVFrame* frame = frames.at(start + static_cast<double>(i) / frameRate, 1.0 / 24))
            use(*frame, i);
    }
}

void drain(AVFilterContext* sink, AVFrame* into, const std::function<void(AVFrame*)>& use) {
    while (true) {
        const int rc = av_buffersink_get_frame(sink, into);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
        if (rc < 0) throw writeFailure(rc);
        use(into);
        av_frame_unref(into);
    }
}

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

    media::InputContext probe = media::openInput(videoURL);
    const int videoStream = media::firstStream(probe.get(), AVMEDIA_TYPE_VIDEO);
    const double duration = probe->duration > 0 ? static_cast<double>(probe->duration) / AV_TIME_BASE : 0;
    if (!(duration > 0) || videoStream < 0) throw ExportError(GIFExportErrorCode::emptyVideo);
    const int sourceWidth = probe->streams[videoStream]->codecpar->width;
    const int sourceHeight = probe->streams[videoStream]->codecpar->height;
    probe.reset();
    if (sourceWidth <= 0 || sourceHeight <= 0) throw ExportError(GIFExportErrorCode::emptyVideo);

    double start = 0, length = std::min(duration, maxDuration);
    if (timeRange) {
        start = std::max(timeRange->lower, 0.0);
        length = std::min(std::min(timeRange->upper, duration) - start, maxDuration);
    }
    if (!(length > 0)) throw ExportError(GIFExportErrorCode::emptyVideo);
    const int frameCount = std::max(static_cast<int>(std::floor(length * frameRate)), 1);

    const double scale = std::min(
        {1.0, static_cast<double>(maxWidth) / sourceWidth, static_cast<double>(maxWidth) / sourceHeight});
    const int width = std::max(1, static_cast<int>(std::lround(sourceWidth * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(sourceHeight * scale)));

    if (media::sameFile(output, videoURL)) throw ExportError(GIFExportErrorCode::destinationCreationFailed);
    storage::validateAccess(output);
    const Path temporary = media::temporaryName(guard.parent(), ".doziv-gif-", ".gif");
    storage::validateNewOutput(temporary);

    // Two passes over the clip, as the best GIFs are made: the first gathers the colours of every
    // frame into one palette, the second maps the frames onto it. Frames stream through both; none
    // is kept. Progress runs to one half over the first pass.
    auto report = [&](double fraction) {
        if (progressCallback) progressCallback(fraction);
    };
    try {
        media::Frame filtered(av_frame_alloc());
        std::unique_ptr<FilterChain> gather;
        media::Frame palette(av_frame_alloc());
        int readable = 0;
        forEachFrame(videoURL, start, frameCount, cancellationToken, [&](const AVFrame& frame, int i) {
            if (frame.width <= 0 || frame.height <= 0) return;
            if (!gather)
                gather = std::make_unique<FilterChain>(
                    sourceArguments(frame), scaleFilter(frame, width, height) + ",palettegen=stats_mode=full",
                    nullptr);
            if (!gather->push(&frame, i)) return;
            ++readable;
            report(0.5 * (i + 1) / frameCount);
        });
        if (readable == 0 || !gather) throw ExportError(GIFExportErrorCode::emptyVideo);
        gather->end();
        bool havePalette = false;
        drain(gather->sink, filtered.get(), [&](AVFrame* frame) {
            av_frame_unref(palette.get());
            av_frame_ref(palette.get(), frame);
            havePalette = true;
        });
        gather.reset();
        if (!havePalette) throw ExportError(GIFExportErrorCode::finalizeFailed);

        GIFWriter writer(temporary, width, height, frameCount);
        std::unique_ptr<FilterChain> map;
        int appended = 0;
        forEachFrame(videoURL, start, frameCount, cancellationToken, [&](const AVFrame& frame, int i) {
            if (frame.width <= 0 || frame.height <= 0) return;
            if (!map)
                map =
                    std::make_unique<FilterChain>(sourceArguments(frame),
                                                  scaleFilter(frame, width, height) +
                                                      "[x];[x][palette]paletteuse=dither=bayer:bayer_scale=3",
                                                  palette.get());
            if (!map->push(&frame, i)) return;
            drain(map->sink, filtered.get(), [&](AVFrame* out) { writer.encode(out); });
            ++appended;
            report(0.5 + 0.5 * (i + 1) / frameCount);
        });
        if (appended == 0 || !map) throw ExportError(GIFExportErrorCode::emptyVideo);
        map->end();
        drain(map->sink, filtered.get(), [&](AVFrame* out) { writer.encode(out); });
        writer.finish();
        if (cancellationToken && cancellationToken()) throw CancellationError();
        storage::validateAccess(videoURL, reference);
        guard.promote(temporary);
    } catch (const MediaFileError& error) {
        guard.removeTemporaryFile(temporary);
        throw ExportError(GIFExportErrorCode::finalizeFailed, error.isDiskFull());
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
