#include "Composition/ZoomAudioTempo.h"

#include "Composition/ZoomMediaAsset.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <memory>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

namespace doziv {

namespace {

struct GraphFree {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

void check(int rc, const char* step) {
    if (rc < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(rc, text, sizeof text);
        throw ZoomMediaAssetError(fmt::format("The audio tempo filter failed to {}: {}", step, text));
    }
}

}  // namespace

std::string ZoomAudioTempo::filterDescription(double tempo) {
    std::string chain;
    double left = tempo;
    // Each atempo stage is kept within 0.5…2, where it sounds cleanest.
    while (left > 2.0) {
        chain += "atempo=2,";
        left /= 2.0;
    }
    while (left < 0.5) {
        chain += "atempo=0.5,";
        left /= 0.5;
    }
    return chain + fmt::format("atempo={}", left);
}

AudioBuffer ZoomAudioTempo::apply(const AudioBuffer& input, double tempo) {
    if (!std::isfinite(tempo) || !(tempo > 0)) {
        throw ZoomMediaAssetError(fmt::format("An audio tempo of {} cannot be played.", tempo));
    }
    const int channels = input.format.channels;
    const auto rate = static_cast<int>(std::lround(input.format.sampleRate));
    if (channels <= 0 || rate <= 0) throw ZoomMediaAssetError("The audio to speed up has no usable format.");
    AudioBuffer output;
    output.format = input.format;
    output.pts = input.pts;
    if (tempo == 1.0 || input.frameCount() == 0) {
        output.samples = input.samples;
        return output;
    }

    std::unique_ptr<AVFilterGraph, GraphFree> graph(avfilter_graph_alloc());
    if (!graph) throw ZoomMediaAssetError("The audio tempo filter cannot be made.");
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    char layoutName[64] = {};
    av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    const std::string sourceArgs =
        fmt::format("sample_rate={}:sample_fmt=flt:channel_layout={}:time_base=1/{}", rate, layoutName, rate);
    check(avfilter_graph_create_filter(&source, avfilter_get_by_name("abuffer"), "in", sourceArgs.c_str(),
                                       nullptr, graph.get()),
          "take the audio");
    check(avfilter_graph_create_filter(&sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                       graph.get()),
          "hand back the audio");
    const AVSampleFormat formats[] = {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_NONE};
    check(av_opt_set_int_list(sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN),
          "keep float samples");
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    const std::string chain = filterDescription(tempo);
    const int parsed = avfilter_graph_parse_ptr(graph.get(), chain.c_str(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    check(parsed, "read its chain");
    check(avfilter_graph_config(graph.get(), nullptr), "set up");

    // In slices, so the filter's own buffers stay small.
    constexpr size_t slice = 4096;
    const size_t frames = input.frameCount();
    for (size_t offset = 0; offset < frames; offset += slice) {
        const size_t count = std::min(slice, frames - offset);
        Frame frame(av_frame_alloc());
        frame->format = AV_SAMPLE_FMT_FLT;
        frame->sample_rate = rate;
        frame->nb_samples = static_cast<int>(count);
        frame->pts = static_cast<int64_t>(offset);
        check(av_channel_layout_copy(&frame->ch_layout, &layout), "describe the channels");
        check(av_frame_get_buffer(frame.get(), 0), "hold the audio");
        std::memcpy(frame->data[0], input.samples.data() + offset * static_cast<size_t>(channels),
                    count * static_cast<size_t>(channels) * sizeof(float));
        check(av_buffersrc_add_frame(source, frame.get()), "take the audio");
    }
    check(av_buffersrc_add_frame(source, nullptr), "finish");
    Frame result(av_frame_alloc());
    while (true) {
        const int rc = av_buffersink_get_frame(sink, result.get());
        if (rc == AVERROR_EOF || rc == AVERROR(EAGAIN)) break;
        check(rc, "hand back the audio");
        const auto* data = reinterpret_cast<const float*>(result->data[0]);
        output.samples.insert(output.samples.end(), data,
                              data + static_cast<size_t>(result->nb_samples) * channels);
        av_frame_unref(result.get());
    }
    av_channel_layout_uninit(&layout);
    return output;
}

}  // namespace doziv
