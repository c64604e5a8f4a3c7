#include "Audio/Linux/PulseRecordStream.h"

#include <fmt/format.h>

#include <thread>

namespace doziv {

using namespace std::chrono_literals;

PulseRecordStream::PulseRecordStream(std::shared_ptr<PulseContext> context, Options options,
                                     DataHandler onData, StatusHandler onStatus, std::shared_ptr<Clock> clock)
    : context_(std::move(context)),
      options_(std::move(options)),
      onData_(std::move(onData)),
      onStatus_(std::move(onStatus)),
      clock_(std::move(clock)) {}

PulseRecordStream::~PulseRecordStream() {
    stop();
}

void PulseRecordStream::start() {
    PulseContext::Lock lock(*context_);
    if (stream_) return;
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, options_.rate, static_cast<uint8_t>(options_.channels)};
    if (!pa_sample_spec_valid(&spec)) throw PulseError("[PulseRecordStream] invalid sample spec");
    pa_channel_map map;
    pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    stream_ = pa_stream_new(context_->context(), options_.streamName.c_str(), &spec, &map);
    if (!stream_) throw PulseError("[PulseRecordStream] cannot create a stream");
    pa_stream_set_read_callback(stream_, &PulseRecordStream::readCallback, this);
    pa_stream_set_state_callback(stream_, &PulseRecordStream::stateCallback, this);
    pa_stream_set_moved_callback(stream_, &PulseRecordStream::movedCallback, this);
    pa_stream_set_suspended_callback(stream_, &PulseRecordStream::suspendedCallback, this);

    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(
        static_cast<pa_usec_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(options_.fragment).count()),
        &spec));
    if (options_.monitorStream && pa_stream_set_monitor_stream(stream_, *options_.monitorStream) < 0) {
        pa_stream_unref(stream_);
        stream_ = nullptr;
        throw PulseError("[PulseRecordStream] cannot record that application's stream");
    }
    int flags = PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING;
    if (options_.dontMove) flags |= PA_STREAM_DONT_MOVE;
    const char* device = options_.sourceName.empty() ? nullptr : options_.sourceName.c_str();
    stopping_ = false;
    if (pa_stream_connect_record(stream_, device, &attr, static_cast<pa_stream_flags_t>(flags)) < 0) {
        std::string why = pa_strerror(pa_context_errno(context_->context()));
        pa_stream_unref(stream_);
        stream_ = nullptr;
        throw PulseError(fmt::format("[PulseRecordStream] connect failed: {}", why));
    }
    auto deadline = std::chrono::steady_clock::now() + 3s;
    for (;;) {
        auto state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state) || std::chrono::steady_clock::now() > deadline) {
            std::string why = pa_strerror(pa_context_errno(context_->context()));
            stopping_ = true;
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_moved_callback(stream_, nullptr, nullptr);
            pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
            stream_ = nullptr;
            throw PulseError(fmt::format("[PulseRecordStream] stream not ready: {}", why));
        }
        lock.unlock();
        std::this_thread::sleep_for(1ms);
        lock.relock();
    }
    corked_ = false;
}

void PulseRecordStream::stop() {
    PulseContext::Lock lock(*context_);
    if (!stream_) return;
    stopping_ = true;
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_moved_callback(stream_, nullptr, nullptr);
    pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void PulseRecordStream::setCorked(bool corked) {
    PulseContext::Lock lock(*context_);
    if (!stream_) return;
    corked_ = corked;
    context_->waitFor(pa_stream_cork(stream_, corked ? 1 : 0, nullptr, nullptr), 2000ms, lock);
}

bool PulseRecordStream::isRunning() const {
    PulseContext::Lock lock(*context_);
    return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY && !corked_;
}

std::string PulseRecordStream::deviceName() const {
    PulseContext::Lock lock(*context_);
    if (!stream_) return {};
    const char* name = pa_stream_get_device_name(stream_);
    return name ? name : "";
}

void PulseRecordStream::readCallback(pa_stream* s, size_t, void* userdata) {
    auto* self = static_cast<PulseRecordStream*>(userdata);
    const size_t frameBytes = sizeof(float) * static_cast<size_t>(self->options_.channels);
    while (pa_stream_readable_size(s) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(s, &data, &bytes) < 0) return;
        if (bytes == 0) break;  // buffer empty
        if (data && !self->stopping_ && self->onData_) {
            pa_usec_t latency = 0;
            int negative = 0;
            auto host = self->clock_->now();
            if (pa_stream_get_latency(s, &latency, &negative) == 0 && !negative)
                host -= std::chrono::microseconds(latency);
            self->onData_(static_cast<const float*>(data), bytes / frameBytes,
                          MediaTime(host.count(), 1'000'000'000));
        }
        pa_stream_drop(s);
    }
}

void PulseRecordStream::stateCallback(pa_stream* s, void* userdata) {
    auto* self = static_cast<PulseRecordStream*>(userdata);
    if (self->stopping_ || !self->onStatus_) return;
    switch (pa_stream_get_state(s)) {
        case PA_STREAM_FAILED:
            self->onStatus_(Status::failed);
            break;
        case PA_STREAM_TERMINATED:
            self->onStatus_(Status::terminated);
            break;
        default:
            break;
    }
}

void PulseRecordStream::movedCallback(pa_stream*, void* userdata) {
    auto* self = static_cast<PulseRecordStream*>(userdata);
    if (!self->stopping_ && self->onStatus_) self->onStatus_(Status::moved);
}

void PulseRecordStream::suspendedCallback(pa_stream* s, void* userdata) {
    auto* self = static_cast<PulseRecordStream*>(userdata);
    if (!self->stopping_ && self->onStatus_)
        self->onStatus_(pa_stream_is_suspended(s) ? Status::suspended : Status::resumed);
}

}  // namespace doziv
