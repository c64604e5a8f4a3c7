#pragma once
// `doziv-engine record --segmented`: a recording that goes on in a new segment file when its writer
// or capture fails, and whose segments are joined into the master when it ends.
#include <atomic>
#include <filesystem>
#include <optional>

namespace doziv {

struct SegmentedRecordingOptions {
    double seconds = 0;
    std::filesystem::path master;  // segment 0, and the joined result
    std::optional<int64_t> width, height;
    std::optional<uint32_t> displayID;
    bool audio = true;
    bool driftReport = false;  // write the drift metrics report beside the take
    // Tests only (DOZIV_TEST_WRITER_FAILURE_AT): the first segment's writer fails this long after it
    // starts writing.
    std::optional<double> injectedWriterFailureAt;
};

// Records until the time is up or `endRequested` turns true; returns the process exit status and
// prints the master's path on standard output when it was written.
int runSegmentedRecording(const SegmentedRecordingOptions& options, const std::atomic<bool>& endRequested);

}  // namespace doziv
