#pragma once
#include "Utilities/Json.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace doziv {

// The tally of one recording: frames written and dropped, the worst drop rate, and a few facts about
// the set-up, among them the real processor. The coordinator makes one per session and stamps its end
// at clean-up.
struct RecordingMetrics {
    using Date = std::chrono::system_clock::time_point;

    RecordingMetrics(std::string sessionId, Date startTime);

    std::string sessionId;  // upper-case UUID text
    Date startTime;
    std::optional<Date> endTime;
    int64_t framesWritten = 0;
    int64_t framesDropped = 0;
    // Frame slots of the take that hold no frame (the frame after them came more than one slot late).
    // Not part of the JSON form, like cpuModel.
    int64_t missingFrameSlots = 0;
    double peakDropRate = 0;  // fraction, 0 to 1
    int64_t autoDowngradeCount = 0;
    std::set<std::string> overlaysActive;
    std::optional<std::string> cursorHighlightStyle;
    bool cameraBlurEnabled = false;
    // Kept under its old name for readers of the JSON form; this build never runs on that processor
    // family, so it is false. The processor is named by cpuModel.
    bool isAppleSilicon = false;
    int64_t recordingFPS = 30;
    std::string resolution;  // "1920x1080"
    // The machine's processor ("AMD Ryzen 7 5800X 8-Core Processor"), for the session summary. Not
    // part of the JSON form, whose readers refuse unknown keys.
    std::string cpuModel;

    void recordFrameWritten() { ++framesWritten; }
    void recordFrameDrop(double currentDropRate);
    void recordAutoDowngrade() { ++autoDowngradeCount; }
    void finalize(Date now = std::chrono::system_clock::now()) { endTime = now; }

    // 0 until a frame was written; else dropped / (written + dropped).
    double dropRate() const;
    // Seconds from start to end; absent until the end is stamped.
    std::optional<double> duration() const;

    // Keys equal to the field names; endTime and cursorHighlightStyle only when present. Dates are
    // reference-date seconds.
    Json toJson() const;
    // Every key but the two optional ones must be present with its type; throws JsonError.
    static RecordingMetrics fromJson(const Json& object);
};

}  // namespace doziv
