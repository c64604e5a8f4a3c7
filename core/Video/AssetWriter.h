#pragma once
#include "Utilities/Error.h"
#include "Utilities/MediaTime.h"
#include "Video/AudioBuffer.h"
#include "Video/VideoEncoderSettings.h"
#include "Video/VideoFrame.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// A failure of the writer: the step that failed and FFmpeg's own message, with the system error
// number when the failure was one (ENOSPC for a full disk), else 0.
class AssetWriterError : public Error {
public:
    explicit AssetWriterError(const std::string& description, int errorNumber = 0)
        : Error(description), errorNumber_(errorNumber) {}
    int errorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

// Raw values are the numbers callers log ("Writer status before startWriting: 0").
enum class AssetWriterStatus { unknown = 0, writing = 1, completed = 2, failed = 3, cancelled = 4 };

struct AudioOutputSettings {
    int sampleRate = 48000;
    int channels = 2;
    int64_t bitRate = 128000;
};

class AssetWriter;
namespace detail {
struct AssetWriterImpl;
}

// One track of a writer. Created by the writer, added before startWriting().
//
// Appends come from one thread at a time (the caller's writer queue); they convert video to NV12 if
// needed, hand the media to the writer's own queue and return. isReadyForMoreMediaData() turns false
// while that queue holds more than a few items of this input, so a real-time caller drops instead of
// piling up memory.
class AssetWriterInput {
public:
    enum class MediaType { video, audio };
    MediaType mediaType() const { return mediaType_; }

    // Informational: real-time callers never wait; offline callers may use waitUntilReady...().
    std::atomic<bool> expectsMediaDataInRealTime{false};

    bool isReadyForMoreMediaData() const;
    // Blocks until the input can take more, or the writer stopped writing. Returns readiness.
    bool waitUntilReadyForMoreMediaData() const;

    // BGRA or NV12 frames at the output size. A limited-range NV12 frame is held (not copied) until
    // encoded; others are converted before append returns and released then.
    // Returns false when the writer is not writing, the input is finished or not ready, or the frame
    // does not fit the track.
    bool append(std::shared_ptr<const VideoFrame> frame);
    // Interleaved float PCM of any rate and channel count.
    bool append(const AudioBuffer& buffer);
    void markAsFinished();

private:
    friend class AssetWriter;
    friend struct detail::AssetWriterImpl;
    AssetWriterInput(MediaType type, size_t bound);
    bool reserveSlot();
    void releaseSlot();
    MediaType mediaType_;
    size_t bound_;
    std::atomic<bool> finished_{false};
    std::weak_ptr<detail::AssetWriterImpl> writer_;   // set when writing starts
    const detail::AssetWriterImpl* maker_ = nullptr;  // the writer that made it (only it may add it)
    size_t trackIndex_ = 0;
    int width_ = 0, height_ = 0;  // video only
    // BGRA (and full-range NV12) frames become limited-range NV12 here, on the appending thread, so
    // converting one frame overlaps encoding the previous one on the writer's queue.
    std::shared_ptr<FramePool> nv12Pool_;
    // Queue depth of this input; waiters wake on changes.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    size_t pending_ = 0;
};

// Writes an MP4 (or MOV, by extension) with H.264 video and AAC audio.
//
// Thread-safety: configuration and startWriting() from one thread; appends from one writer queue;
// status() and error() from any thread. All FFmpeg work runs on the writer's own queue
// "com.doziv.assetwriter", where finishWriting's completion is called too.
//
// With a movie fragment interval the file is a fragmented MP4 (an empty moov, then one moof+mdat per
// interval, flushed as written) so a recording killed mid-way stays readable up to its last fragment.
class AssetWriter {
public:
    explicit AssetWriter(std::filesystem::path outputURL);
    // A writer still writing is finished (never discarded) so the recording survives.
    ~AssetWriter();
    AssetWriter(const AssetWriter&) = delete;
    AssetWriter& operator=(const AssetWriter&) = delete;

    const std::filesystem::path& outputURL() const { return outputURL_; }

    std::shared_ptr<AssetWriterInput> makeVideoInput(const VideoOutputSettings& settings);
    std::shared_ptr<AssetWriterInput> makeAudioInput(const AudioOutputSettings& settings = {});
    bool canAdd(const std::shared_ptr<AssetWriterInput>& input) const;
    void add(const std::shared_ptr<AssetWriterInput>& input);

    // Invalid (the default) means one plain MP4 with the index at the end.
    void setMovieFragmentInterval(MediaTime interval);
    MediaTime movieFragmentInterval() const;
    // Index first (faststart) for a plain MP4; ignored when fragmenting.
    void setShouldOptimizeForNetworkUse(bool value);
    // Try VAAPI before libx264 (on by default).
    void setPrefersHardwareEncoder(bool value);

    bool startWriting();
    void startSession(MediaTime sourceTime);
    void endSession(MediaTime sourceTime);
    void finishWriting(std::function<void()> completion = {});
    // Stops, discards queued media and removes the output file.
    void cancelWriting();

    AssetWriterStatus status() const;
    std::optional<AssetWriterError> error() const;
    // The video encoder in use ("libx264" or "h264_vaapi"), empty before startWriting.
    std::string videoEncoderName() const;

private:
    std::filesystem::path outputURL_;
    std::shared_ptr<detail::AssetWriterImpl> impl_;
};

}  // namespace doziv
