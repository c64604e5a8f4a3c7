#pragma once
// FFmpeg objects in RAII holders and the small steps every side export shares: hidden temporary
// names beside an output, and write failures that tell a full disk from other trouble.
#include "Utilities/Error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace doziv {

// A media file that could not be written or read. Disk-full covers ENOSPC, EDQUOT (the user's quota
// is used up) and EFBIG (the file system's file size limit): each means no more bytes fit.
class MediaFileError : public Error {
public:
    MediaFileError(const std::string& description, int errorCode, bool diskFull)
        : Error(description), errorCode_(errorCode), diskFull_(diskFull) {}
    int errorCode() const { return errorCode_; }  // FFmpeg's code (AVERROR(errno) for system errors)
    bool isDiskFull() const { return diskFull_; }

private:
    int errorCode_;
    bool diskFull_;
};

// A function returning true once the work must stop; polled, safe from any thread.
using CancellationToken = std::function<bool()>;

namespace media {

std::string averrorText(int code);
bool isDiskFullCode(int averror);
// The error for a failed FFmpeg call: "<what>: <FFmpeg's text>", or the disk-full text.
MediaFileError fileError(std::string_view what, int averror);

struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using InputContext = std::unique_ptr<AVFormatContext, InputCloser>;
struct OutputCloser {
    void operator()(AVFormatContext* c) const {
        if (c->pb) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
using OutputContext = std::unique_ptr<AVFormatContext, OutputCloser>;
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecFree>;

// Opens a file and reads its stream facts; throws MediaFileError.
InputContext openInput(const std::filesystem::path& path);
// The first stream of a kind (attached pictures are not video), or -1.
int firstStream(const AVFormatContext* context, AVMediaType type);
// An opened decoder for one stream; throws MediaFileError.
CodecContext openDecoder(const AVStream* stream, int threads = 0);

// `folder/<prefix><UUID><extension>`: a hidden name (the prefixes start with a dot) that no one else
// will choose.
std::filesystem::path temporaryName(const std::filesystem::path& folder, std::string_view prefix,
                                    std::string_view extension);
// The same file once both paths are made absolute and standardised, or the same inode when both exist.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace media
}  // namespace doziv
