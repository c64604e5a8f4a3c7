// Small stateless helpers of the audio paths and the periodic performance report.
#include "Coordinator/RecordingCoordinator.h"
#include "Utilities/MainThread.h"
#include "Utilities/NotificationCenter.h"

#include <fmt/format.h>
#include <algorithm>

namespace doziv {

void RecordingCoordinator::silenceSampleBuffer(AudioBuffer& buffer) {
    std::fill(buffer.samples.begin(), buffer.samples.end(), 0.0f);
}

AudioBuffer& RecordingCoordinator::applySampleBufferGain(AudioBuffer& buffer, float gain) {
    if (gain == 1.0f) return buffer;
    for (float& sample : buffer.samples) sample = std::clamp(sample * gain, -1.0f, 1.0f);
    return buffer;
}

std::string RecordingCoordinator::fourCCString(uint32_t code) {
    if (code == 0) return "0";
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        auto byte = static_cast<unsigned char>((code >> shift) & 0xFF);
        if (byte < 32 || byte > 126) return fmt::format("0x{:08X}", code);
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

void RecordingCoordinator::reportPerformanceMetricsIfNeeded(int64_t currentFrameCount) {
    if (currentFrameCount - lastMetricsReportFrame < metricsReportInterval) return;
    int64_t written = currentFrameCount - lastMetricsWrittenCount;
    int64_t dropped = droppedFrameCount.load() - lastMetricsDroppedCount;
    lastMetricsReportFrame = currentFrameCount;
    lastMetricsWrittenCount = currentFrameCount;
    lastMetricsDroppedCount = droppedFrameCount.load();
    MainThread::post([written, dropped] {
        NotificationCenter::defaultCenter().post(
            "recordingPerformanceMetrics", NotificationCenter::Payload{{"writtenSinceLastReport", written},
                                                                       {"droppedSinceLastReport", dropped}});
    });
}

}  // namespace doziv
