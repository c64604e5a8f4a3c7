#include "Audio/AudioResampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>

namespace doziv {

AudioResampler::AudioResampler(double inputRate, double outputRate, int channels)
    : inputRate_(inputRate), outputRate_(outputRate), channels_(channels) {
    if (channels <= 0 || !(inputRate > 0) || !(outputRate > 0)) return;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    if (swr_alloc_set_opts2(&swr_, &layout, AV_SAMPLE_FMT_FLT, static_cast<int>(std::lround(outputRate)),
                            &layout, AV_SAMPLE_FMT_FLT, static_cast<int>(std::lround(inputRate)), 0,
                            nullptr) < 0 ||
        swr_init(swr_) < 0) {
        swr_free(&swr_);
    }
    av_channel_layout_uninit(&layout);
}

AudioResampler::~AudioResampler() {
    swr_free(&swr_);
}

size_t AudioResampler::convert(const float* interleaved, size_t frames, std::vector<float>& out) {
    if (!swr_) return 0;
    const int capacity = swr_get_out_samples(swr_, static_cast<int>(frames));
    if (capacity <= 0) return 0;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(capacity) * static_cast<size_t>(channels_));
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + start);
    const uint8_t* src = reinterpret_cast<const uint8_t*>(interleaved);
    const int got = swr_convert(swr_, &dst, capacity, frames ? &src : nullptr, static_cast<int>(frames));
    out.resize(start + static_cast<size_t>(got > 0 ? got : 0) * static_cast<size_t>(channels_));
    return got > 0 ? static_cast<size_t>(got) : 0;
}

size_t AudioResampler::drain(std::vector<float>& out) {
    return convert(nullptr, 0, out);
}

}  // namespace doziv
