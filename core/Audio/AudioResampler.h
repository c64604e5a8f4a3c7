#pragma once
// A stateful sample-rate converter for interleaved float PCM: its filter history carries over from
// one buffer to the next, so a stream of small buffers resamples without seams.
#include <cstddef>
#include <vector>

struct SwrContext;

namespace doziv {

class AudioResampler {
public:
    AudioResampler(double inputRate, double outputRate, int channels);
    ~AudioResampler();
    AudioResampler(const AudioResampler&) = delete;
    AudioResampler& operator=(const AudioResampler&) = delete;

    bool isValid() const { return swr_ != nullptr; }
    double inputRate() const { return inputRate_; }
    double outputRate() const { return outputRate_; }
    int channels() const { return channels_; }

    // Appends the converted frames to `out`; returns the number of frames appended.
    size_t convert(const float* interleaved, size_t frames, std::vector<float>& out);
    // Frames still held in the filter.
    size_t drain(std::vector<float>& out);

private:
    SwrContext* swr_ = nullptr;
    double inputRate_;
    double outputRate_;
    int channels_;
};

}  // namespace doziv
