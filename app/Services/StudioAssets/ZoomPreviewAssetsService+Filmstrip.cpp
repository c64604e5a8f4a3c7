#include "Services/StudioAssets/ZoomPreviewAssetsService.h"

#include "Utilities/Log.h"
#include "Video/AssetReader.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace doziv {
namespace {

constexpr double dedupe = ZoomPreviewAssetsService::filmstripDedupeSeconds;

double headTime(double d) {
    return std::min(d * 0.5, std::max(d * 0.02, 0.08));
}

bool nearAny(const std::vector<double>& held, double t) {
    return std::any_of(held.begin(), held.end(), [t](double h) { return std::abs(h - t) < dedupe; });
}

QImage thumbnail(const VideoFrame& frame) {
    if (frame.format() != PixelFormat::BGRA) return {};
    const QImage view(frame.data(0), frame.width(), frame.height(), static_cast<qsizetype>(frame.stride(0)),
                      QImage::Format_ARGB32_Premultiplied);
    return view.scaled(ZoomPreviewAssetsService::filmstripMaxWidth,
                       ZoomPreviewAssetsService::filmstripMaxHeight, Qt::KeepAspectRatio,
                       Qt::SmoothTransformation);
}

}  // namespace

std::vector<double> ZoomPreviewAssetsService::uniformAnchorTimes(double d, int maxCount) {
    if (maxCount < 1 || !(d > 0.1)) return {};
    std::vector<double> anchors = {headTime(d), d * 0.5, std::max(0.0, d - 0.05)};
    if (maxCount >= 5) {
        anchors.push_back(d * 0.25);
        anchors.push_back(d * 0.75);
    }
    if (anchors.size() > static_cast<size_t>(maxCount)) anchors.resize(static_cast<size_t>(maxCount));
    return anchors;
}

std::vector<double> ZoomPreviewAssetsService::buildFilmstripSampleTimes(
    double d, int segmentCount, const std::vector<double>& peakTimes) {
    if (!(d > 0.1)) return {0};
    std::vector<double> peaks;
    for (double t : peakTimes) {
        if (!std::isfinite(t)) continue;
        t = std::clamp(t, 0.0, d);
        if (!nearAny(peaks, t)) peaks.push_back(t);
    }
    std::sort(peaks.begin(), peaks.end());
    const int n = std::clamp(segmentCount, filmstripMinSlots, filmstripMaxSlots);
    const auto P = static_cast<int>(peaks.size());
    std::vector<double> chosen;
    if (n < P) {
        for (int i = 0; i < n; ++i) {
            const int index =
                std::min(P - 1, static_cast<int>(std::floor(static_cast<double>(i) / (n - 1) * (P - 1))));
            const double t = peaks[static_cast<size_t>(index)];
            if (!nearAny(chosen, t)) chosen.push_back(t);
        }
        const int missing = n - static_cast<int>(chosen.size());
        if (missing > 0) {
            const double span = std::max(0.01, d - headTime(d));
            for (int k = 0; k < missing; ++k) {
                const double t = missing < 2 ? 0 : headTime(d) + span * k / (missing - 1);
                if (!nearAny(chosen, t)) chosen.push_back(t);
            }
        }
        if (chosen.size() > static_cast<size_t>(n)) chosen.resize(static_cast<size_t>(n));
    } else {
        chosen = peaks;
        for (double t : uniformAnchorTimes(d, n - P)) {
            if (chosen.size() >= static_cast<size_t>(n)) break;
            if (!nearAny(chosen, t)) chosen.push_back(t);
        }
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

std::vector<ZoomFilmstripFrame> ZoomPreviewAssetsService::placeholderFilmstrip(
    double duration, int segmentCount, const std::vector<double>& peakTimes) {
    std::vector<ZoomFilmstripFrame> frames;
    const auto times = buildFilmstripSampleTimes(duration, segmentCount, peakTimes);
    for (size_t i = 0; i < times.size(); ++i) frames.push_back({static_cast<int>(i), times[i], {}});
    return frames;
}

double ZoomPreviewAssetsService::firstVideoMediaStart(const std::filesystem::path& video) {
    try {
        AssetReader reader(video, true, false);
        if (!reader.videoTrack()) return 0;
        const auto first = reader.nextVideoFrame();
        if (!first) return 0;
        const double start = first->pts.seconds();
        return std::isfinite(start) && start > 0 ? start : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void ZoomPreviewAssetsService::generateFilmstripProgressive(
    const std::filesystem::path& video, double duration, int segmentCount,
    const std::vector<double>& peakTimes, const std::function<bool(ZoomFilmstripFrame)>& onFrame) {
    if (!(duration > 0.1)) return;
    const auto times = buildFilmstripSampleTimes(duration, segmentCount, peakTimes);
    const double start = firstVideoMediaStart(video);
    const double floorTime = std::min(std::max(0.0, duration - 0.05), start + 0.02);

    // A few decoders work ahead, each with its own reader, taking the next planned picture in turn;
    // pictures are still handed over one at a time and in order, and a "stop" leaves at most the few
    // pictures already under way unused.
    const size_t workers = std::min<size_t>(filmstripDecoders, times.size());
    std::vector<std::optional<QImage>> decoded(times.size());
    std::mutex mutex;
    std::condition_variable changed;
    size_t nextToDecode = 0;
    bool stopped = false;
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            std::unique_ptr<AssetReader> reader;
            try {
                reader = std::make_unique<AssetReader>(video, true, false);
            } catch (const std::exception& e) {
                logDebug("ZoomPreviewAssets", "Filmstrip without pictures: {}", e.what());
            }
            while (true) {
                size_t i;
                {
                    std::lock_guard lock(mutex);
                    if (stopped || nextToDecode >= times.size()) return;
                    i = nextToDecode++;
                }
                const double t = times[i];
                const double requested = start > 0 && t <= floorTime ? floorTime : t;
                QImage image;
                if (reader) {
                    try {
                        reader->seek(MediaTime::fromSeconds(requested, 600));
                        if (const auto frame = reader->nextVideoFrame()) image = thumbnail(*frame);
                    } catch (const std::exception& e) {
                        logDebug("ZoomPreviewAssets", "Filmstrip picture at {:.2f} s not decoded: {}",
                                 requested, e.what());
                    }
                }
                {
                    std::lock_guard lock(mutex);
                    decoded[i] = std::move(image);
                }
                changed.notify_all();
            }
        });
    }
    for (size_t i = 0; i < times.size(); ++i) {
        QImage image;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return decoded[i].has_value(); });
            image = std::move(*decoded[i]);
        }
        if (!onFrame({static_cast<int>(i), times[i], std::move(image)})) break;
    }
    {
        std::lock_guard lock(mutex);
        stopped = true;
    }
    for (auto& thread : threads) thread.join();
}

}  // namespace doziv
