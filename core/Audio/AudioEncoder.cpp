#include "Audio/AudioEncoder.h"

#include "Utilities/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <cstring>

namespace doziv {

AudioEncoderError AudioEncoderError::converterCreationFailed(int32_t status) {
    return {AudioEncoderErrorCode::converterCreationFailed,
            fmt::format("Failed to create audio converter: {}", status), status};
}
AudioEncoderError AudioEncoderError::formatDescriptionCreationFailed(int32_t status) {
    return {AudioEncoderErrorCode::formatDescriptionCreationFailed,
            fmt::format("Failed to create format description: {}", status), status};
}
AudioEncoderError AudioEncoderError::encodingFailed(int32_t status) {
    return {AudioEncoderErrorCode::encodingFailed, fmt::format("Audio encoding failed: {}", status), status};
}
AudioEncoderError AudioEncoderError::invalidInputBuffer() {
    return {AudioEncoderErrorCode::invalidInputBuffer, "Invalid input audio buffer", std::nullopt};
}
AudioEncoderError AudioEncoderError::sampleBufferCreationFailed() {
    return {AudioEncoderErrorCode::sampleBufferCreationFailed, "Failed to create output sample buffer",
            std::nullopt};
}

namespace {
constexpr uint32_t kFramesPerPacket = 1024;
}

std::shared_ptr<AudioEncoder> AudioEncoder::create(double sampleRate, uint32_t channels, uint32_t bitrate) {
    return std::shared_ptr<AudioEncoder>(new AudioEncoder(sampleRate, channels, bitrate));
}

AudioEncoder::AudioEncoder(double sampleRate, uint32_t channels, uint32_t bitrate)
    : sampleRate_(sampleRate), channels_(channels), bitrate_(bitrate) {}

AudioEncoder::~AudioEncoder() {
    std::lock_guard guard(lock_);
    closeCodecLocked();
    inputFormat_.reset();
    formatDescription_.reset();
    closeRunLocked();
}

void AudioEncoder::setDelegate(std::weak_ptr<AudioEncoderDelegate> delegate) {
    std::lock_guard guard(lock_);
    delegate_ = std::move(delegate);
}

bool AudioEncoder::openCodecLocked(int* status) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        *status = AVERROR_ENCODER_NOT_FOUND;
        return false;
    }
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_) {
        *status = AVERROR(ENOMEM);
        return false;
    }
    codec_->sample_rate = static_cast<int>(sampleRate_);
    codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec_->bit_rate = bitrate_;
    codec_->time_base = AVRational{1, static_cast<int>(sampleRate_)};
    codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // the AudioSpecificConfig goes to the muxer
    av_channel_layout_default(&codec_->ch_layout, static_cast<int>(channels_));
    int rc = avcodec_open2(codec_, codec, nullptr);
    if (rc < 0) {
        *status = rc;
        avcodec_free_context(&codec_);
        return false;
    }
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    frame_->nb_samples = static_cast<int>(kFramesPerPacket);
    frame_->format = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
    frame_->sample_rate = codec_->sample_rate;
    if (av_frame_get_buffer(frame_, 0) < 0) {
        *status = AVERROR(ENOMEM);
        closeCodecLocked();
        return false;
    }
    codecDrained_ = false;
    pendingStamps_.clear();
    return true;
}

void AudioEncoder::closeCodecLocked() {
    if (frame_) av_frame_free(&frame_);
    if (packet_) av_packet_free(&packet_);
    if (codec_) avcodec_free_context(&codec_);
    pendingStamps_.clear();
}

void AudioEncoder::closeRunLocked() {
    frameAccumulator_.reset();
    accumulatedFrameCount_ = 0;
    accumulatorStartTime_.reset();
}

void AudioEncoder::configure(const AudioFormat& format) {
    // The codec is only ever touched on the queue, so configure waits its turn there.
    std::optional<AudioEncoderError> failure;
    encoderQueue_.sync([&] {
        std::lock_guard guard(lock_);
        if (codec_ || inputFormat_) {
            closeCodecLocked();
            inputFormat_.reset();
            formatDescription_.reset();
            closeRunLocked();
        }
        inputFormat_ = format;
        int status = 0;
        if (format.channels <= 0 || static_cast<uint32_t>(format.channels) != channels_ ||
            format.sampleRate != sampleRate_ || !openCodecLocked(&status)) {
            if (status == 0) status = AVERROR(EINVAL);
            inputFormat_.reset();
            failure = AudioEncoderError::converterCreationFailed(status);
            return;
        }
        auto description = std::make_shared<AACFormatDescription>();
        description->sampleRate = sampleRate_;
        description->channels = static_cast<int>(channels_);
        description->primingFrames = codec_->initial_padding;
        if (codec_->extradata && codec_->extradata_size > 0)
            description->magicCookie.assign(codec_->extradata, codec_->extradata + codec_->extradata_size);
        else {
            // The codec stays configured, as the converter does when its description fails.
            failure = AudioEncoderError::formatDescriptionCreationFailed(AVERROR_INVALIDDATA);
            return;
        }
        formatDescription_ = std::move(description);
    });
    if (failure) throw *failure;
}

