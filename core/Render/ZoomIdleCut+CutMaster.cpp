#include "Render/CancellationError.h"
#include "Render/ZoomIdleCut.h"
#include "Utilities/Log.h"
#include "Utilities/Storage/RecordingOutputGuard.h"
#include "Utilities/Storage/RecordingProjectOperations.h"
#include "Utilities/Storage/RecordingProjectStorage.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace doziv::ZoomIdleCut {

namespace {

constexpr std::string_view category = "ZoomIdleCut";
using Path = std::filesystem::path;
namespace storage = RecordingProjectStorage;

[[noreturn]] void fail(int rc, std::string_view what) {
    const auto error = media::fileError(what, rc);
    throw IdleCutError(4, error.description());
}

// The stretches of master time that stay, in order.
Spans keptRanges(const Spans& cuts, double duration) {
    Spans sorted = cuts;
    std::sort(sorted.begin(), sorted.end(), [](const Span& a, const Span& b) { return a.lower < b.lower; });
    Spans kept;
    double at = 0;
    for (const auto& cut : sorted) {
        const double lower = std::clamp(cut.lower, 0.0, duration),
                     upper = std::clamp(cut.upper, 0.0, duration);
        if (lower > at) kept.push_back({at, lower});
        at = std::max(at, upper);
    }
    if (at < duration) kept.push_back({at, duration});
    return kept;
}

// H.264 pictures from an encoder (start codes, their own parameter sets with id 1 in-band) turned into
// the length-prefixed form the MP4 track stores; the copied pictures keep parameter sets 0 from the
// track's header, so the two never collide.
std::vector<uint8_t> lengthPrefixed(const uint8_t* data, size_t size, int lengthSize) {
    std::vector<uint8_t> out;
    size_t i = 0;
    auto startCodeAt = [&](size_t p) {
        return p + 3 <= size && data[p] == 0 && data[p + 1] == 0 &&
               (data[p + 2] == 1 || (p + 4 <= size && data[p + 2] == 0 && data[p + 3] == 1));
    };
    auto skipStartCode = [&](size_t p) { return data[p + 2] == 1 ? p + 3 : p + 4; };
    while (i < size && !startCodeAt(i)) ++i;
    while (i < size) {
        const size_t begin = skipStartCode(i);
        size_t end = begin;
        while (end < size && !startCodeAt(end)) ++end;
        size_t trimmed = end;
        while (trimmed > begin && data[trimmed - 1] == 0) --trimmed;
        const size_t length = trimmed - begin;
        for (int b = lengthSize - 1; b >= 0; --b)
            out.push_back(static_cast<uint8_t>((length >> (8 * b)) & 0xff));
        out.insert(out.end(), data + begin, data + trimmed);
        i = end;
    }
    return out;
}

class CutWriter {
public:
    CutWriter(const Path& master, const Path& temporary, const CancellationToken& token)
        : input_(media::openInput(master)), token_(token) {
        AVFormatContext* raw = nullptr;
        if (avformat_alloc_output_context2(&raw, nullptr, "mp4", temporary.c_str()) < 0 || !raw)
            throw IdleCutError(3, "Passthrough export session unavailable");
        output_.reset(raw);
        mapping_.assign(input_->nb_streams, nullptr);
        for (unsigned i = 0; i < input_->nb_streams; ++i) {
            const AVStream* in = input_->streams[i];
            const auto type = in->codecpar->codec_type;
            if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) ||
                (in->disposition & AV_DISPOSITION_ATTACHED_PIC))
                continue;
            AVStream* out = avformat_new_stream(raw, nullptr);
            if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0) continue;
            out->codecpar->codec_tag = 0;
            out->time_base = in->time_base;
            size_t matrixSize = 0;
            if (const uint8_t* matrix = av_stream_get_side_data(in, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize))
                if (uint8_t* copy = av_stream_new_side_data(out, AV_PKT_DATA_DISPLAYMATRIX, matrixSize))
                    std::memcpy(copy, matrix, matrixSize);
            mapping_[i] = out;
            if (type == AVMEDIA_TYPE_VIDEO && video_ < 0) video_ = static_cast<int>(i);
        }
        if (video_ >= 0) {
            const auto* p = input_->streams[video_]->codecpar;
            // Only H.264 in its MP4 form can take re-encoded pictures beside copied ones.
            if (p->codec_id == AV_CODEC_ID_H264 && p->extradata_size > 6 && p->extradata[0] == 1)
                lengthSize_ = (p->extradata[4] & 3) + 1;
        }
        if (int rc = avio_open(&output_->pb, temporary.c_str(), AVIO_FLAG_WRITE); rc < 0)
            fail(rc, "Cannot create the cut copy");
        if (int rc = avformat_write_header(output_.get(), nullptr); rc < 0)
            fail(rc, "Cannot write the cut copy");
        packet_.reset(av_packet_alloc());
        lastDts_.assign(input_->nb_streams, std::numeric_limits<int64_t>::min());
    }

    double duration() const {
        return input_->duration > 0 ? static_cast<double>(input_->duration) / AV_TIME_BASE : 0;
    }

    void copy(const Span& range, double offset) {
        if (video_ >= 0) {
            const int64_t target =
                av_rescale_q(static_cast<int64_t>(std::llround(range.lower * AV_TIME_BASE)), AV_TIME_BASE_Q,
                             input_->streams[video_]->time_base);
            avformat_seek_file(input_.get(), video_, std::numeric_limits<int64_t>::min(), target, target, 0);
        } else {
            av_seek_frame(input_.get(), -1, static_cast<int64_t>(range.lower * AV_TIME_BASE),
                          AVSEEK_FLAG_BACKWARD);
        }
        // The pictures before the range's first keyframe: decoded from the keyframe before the range
        // and re-encoded, so the copy starts at the range's start exactly.
        bool videoCopying = false;
        std::optional<Partial> partial;
        std::vector<bool> done(input_->nb_streams, false);
        while (true) {
            if (token_ && token_()) throw CancellationError();
            const int rc = av_read_frame(input_.get(), packet_.get());
            if (rc == AVERROR_EOF) break;
            if (rc < 0) fail(rc, "Cannot read the master");
            const int index = packet_->stream_index;
            AVStream* out = mapping_[index];
            if (!out || done[index]) {
                av_packet_unref(packet_.get());
                bool allDone = true;
                for (size_t i = 0; i < mapping_.size(); ++i) allDone = allDone && (!mapping_[i] || done[i]);
                if (allDone) break;
                continue;
            }
            const AVStream* in = input_->streams[index];
            const double base = av_q2d(in->time_base);
            const int64_t rawPts = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
            const double pts = rawPts == AV_NOPTS_VALUE ? 0 : static_cast<double>(rawPts) * base;
            const double length = static_cast<double>(packet_->duration) * base;
            if (index != video_) {
                // Audio: whole packets whose middle lies in the range.
                if (pts + length / 2 >= range.upper)
                    done[index] = true;
                else if (pts + length / 2 >= range.lower)
                    write(index, range.lower - offset);
                av_packet_unref(packet_.get());
                continue;
            }
            if (pts >= range.upper - 1e-6) {
                done[index] = true;
                av_packet_unref(packet_.get());
                continue;
            }
            const bool key = packet_->flags & AV_PKT_FLAG_KEY;
            if (!videoCopying && key && pts >= range.lower - 1e-6) {
                if (partial) partial->finish(*this, range.lower - offset);
                partial.reset();
                videoCopying = true;
            }
            if (videoCopying) {
                write(index, range.lower - offset);
            } else if (lengthSize_ > 0) {
                if (!partial) partial.emplace(*this, range.lower);
                partial->feed(*this, packet_.get(), range.lower - offset);
            }
            av_packet_unref(packet_.get());
        }
        if (partial) partial->finish(*this, range.lower - offset);
    }

    void finish() {
        if (int rc = av_write_trailer(output_.get()); rc < 0) fail(rc, "Cannot write the cut copy");
        if (int rc = avio_closep(&output_->pb); rc < 0) fail(rc, "Cannot write the cut copy");
    }

