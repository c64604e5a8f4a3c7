#pragma once
// PCM to AAC in exact 1024-frame packets, stamped from the first buffer of each run.
#include "Audio/AudioLogThrottle.h"
#include "Utilities/Error.h"
#include "Utilities/MediaTime.h"
#include "Utilities/SerialQueue.h"
#include "Video/AudioBuffer.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace doziv {

enum class AudioEncoderErrorCode {
    converterCreationFailed,
    formatDescriptionCreationFailed,
    encodingFailed,
    invalidInputBuffer,
    sampleBufferCreationFailed,
};

class AudioEncoderError : public TypedError<AudioEncoderErrorCode> {
public:
    static AudioEncoderError converterCreationFailed(int32_t status);
    static AudioEncoderError formatDescriptionCreationFailed(int32_t status);
    static AudioEncoderError encodingFailed(int32_t status);
    static AudioEncoderError invalidInputBuffer();
    static AudioEncoderError sampleBufferCreationFailed();
    std::optional<int32_t> status() const { return status_; }

private:
    AudioEncoderError(AudioEncoderErrorCode code, const std::string& text, std::optional<int32_t> status)
        : TypedError(code, text), status_(status) {}
    std::optional<int32_t> status_;
};

// The AAC stream's description: what a muxer needs besides the packets.
struct AACFormatDescription {
    double sampleRate = 0;
    int channels = 0;
    int framesPerPacket = 1024;
    int primingFrames = 0;             // encoder delay at the start of each encoder session
    std::vector<uint8_t> magicCookie;  // AudioSpecificConfig
};

// One encoded AAC packet (the encoded sample buffer of the capture path).
struct EncodedAudioPacket {
    std::shared_ptr<const AACFormatDescription> formatDescription;
    std::vector<uint8_t> data;
    MediaTime presentationTime;
    MediaTime duration;      // 1024 / sampleRate
    bool isPriming = false;  // the encoder's lead-in packet, stamped one packet before the first real one
};

class AudioEncoder;

class AudioEncoderDelegate {
public:
    virtual ~AudioEncoderDelegate() = default;
    virtual void audioEncoderDidEncode(AudioEncoder& encoder, const EncodedAudioPacket& packet) = 0;
    virtual void audioEncoderDidEncounterError(AudioEncoder& encoder, const AudioEncoderError& error) = 0;
};

class AudioEncoder : public std::enable_shared_from_this<AudioEncoder> {
public:
    static std::shared_ptr<AudioEncoder> create(double sampleRate, uint32_t channels, uint32_t bitrate);
    ~AudioEncoder();

    void setDelegate(std::weak_ptr<AudioEncoderDelegate> delegate);
    // Interleaved 32-bit float input of `format`; throws AudioEncoderError. Re-configuring drops a run.
    void configure(const AudioFormat& format);
    // Queued on the encoder's queue; returns at once.
    void encode(AudioBuffer buffer, MediaTime presentationTime);
    // Waits for queued encodes, then encodes what is left, padded to a whole packet.
    void flush();
    void teardown();

    double sampleRate() const { return sampleRate_; }
    uint32_t channels() const { return channels_; }
    uint32_t bitrate() const { return bitrate_; }
    std::shared_ptr<const AACFormatDescription> formatDescription() const;
    bool isConfigured() const;
    uint32_t accumulatedFrameCount() const;
    MediaTime accumulatorStartTime() const;  // invalid when no run is open

private:
    AudioEncoder(double sampleRate, uint32_t channels, uint32_t bitrate);
    void encodeOnQueue(const AudioBuffer& buffer, MediaTime presentationTime);
    // Sends one packet of frames (padded with zeros when short) and hands on whatever comes out.
    void encodePacket(const float* interleaved, uint32_t frames, MediaTime time);
    void receivePackets();
    void drainCodec();
    bool openCodecLocked(int* status);
    void closeCodecLocked();
    void closeRunLocked();
    void report(const AudioEncoderError& error);
    void deliver(const EncodedAudioPacket& packet);

    const double sampleRate_;
    const uint32_t channels_;
    const uint32_t bitrate_;
    SerialQueue encoderQueue_{"com.doziv.audio-encoder"};
    mutable std::mutex lock_;
    std::weak_ptr<AudioEncoderDelegate> delegate_;
    std::optional<AudioFormat> inputFormat_;
    std::shared_ptr<const AACFormatDescription> formatDescription_;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    bool codecDrained_ = false;
    int64_t nextCodecPts_ = 0;
    std::deque<std::pair<int64_t, MediaTime>> pendingStamps_;  // codec pts of sent frames → our stamp
    std::optional<std::vector<float>> frameAccumulator_;
    uint32_t accumulatedFrameCount_ = 0;
    std::optional<MediaTime> accumulatorStartTime_;
    AudioLogThrottle accumulateLog_;
};

}  // namespace doziv
