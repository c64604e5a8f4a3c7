#include "Render/MediaFileSupport.h"

#include "Utilities/Json.h"
#include "Utilities/Storage/StoragePaths.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>

namespace doziv::media {

std::string averrorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

bool isDiskFullCode(int averror) {
    return averror == AVERROR(ENOSPC) || averror == AVERROR(EDQUOT) || averror == AVERROR(EFBIG);
}

MediaFileError fileError(std::string_view what, int averror) {
    if (isDiskFullCode(averror))
        return MediaFileError(fmt::format("{}: the disk is full ({})", what, averrorText(averror)), averror,
                              true);
    return MediaFileError(fmt::format("{}: {}", what, averrorText(averror)), averror, false);
}

InputContext openInput(const std::filesystem::path& path) {
    AVFormatContext* raw = nullptr;
    if (int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); rc < 0)
        throw fileError(fmt::format("Cannot open {}", path.filename().string()), rc);
    InputContext input(raw);
    if (int rc = avformat_find_stream_info(raw, nullptr); rc < 0)
        throw fileError(fmt::format("Cannot read {}", path.filename().string()), rc);
    return input;
}

int firstStream(const AVFormatContext* context, AVMediaType type) {
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* s = context->streams[i];
        if (s->codecpar->codec_type != type) continue;
        if (type == AVMEDIA_TYPE_VIDEO && (s->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        return static_cast<int>(i);
    }
    return -1;
}

CodecContext openDecoder(const AVStream* stream, int threads) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) throw MediaFileError("No decoder for the track", AVERROR_DECODER_NOT_FOUND, false);
    CodecContext context(avcodec_alloc_context3(codec));
    if (!context) throw MediaFileError("Cannot allocate a decoder", AVERROR(ENOMEM), false);
    if (int rc = avcodec_parameters_to_context(context.get(), stream->codecpar); rc < 0)
        throw fileError("Cannot configure the decoder", rc);
    context->pkt_timebase = stream->time_base;
    context->thread_count = threads;
    if (int rc = avcodec_open2(context.get(), codec, nullptr); rc < 0)
        throw fileError("Cannot open the decoder", rc);
    return context;
}

std::filesystem::path temporaryName(const std::filesystem::path& folder, std::string_view prefix,
                                    std::string_view extension) {
    return folder / fmt::format("{}{}{}", prefix, makeUuidString(), extension);
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto absoluteA = storagepaths::standardized(std::filesystem::absolute(a));
    const auto absoluteB = storagepaths::standardized(std::filesystem::absolute(b));
    if (absoluteA == absoluteB) return true;
    struct stat sa {
    }, sb{};
    return ::stat(absoluteA.c_str(), &sa) == 0 && ::stat(absoluteB.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace doziv::media