private:
    // Decodes from the keyframe before a range and encodes the pictures from the range's start up to
    // the next keyframe.
    class Partial {
    public:
        Partial(CutWriter& writer, double start) : start_(start) {
            const AVStream* in = writer.input_->streams[writer.video_];
            decoder_ = media::openDecoder(in);
            const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
            if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
            encoder_.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
            if (!encoder_) throw IdleCutError(3, "Passthrough export session unavailable");
            encoder_->width = in->codecpar->width;
            encoder_->height = in->codecpar->height;
            encoder_->pix_fmt = static_cast<AVPixelFormat>(in->codecpar->format);
            encoder_->sample_aspect_ratio = in->codecpar->sample_aspect_ratio;
            encoder_->time_base = in->time_base;
            encoder_->color_primaries = in->codecpar->color_primaries;
            encoder_->color_trc = in->codecpar->color_trc;
            encoder_->colorspace = in->codecpar->color_space;
            encoder_->color_range = in->codecpar->color_range;
            encoder_->max_b_frames = 0;
            encoder_->gop_size = 1 << 20;
            av_opt_set(encoder_->priv_data, "preset", "veryfast", 0);
            av_opt_set(encoder_->priv_data, "crf", "16", 0);
            av_opt_set(encoder_->priv_data, "x264-params", "sps-id=1", 0);
            if (int rc = avcodec_open2(encoder_.get(), codec, nullptr); rc < 0)
                fail(rc, "Cannot open the H.264 encoder");
            frame_.reset(av_frame_alloc());
            held_.reset(av_frame_alloc());
            encoded_.reset(av_packet_alloc());
        }

        void feed(CutWriter& writer, AVPacket* packet, double shift) {
            if (avcodec_send_packet(decoder_.get(), packet) < 0) return;
            receive(writer, shift);
        }

        void finish(CutWriter& writer, double shift) {
            avcodec_send_packet(decoder_.get(), nullptr);
            receive(writer, shift);
            // A range that starts after the last decoded picture still shows that picture.
            if (!heldUsed_ && held_->data[0]) encode(writer, held_.get(), shift, true);
            avcodec_send_frame(encoder_.get(), nullptr);
            drain(writer, shift);
        }

    private:
        void receive(CutWriter& writer, double shift) {
            const double base = av_q2d(writer.input_->streams[writer.video_]->time_base);
            while (avcodec_receive_frame(decoder_.get(), frame_.get()) >= 0) {
                const double pts = static_cast<double>(frame_->best_effort_timestamp) * base;
                frame_->pts = frame_->best_effort_timestamp;
                if (pts < start_ - 1e-6) {
                    // The picture showing when the range starts is held until a later one arrives.
                    av_frame_unref(held_.get());
                    av_frame_move_ref(held_.get(), frame_.get());
                    continue;
                }
                if (!heldUsed_ && held_->data[0] && pts > start_ + 1e-6)
                    encode(writer, held_.get(), shift, true);
                heldUsed_ = true;
                encode(writer, frame_.get(), shift, false);
                av_frame_unref(frame_.get());
            }
        }

        void encode(CutWriter& writer, AVFrame* frame, double shift, bool atStart) {
            if (atStart) {
                heldUsed_ = true;
                frame->pts = static_cast<int64_t>(
                    std::llround(start_ / av_q2d(writer.input_->streams[writer.video_]->time_base)));
            }
            frame->pict_type = AV_PICTURE_TYPE_NONE;
            if (avcodec_send_frame(encoder_.get(), frame) < 0) return;
            drain(writer, shift);
        }

        void drain(CutWriter& writer, double shift) {
            while (avcodec_receive_packet(encoder_.get(), encoded_.get()) >= 0) {
                const auto body =
                    lengthPrefixed(encoded_->data, static_cast<size_t>(encoded_->size), writer.lengthSize_);
                media::Packet converted(av_packet_alloc());
                if (av_new_packet(converted.get(), static_cast<int>(body.size())) < 0) continue;
                std::memcpy(converted->data, body.data(), body.size());
                converted->pts = encoded_->pts;
                converted->dts = encoded_->dts;
                converted->duration = encoded_->duration;
                converted->flags = encoded_->flags;
                converted->stream_index = writer.video_;
                av_packet_unref(encoded_.get());
                std::swap(writer.packet_, converted);
                writer.write(writer.video_, shift);
                std::swap(writer.packet_, converted);
            }
        }

        double start_;
        media::CodecContext decoder_, encoder_;
        media::Frame frame_, held_;
        media::Packet encoded_;
        bool heldUsed_ = false;
    };

    // Writes the current packet moved by `shift` seconds back, keeping decode times rising.
    void write(int index, double shift) {
        AVStream* out = mapping_[index];
        const AVRational base = input_->streams[index]->time_base;
        const int64_t delta = static_cast<int64_t>(std::llround(shift / av_q2d(base)));
        if (packet_->pts != AV_NOPTS_VALUE) packet_->pts -= delta;
        if (packet_->dts != AV_NOPTS_VALUE) packet_->dts -= delta;
        if (packet_->dts != AV_NOPTS_VALUE && lastDts_[index] != std::numeric_limits<int64_t>::min() &&
            packet_->dts <= lastDts_[index]) {
            packet_->dts = lastDts_[index] + 1;
            if (packet_->pts != AV_NOPTS_VALUE && packet_->pts < packet_->dts) packet_->pts = packet_->dts;
        }
        if (packet_->dts != AV_NOPTS_VALUE) lastDts_[index] = packet_->dts;
        av_packet_rescale_ts(packet_.get(), base, out->time_base);
        packet_->stream_index = out->index;
        packet_->pos = -1;
        if (int rc = av_interleaved_write_frame(output_.get(), packet_.get()); rc < 0)
            fail(rc, "Cannot write the cut copy");
    }

    media::InputContext input_;
    media::OutputContext output_;
    CancellationToken token_;
    std::vector<AVStream*> mapping_;
    std::vector<int64_t> lastDts_;
    int video_ = -1;
    int lengthSize_ = 0;  // 0: the video cannot take re-encoded pictures; ranges start at a keyframe
    media::Packet packet_;
};

}  // namespace

