#pragma once
// A float32 record stream on one source (or the default one). Data arrives on the main-loop thread;
// handlers must only copy and hand off.
#include "Device/Linux/PulseContext.h"
#include "Utilities/Clock.h"
#include "Utilities/MediaTime.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace doziv {

class PulseRecordStream {
public:
    struct Options {
        std::string sourceName;  // empty: the default source
        uint32_t rate = 48000;
        int channels = 2;
        std::chrono::milliseconds fragment{20};
        bool dontMove = false;  // a named device must not silently become another one
        std::string streamName = "Doziv capture";
        // Record only this sink input (one application's stream) from the sink's monitor.
        std::optional<uint32_t> monitorStream;
    };
    enum class Status { failed, terminated, moved, suspended, resumed };
    using DataHandler = std::function<void(const float* samples, size_t frames, MediaTime hostTime)>;
    using StatusHandler = std::function<void(Status)>;

    PulseRecordStream(std::shared_ptr<PulseContext> context, Options options, DataHandler onData,
                      StatusHandler onStatus, std::shared_ptr<Clock> clock = Clock::system());
    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream&) = delete;
    PulseRecordStream& operator=(const PulseRecordStream&) = delete;

    void start();  // throws PulseError when the stream does not become ready
    void stop();
    void setCorked(bool corked);
    bool isRunning() const;
    std::string deviceName() const;
    const Options& options() const { return options_; }

private:
    static void readCallback(pa_stream* s, size_t nbytes, void* userdata);
    static void stateCallback(pa_stream* s, void* userdata);
    static void movedCallback(pa_stream* s, void* userdata);
    static void suspendedCallback(pa_stream* s, void* userdata);

    std::shared_ptr<PulseContext> context_;
    Options options_;
    DataHandler onData_;
    StatusHandler onStatus_;
    std::shared_ptr<Clock> clock_;
    pa_stream* stream_ = nullptr;
    std::atomic<bool> corked_{false};
    std::atomic<bool> stopping_{false};
};

}  // namespace doziv
