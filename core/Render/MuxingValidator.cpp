#include "Render/MuxingValidator.h"

#include "Render/MediaFileSupport.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/rational.h>
}

namespace doziv {

namespace {

// A double as its default text: always with a fraction ("0.0", "2.5").
std::string doubleText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string upperExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension;
}

// The track's four-character code: the container's own tag, else the QuickTime tag of its codec.
std::optional<std::string> codecCode(const AVCodecParameters* parameters) {
    uint32_t tag = parameters->codec_tag;
    if (tag == 0) {
        const AVCodecTag* const tables[] = {parameters->codec_type == AVMEDIA_TYPE_VIDEO
                                                ? avformat_get_mov_video_tags()
                                                : avformat_get_mov_audio_tags(),
                                            nullptr};
        tag = av_codec_get_tag(tables, parameters->codec_id);
    }
    if (tag == 0) return std::nullopt;
    // FFmpeg keeps the first character in the lowest byte; the code reads it first.
    const uint32_t code =
        (tag & 0xff) << 24 | ((tag >> 8) & 0xff) << 16 | ((tag >> 16) & 0xff) << 8 | tag >> 24;
    return MuxingValidator::fourCCToString(code);
}

struct TimeRange {
    double start = 0, end = 0;
};

// The stream's presentation range in seconds; empty when the container does not tell it.
std::optional<TimeRange> streamRange(const AVStream* stream) {
    if (stream->duration == AV_NOPTS_VALUE || stream->duration < 0) return std::nullopt;
    const double base = av_q2d(stream->time_base);
    const double start =
        stream->start_time == AV_NOPTS_VALUE ? 0 : static_cast<double>(stream->start_time) * base;
    return TimeRange{start, start + static_cast<double>(stream->duration) * base};
}

}  // namespace

std::string MuxingValidator::fourCCToString(uint32_t code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xff);
    return text;
}

MuxingValidator::ValidationResult MuxingValidator::validate(const std::filesystem::path& fileURL) const {
    ValidationResult result;
    struct stat info {};
    if (::stat(fileURL.c_str(), &info) != 0 && errno == ENOENT) {
        result.errors.push_back("File does not exist");
        return result;
    }
    if (::stat(fileURL.c_str(), &info) != 0) {
        result.errors.push_back(std::string("Cannot read file attributes: ") + std::strerror(errno));
        return result;
    }
    result.fileSize = static_cast<uint64_t>(info.st_size);
    if (result.fileSize < 1024)
        result.errors.push_back(fmt::format("File too small: {} bytes", result.fileSize));

    media::InputContext input;
    try {
        input = media::openInput(fileURL);
    } catch (const MediaFileError& error) {
        result.errors.push_back("Cannot load duration: " + error.description());
        return result;
    }
    double duration = 0;
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0) {
        duration = static_cast<double>(input->duration) / AV_TIME_BASE;
    } else {
        for (unsigned i = 0; i < input->nb_streams; ++i)
            if (auto range = streamRange(input->streams[i])) duration = std::max(duration, range->end);
    }
    result.duration = duration;
    if (duration <= 0) result.errors.push_back("Invalid duration: " + doubleText(duration));

    const AVStream* video = nullptr;
    const AVStream* audio = nullptr;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            ++result.videoTrackCount;
            if (!video) video = stream;
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++result.audioTrackCount;
            if (!audio) audio = stream;
        }
    }

    auto& details = result.details;
    if (video) {
        const AVCodecParameters* p = video->codecpar;
        details.videoCodec = codecCode(p);
        if (p->width > 0 && p->height > 0) {
            // Presentation size: the pixel aspect ratio applied to the width.
            AVRational aspect =
                video->sample_aspect_ratio.num > 0 ? video->sample_aspect_ratio : p->sample_aspect_ratio;
            const double ratio = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1.0;
            details.videoDimensions =
                ValidationResult::Size{p->width * ratio, static_cast<double>(p->height)};
        }
        const AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
        if (rate.num > 0 && rate.den > 0)
            details.videoFrameRate = static_cast<float>(av_q2d(rate));
        else
            result.warnings.push_back("Cannot load video track details: the frame rate is unknown");
    }
    if (audio) {
        const AVCodecParameters* p = audio->codecpar;
        details.audioCodec = codecCode(p);
        if (p->sample_rate > 0) details.audiaSampleRate = p->sample_rate;
        if (p->ch_layout.nb_channels > 0) details.audioChannels = p->ch_layout.nb_channels;
    }
    if (video && audio) {
        const auto videoRange = streamRange(video), audioRange = streamRange(audio);
        if (!videoRange || !audioRange) {
            result.warnings.push_back("Cannot validate A/V sync: a track's time range is unknown");
        } else {
            const double startDrift = std::abs(videoRange->start - audioRange->start) * 1000;
            const double endDrift = std::abs(videoRange->end - audioRange->end) * 1000;
            const double drift = std::max(startDrift, endDrift);
            using Status = ValidationResult::AVSyncStatus;
            if (drift < 50) {
                details.avSyncStatus = Status::inSync();
            } else if (drift < 200) {
                details.avSyncStatus = Status::minorDrift(drift);
                result.warnings.push_back(fmt::format("Minor A/V drift detected: {:.0f}ms", drift));
            } else {
                details.avSyncStatus = Status::majorDrift(drift);
                result.errors.push_back(fmt::format("Major A/V drift detected: {:.0f}ms", drift));
            }
            details.hasValidTimestamps = details.avSyncStatus.isKnown();
        }
    }
    details.containerFormat = upperExtension(fileURL);
    if (duration > 0 && result.fileSize > 0)
        details.estimatedBitrate = static_cast<float>(static_cast<double>(result.fileSize) * 8 / duration);
    result.isValid = result.errors.empty();
    return result;
}

bool MuxingValidator::quickValidate(const std::filesystem::path& fileURL) const {
    struct stat info {};
    if (::stat(fileURL.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 1024) return false;
    try {
        auto input = media::openInput(fileURL);
        for (int type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
            const int index = media::firstStream(input.get(), static_cast<AVMediaType>(type));
            if (index >= 0 && avcodec_find_decoder(input->streams[index]->codecpar->codec_id)) return true;
        }
    } catch (const MediaFileError&) {
    }
    return false;
}

}  // namespace doziv