Path exportCutMaster(const Path& masterURL, const Spans& cuts, const Path& outputURL,
                     const CancellationToken& cancellationToken) {
    auto lease = RecordingProjectOperations::acquire(masterURL, "Cut video");
    struct LeaseEnd {
        RecordingProjectOperations::LeaseHandle lease;
        ~LeaseEnd() { lease->release(); }
    } leaseEnd{lease};
    const auto reference = storage::referenceFor(masterURL);
    const RecordingOutputGuard guard(outputURL);
    if (media::sameFile(outputURL, masterURL)) throw storage::StorageError(StorageErrorCode::occupied);
    const Path temporary = media::temporaryName(guard.parent(), ".doziv-cut-", ".mp4");
    storage::validateNewOutput(temporary);
    try {
        CutWriter writer(masterURL, temporary, cancellationToken);
        double offset = 0;
        for (const auto& range : keptRanges(cuts, writer.duration())) {
            writer.copy(range, offset);
            offset += range.length();
        }
        writer.finish();
        if (cancellationToken && cancellationToken()) throw CancellationError();
        if (!reference && storage::projectContaining(masterURL))
            throw storage::StorageError(StorageErrorCode::identityChanged);
        storage::validateAccess(masterURL, reference);
        guard.promote(temporary);
    } catch (const MediaFileError& error) {
        guard.removeTemporaryFile(temporary);
        throw IdleCutError(4, error.description());
    } catch (...) {
        guard.removeTemporaryFile(temporary);
        throw;
    }
    guard.removeTemporaryFile(temporary);
    logInfo(category, "Cut {} spans out of {}", cuts.size(), masterURL.filename().string());
    return outputURL;
}

}  // namespace doziv::ZoomIdleCut
