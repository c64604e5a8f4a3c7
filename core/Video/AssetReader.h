#pragma once
#include "Utilities/Error.h"
#include "Utilities/MediaTime.h"
#include "Video/AudioBuffer.h"
#include "Video/VideoFrame.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace doziv {

// A file that cannot be opened or decoded: the step and FFmpeg's own message.
class AssetReaderError : public Error {
public:
    explicit AssetReaderError(const std::string& description) : Error(description) {}
};

struct AssetTrackInfo {
    enum class MediaType { video, audio };
    int streamIndex = 0;
    MediaType mediaType = MediaType::video;
    std::string codecName;
    int width = 0, height = 0;  // video
    double nominalFrameRate = 0;
    int sampleRate = 0, channels = 0;  // audio
    MediaTime duration;
};

// Reads the first video and first audio track of a media file in presentation order: video as BGRA
// frames (the file's matrix, BT.709 when untagged, and its range honoured), audio as interleaved float
// at the file's rate and channel count. Not thread-safe: one reader per thread.
//
// Packets of one track met while reading the other are kept until read, so a caller that only reads
// video should open the reader without audio (and the other way round).
class AssetReader {
public:
    // `audioStreamIndex` picks one audio track by its stream index (tracks()); -1 reads the best one.
    explicit AssetReader(const std::filesystem::path& path, bool readsVideo = true, bool readsAudio = true,
                         int audioStreamIndex = -1);
    ~AssetReader();
    AssetReader(const AssetReader&) = delete;
    AssetReader& operator=(const AssetReader&) = delete;

    MediaTime duration() const;
    const std::vector<AssetTrackInfo>& tracks() const;
    std::optional<AssetTrackInfo> videoTrack() const;
    std::optional<AssetTrackInfo> audioTrack() const;

    // The next frame, or nullptr at the end. Throws AssetReaderError on a decoding failure.
    std::shared_ptr<VideoFrame> nextVideoFrame();
    // The next decoded audio, or nullopt at the end.
    std::optional<AudioBuffer> nextAudioBuffer();
    // Reading continues from `time`: the frame showing at that time, audio from that sample on.
    void seek(MediaTime time);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace doziv