void AudioEncoder::teardown() {
    encoderQueue_.sync([&] {
        std::lock_guard guard(lock_);
        closeCodecLocked();
        inputFormat_.reset();
        formatDescription_.reset();
        closeRunLocked();
    });
}

std::shared_ptr<const AACFormatDescription> AudioEncoder::formatDescription() const {
    std::lock_guard guard(lock_);
    return formatDescription_;
}
bool AudioEncoder::isConfigured() const {
    std::lock_guard guard(lock_);
    return codec_ != nullptr || codecDrained_;
}
uint32_t AudioEncoder::accumulatedFrameCount() const {
    std::lock_guard guard(lock_);
    return accumulatedFrameCount_;
}
MediaTime AudioEncoder::accumulatorStartTime() const {
    std::lock_guard guard(lock_);
    return accumulatorStartTime_.value_or(MediaTime::invalid());
}

void AudioEncoder::encode(AudioBuffer buffer, MediaTime presentationTime) {
    std::weak_ptr<AudioEncoder> weak = weak_from_this();
    encoderQueue_.async([weak, buffer = std::move(buffer), presentationTime] {
        if (auto self = weak.lock()) self->encodeOnQueue(buffer, presentationTime);
    });
}

void AudioEncoder::report(const AudioEncoderError& error) {
    std::shared_ptr<AudioEncoderDelegate> delegate;
    {
        std::lock_guard guard(lock_);
        delegate = delegate_.lock();
    }
    if (delegate) delegate->audioEncoderDidEncounterError(*this, error);
}

void AudioEncoder::deliver(const EncodedAudioPacket& packet) {
    std::shared_ptr<AudioEncoderDelegate> delegate;
    {
        std::lock_guard guard(lock_);
        delegate = delegate_.lock();
    }
    if (delegate) delegate->audioEncoderDidEncode(*this, packet);
}

void AudioEncoder::encodeOnQueue(const AudioBuffer& buffer, MediaTime presentationTime) {
    std::unique_lock lock(lock_);
    if (!inputFormat_ || !formatDescription_ || (!codec_ && !codecDrained_)) return;
    const uint32_t channels = static_cast<uint32_t>(inputFormat_->channels);
    const uint32_t bytesPerFrame = 4 * channels;
    if (buffer.format.channels <= 0) {
        lock.unlock();
        report(AudioEncoderError::invalidInputBuffer());
        return;
    }
    const auto frames = static_cast<uint32_t>(buffer.frameCount());
    if (frames == 0) {
        lock.unlock();
        logWarning("AudioEncoder", "WARNING: Received buffer with 0 frames, dropping");
        return;
    }
    const uint32_t size = frames * bytesPerFrame;
    const uint32_t actual = frames * static_cast<uint32_t>(buffer.format.channels) * 4;
    if (actual != size) {
        lock.unlock();
        logError("AudioEncoder", "ERROR: Data size mismatch - expected: {}, actual: {}", size, actual);
        report(AudioEncoderError::invalidInputBuffer());
        return;
    }

    // A forward jump in the buffers' own times closes the run (padded) so the gap survives.
    if (frameAccumulator_ && accumulatorStartTime_ && presentationTime.isNumeric()) {
        const double expected = accumulatorStartTime_->seconds() + accumulatedFrameCount_ / sampleRate_;
        if (presentationTime.seconds() - expected > kFramesPerPacket / sampleRate_) {
            auto pending = std::move(*frameAccumulator_);
            const auto count = accumulatedFrameCount_;
            const auto start = *accumulatorStartTime_;
            closeRunLocked();
            lock.unlock();
            logDebug("AudioEncoder", "Re-anchoring after a {:.3f}s gap ({} frames padded)",
                     presentationTime.seconds() - expected, count);
            encodePacket(pending.data(), count, start);
            lock.lock();
        }
    }

    if (!frameAccumulator_) {
        frameAccumulator_.emplace();
        frameAccumulator_->reserve(static_cast<size_t>(kFramesPerPacket) * 2 * channels);
        accumulatorStartTime_ = presentationTime;
        accumulatedFrameCount_ = 0;
    }
    frameAccumulator_->insert(frameAccumulator_->end(), buffer.samples.begin(),
                              buffer.samples.begin() + static_cast<std::ptrdiff_t>(frames) * channels);
    accumulatedFrameCount_ += frames;
    if (accumulateLog_.shouldLog())
        logDebug("AudioEncoder", "Accumulated {}/1024 frames", accumulatedFrameCount_);
    const uint32_t n = accumulatedFrameCount_ / kFramesPerPacket;
    if (n == 0) return;

    auto bytes = std::move(*frameAccumulator_);
    MediaTime t = *accumulatorStartTime_;
    const uint32_t r = accumulatedFrameCount_ % kFramesPerPacket;
    closeRunLocked();
    lock.unlock();

    const auto timescale = static_cast<int32_t>(sampleRate_);
    const MediaTime packetDuration(kFramesPerPacket, timescale);
    for (uint32_t k = 0; k < n; ++k) {
        encodePacket(bytes.data() + static_cast<size_t>(k) * kFramesPerPacket * channels, kFramesPerPacket,
                     t);
        t = t + packetDuration;
    }
    if (r > 0) {
        lock.lock();
        frameAccumulator_.emplace(
            bytes.begin() + static_cast<std::ptrdiff_t>(n) * kFramesPerPacket * channels, bytes.end());
        accumulatorStartTime_ = t;
        accumulatedFrameCount_ = r;
        lock.unlock();
        if (accumulateLog_.shouldLog()) logDebug("AudioEncoder", "Kept {} frames for next accumulation", r);
    }
}

