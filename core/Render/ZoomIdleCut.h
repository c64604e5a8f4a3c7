#pragma once
#include "Render/MediaFileSupport.h"
#include "Utilities/Error.h"
#include "ZoomTimeline/ZoomSegment.h"
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace doziv {

// Finds the stretches of a recording that can be cut away because nothing happens in them (silent,
// no input, no enabled zoom, a still picture) and writes a copy of a master without them. Stateless.
namespace ZoomIdleCut {

inline constexpr double minInputIdleGap = 3.5;
inline constexpr double edgePadding = 1.25;
inline constexpr double minCutDuration = 1.5;
inline constexpr double cursorIdleDistance = 12;
inline constexpr float silenceRMSThreshold = 0.01f;
inline constexpr double silenceAnalysisWindow = 0.25;
inline constexpr double maxSilenceBlip = 0.35;
inline constexpr double silenceLeadInMargin = 0.15;
inline constexpr double silenceTailOutMargin = 0.3;
inline constexpr double motionSampleInterval = 0.25;
inline constexpr double motionDiffThreshold = 0.01;

// A closed range of seconds, lower ≤ upper.
struct Span {
    double lower = 0;
    double upper = 0;
    double length() const { return upper - lower; }
    friend bool operator==(const Span&, const Span&) = default;
};
using Spans = std::vector<Span>;

// Planning.
std::vector<double> activityTimes(const std::vector<ZoomTimelineEvent>& events);
Spans inputIdleSpans(const std::vector<ZoomTimelineEvent>& events, double duration);
Spans mergeClampedSpans(const Spans& spans, double duration);
Spans normalized(const Spans& spans, double duration);
Spans intersecting(const Spans& a, const Spans& b);
Spans subtracting(const Spans& protectedSpans, const Spans& from);
Spans speechSafetyInset(const Spans& silentSpans);
Spans speechProtectionSpans(const Spans& speech, double duration, double paddingBefore, double paddingAfter);
Spans plan(const std::vector<ZoomTimelineEvent>& events, double duration, const Spans& silentSpans,
           const std::vector<ZoomSegment>& segments, const Spans& protectedSpeech);
double remappedTime(double time, const Spans& cuts);
std::vector<ZoomSegment> remappedSegments(const std::vector<ZoomSegment>& segments, const Spans& cuts);

// Errors of the analysis and the cut copy, in the domain "ZoomIdleCut".
class IdleCutError : public Error {
public:
    IdleCutError(int code, const std::string& description) : Error(description), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// Silence.
struct AnalysisWindow {
    Span span;
    float rms = 0;
};
// The silent spans of the first audio track. Every decoded buffer's own time stamp places its
// samples, so a gap in the audio (a paused capture) does not shift the windows after it. Polls the
// token before every buffer (CancellationError).
Spans nearSilentSpans(const std::filesystem::path& assetURL,
                      const CancellationToken& cancellationToken = nullptr);
float adaptiveSilenceThreshold(const std::vector<float>& windowRMS);
Spans silentSpans(const std::vector<AnalysisWindow>& windows, float threshold, double duration);
Spans bridgingBlips(const Spans& spans, double maxGap);

// Stillness.
inline constexpr int rasterWidth = 64;
inline constexpr int rasterHeight = 36;
using Raster = std::vector<uint8_t>;  // 64 × 36 grey values, row by row; empty when the frame was not read
struct MotionSample {
    double time = 0;
    Raster raster;
};
struct VisualStillnessResult {
    Spans spans;
    bool incompleteCoverage = false;
};
VisualStillnessResult visualStillness(const std::filesystem::path& assetURL, const Spans& spans,
                                      const CancellationToken& cancellationToken = nullptr);
Spans visuallyStillSpans(const std::filesystem::path& assetURL, const Spans& spans,
                         const CancellationToken& cancellationToken = nullptr);
std::vector<double> motionSampleTimes(const Span& span, double interval);
double meanAbsoluteDifference(const Raster& a, const Raster& b);
bool hasSignificantMotion(const Raster& a, const Raster& b);
Spans stillRuns(const std::vector<MotionSample>& samples);

// The cut copy: the master without the cut spans, as MP4, under the "Cut video" lease, through a
// hidden temporary file promoted by the output guard. Packets are copied; where a cut ends between
// keyframes, the pictures from the cut's end to the next keyframe are re-encoded so the copy starts
// exactly there instead of at a keyframe before or after it. In a master with reordered (B-) frames,
// the last pictures before a cut that need a picture after it are left out (a frame or two).
std::filesystem::path exportCutMaster(const std::filesystem::path& masterURL, const Spans& cuts,
                                      const std::filesystem::path& outputURL,
                                      const CancellationToken& cancellationToken = nullptr);

}  // namespace ZoomIdleCut
}  // namespace doziv
