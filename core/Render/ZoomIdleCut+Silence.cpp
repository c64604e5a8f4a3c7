#include "Render/CancellationError.h"
#include "Render/ZoomIdleCut.h"
#include "Video/AssetReader.h"

#include <algorithm>
#include <cmath>

namespace doziv::ZoomIdleCut {

namespace {

// Sums squares into windows of a fixed number of frames. Each buffer is placed by its own time
// stamp: when one does not follow on from the samples before it, the open window is closed where
// those samples ended and the next starts at the new stamp.
class WindowMeter {
public:
    void add(const AudioBuffer& buffer) {
        const double rate = std::max(buffer.format.sampleRate, 1.0);
        const int channels = std::max(buffer.format.channels, 1);
        if (!windowFrames_) {
            rate_ = rate;
            windowFrames_ =
                std::max<int64_t>(static_cast<int64_t>(std::floor(rate * silenceAnalysisWindow)), 1);
        }
        double start = cursor_;
        if (buffer.pts.isNumeric()) start = std::max(buffer.pts.seconds(), 0.0);
        if (!started_) {
            started_ = true;
            windowStart_ = start;
        } else if (std::abs(start - cursor_) > 1.0 / rate) {
            close();
            windowStart_ = start;
        }
        const size_t frames = buffer.samples.size() / static_cast<size_t>(channels);
        const float* values = buffer.samples.data();
        for (size_t frame = 0; frame < frames; ++frame) {
            for (int c = 0; c < channels; ++c) {
                const double v = values[frame * channels + c];
                sum_ += v * v;
            }
            values_ += channels;
            ++frames_;
            if (frames_ == windowFrames_) close();
        }
        cursor_ = windowStart_ + static_cast<double>(frames_) / rate_;
    }

    // Closes a partial window of at least one value.
    void finish() { close(); }
    const std::vector<AnalysisWindow>& windows() const { return windows_; }

private:
    void close() {
        if (values_ > 0) {
            const double end = windowStart_ + static_cast<double>(frames_) / rate_;
            if (windowStart_ < end)
                windows_.push_back({{windowStart_, end},
                                    static_cast<float>(std::sqrt(sum_ / static_cast<double>(values_)))});
            windowStart_ = end;
        }
        sum_ = 0;
        values_ = 0;
        frames_ = 0;
    }

    double rate_ = 48000;
    int64_t windowFrames_ = 0;
    bool started_ = false;
    double windowStart_ = 0, cursor_ = 0, sum_ = 0;
    int64_t values_ = 0, frames_ = 0;
    std::vector<AnalysisWindow> windows_;
};

}  // namespace

Spans nearSilentSpans(const std::filesystem::path& assetURL, const CancellationToken& cancellationToken) {
    auto cancelled = [&] { return cancellationToken && cancellationToken(); };
    if (cancelled()) throw CancellationError();
    AssetReader reader(assetURL, false, true);
    const double duration = reader.duration().seconds();
    if (!(duration > 0) || !reader.audioTrack()) return {};

    WindowMeter meter;
    while (true) {
        if (cancelled()) throw CancellationError();
        auto buffer = reader.nextAudioBuffer();
        if (!buffer) break;
        meter.add(*buffer);
    }
    if (cancelled()) throw CancellationError();
    meter.finish();
    std::vector<float> rms;
    rms.reserve(meter.windows().size());
    for (const auto& w : meter.windows()) rms.push_back(w.rms);
    return silentSpans(meter.windows(), adaptiveSilenceThreshold(rms), duration);
}

float adaptiveSilenceThreshold(const std::vector<float>& windowRMS) {
    if (windowRMS.empty()) return silenceRMSThreshold;
    std::vector<float> values;
    for (float v : windowRMS)
        if (std::isfinite(v) && v >= 0) values.push_back(v);
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const float p10 = values[static_cast<size_t>(std::floor(static_cast<double>(n - 1) * 0.1))];
    const float p95 = values[static_cast<size_t>(std::floor(static_cast<double>(n - 1) * 0.95))];
    const float noiseFloor = std::max(3 * p10, 0.01f);
    const float ceiling = std::max(std::min(0.35f * p95, 0.05f), 1e-7f);
    return std::min(noiseFloor, ceiling);
}

Spans bridgingBlips(const Spans& spans, double maxGap) {
    Spans sorted = spans;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Span& a, const Span& b) { return a.lower < b.lower; });
    Spans merged;
    for (const auto& s : sorted) {
        if (!merged.empty() && s.lower <= merged.back().upper + maxGap)
            merged.back().upper = std::max(merged.back().upper, s.upper);
        else
            merged.push_back(s);
    }
    return merged;
}

Spans silentSpans(const std::vector<AnalysisWindow>& windows, float threshold, double duration) {
    const bool anyMeasured = std::any_of(windows.begin(), windows.end(), [](const AnalysisWindow& w) {
        return std::isfinite(w.rms) && w.rms >= 0;
    });
    if (!anyMeasured) return {};
    Spans quiet, loud;
    const auto n = static_cast<ptrdiff_t>(windows.size());
    for (ptrdiff_t i = 0; i < n; ++i) {
        float peak = -1;
        for (ptrdiff_t j = std::max<ptrdiff_t>(i - 2, 0); j <= std::min(i + 2, n - 1); ++j)
            if (std::isfinite(windows[j].rms)) peak = std::max(peak, windows[j].rms);
        const float local = std::min(peak < 0 ? 1e-7f : std::max(peak * 0.35f, 1e-7f), threshold);
        const float rms = windows[i].rms;
        if (std::isfinite(rms) && rms < local)
            quiet.push_back(windows[i].span);
        else if (!std::isfinite(rms) || rms >= 1.5f * local)
            loud.push_back(windows[i].span);
    }
    return normalized(subtracting(loud, bridgingBlips(quiet, maxSilenceBlip)), duration);
}

}  // namespace doziv::ZoomIdleCut