void AudioEncoder::encodePacket(const float* interleaved, uint32_t frames, MediaTime time) {
    if (codecDrained_) {
        // A flush drained the codec; the next packet starts a new encoder session.
        std::lock_guard guard(lock_);
        int status = 0;
        codecDrained_ = false;
        closeCodecLocked();
        if (!openCodecLocked(&status)) {
            logError("AudioEncoder", "ERROR: cannot reopen the encoder after a flush: {}", status);
            return;
        }
    }
    if (!codec_) return;
    int rc = av_frame_make_writable(frame_);
    if (rc < 0) {
        report(AudioEncoderError::encodingFailed(rc));
        return;
    }
    const uint32_t channels = channels_;
    for (uint32_t c = 0; c < channels; ++c) {
        auto* plane = reinterpret_cast<float*>(frame_->extended_data[c]);
        for (uint32_t i = 0; i < frames; ++i) plane[i] = interleaved[static_cast<size_t>(i) * channels + c];
        std::fill(plane + frames, plane + kFramesPerPacket, 0.0f);  // the tail is padded, never dropped
    }
    frame_->pts = nextCodecPts_;
    nextCodecPts_ += kFramesPerPacket;
    pendingStamps_.emplace_back(frame_->pts, time);
    rc = avcodec_send_frame(codec_, frame_);
    if (rc < 0) {
        pendingStamps_.pop_back();
        logError("AudioEncoder", "ERROR: FFmpeg AAC encoding failed with status: {} (frameCount: {})", rc,
                 frames);
        report(AudioEncoderError::encodingFailed(rc));
        return;
    }
    receivePackets();
}

void AudioEncoder::receivePackets() {
    const auto timescale = static_cast<int32_t>(sampleRate_);
    for (;;) {
        int rc = avcodec_receive_packet(codec_, packet_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
        if (rc < 0) {
            logError("AudioEncoder", "ERROR: FFmpeg AAC encoding failed with status: {} (frameCount: {})", rc,
                     kFramesPerPacket);
            report(AudioEncoderError::encodingFailed(rc));
            return;
        }
        EncodedAudioPacket out;
        {
            std::lock_guard guard(lock_);
            out.formatDescription = formatDescription_;
        }
        out.duration = MediaTime(kFramesPerPacket, timescale);
        const int64_t pts = packet_->pts;
        while (pendingStamps_.size() > 1 && pendingStamps_.front().first < pts) pendingStamps_.pop_front();
        if (!pendingStamps_.empty() && pendingStamps_.front().first == pts) {
            out.presentationTime = pendingStamps_.front().second;
            pendingStamps_.pop_front();
        } else if (!pendingStamps_.empty() && pts < pendingStamps_.front().first) {
            // The encoder's lead-in: it sits just before the first real packet.
            out.isPriming = true;
            out.presentationTime =
                pendingStamps_.front().second - MediaTime(pendingStamps_.front().first - pts, timescale);
        } else {
            out.presentationTime = MediaTime::invalid();
        }
        if (packet_->size <= 0) {
            logError("AudioEncoder", "ERROR: No valid packets after encoding {} frames", kFramesPerPacket);
            av_packet_unref(packet_);
            continue;
        }
        out.data.assign(packet_->data, packet_->data + packet_->size);
        av_packet_unref(packet_);
        if (!out.presentationTime.isNumeric()) continue;
        deliver(out);
    }
}

void AudioEncoder::drainCodec() {
    if (!codec_ || codecDrained_) return;
    if (avcodec_send_frame(codec_, nullptr) == 0) receivePackets();
    codecDrained_ = true;
}

void AudioEncoder::flush() {
    encoderQueue_.sync([this] {
        std::unique_lock lock(lock_);
        if (!frameAccumulator_ || accumulatedFrameCount_ == 0) {
            lock.unlock();
            // Frames already handed to the codec still come out.
            if (codec_ && !pendingStamps_.empty()) drainCodec();
            return;
        }
        logInfo("AudioEncoder", "Flushing {} accumulated frames", accumulatedFrameCount_);
        if (!inputFormat_ || !formatDescription_ || (!codec_ && !codecDrained_)) {
            logError("AudioEncoder", "ERROR: Cannot flush - converter not configured");
            closeRunLocked();
            return;
        }
        auto bytes = std::move(*frameAccumulator_);
        const auto count = accumulatedFrameCount_;
        const auto start = accumulatorStartTime_.value_or(MediaTime::zero());
        closeRunLocked();
        lock.unlock();
        encodePacket(bytes.data(), count, start);
        drainCodec();
    });
}

}  // namespace doziv
