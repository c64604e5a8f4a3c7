#pragma once
// System audio from the sound server: a record stream on the monitor of one sink, the default one
// unless a sink is named. Following the default, the stream moves when the default output changes;
// when the recorded output goes away with nothing to follow, the stream ends and says why.
// With applications to leave out, the monitor (which carries the whole mix) is not used: each other
// application's playback stream on that sink is recorded on its own and the streams are summed,
// following playback streams as they come and go; this process's own streams are never recorded.
#include "Audio/ApplicationAudioMixer.h"
#include "Audio/Linux/PulseRecordStream.h"
#include "Audio/SystemAudioStreamBackend.h"
#include "Device/Linux/PulseContext.h"
#include "Utilities/SerialQueue.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace doziv {

class PulseSystemAudioStream : public SystemAudioStreamBackend,
                               public std::enable_shared_from_this<PulseSystemAudioStream> {
public:
    // Names the server's default sink; tests stand in for it so that the shared default stays put.
    using DefaultSinkQuery = std::function<std::string(PulseContext&)>;
    // Null context: the process-wide connection. No query: ask the server.
    static std::shared_ptr<PulseSystemAudioStream> create(std::shared_ptr<PulseContext> context = nullptr,
                                                          DefaultSinkQuery defaultSink = nullptr);
    ~PulseSystemAudioStream() override;

    void start(const Options& options, BufferHandler onBuffer, StopHandler onStop) override;
    void stop() override;
    std::string currentSourceName() const override;

private:
    PulseSystemAudioStream(std::shared_ptr<PulseContext> context, DefaultSinkQuery defaultSink);
    // The sink to record now: the named one, or the default; empty when there is none.
    std::string wantedSink();
    void open(const std::string& sink);  // throws PulseError
    void openApplications(const std::string& sink, const std::string& monitor);
    // Records the wanted playback streams of the sink and lets go of the others.
    void followApplications();
    void emitApplicationMix();
    void reconcile(bool streamEnded);
    void end(const Error& error);
    void dropApplications();

    std::shared_ptr<PulseContext> context_;
    DefaultSinkQuery defaultSink_;
    mutable std::mutex mutex_;  // guards the members below
    Options options_;
    BufferHandler onBuffer_;
    StopHandler onStop_;
    std::unique_ptr<PulseRecordStream> stream_;
    std::string sinkName_, sourceName_;
    uint64_t eventToken_ = 0;
    bool running_ = false;
    uint64_t generation_ = 0;  // raised by every open; stale stream notices are ignored

    // Leaving applications out: one stream per recorded playback stream, summed by the mixer and
    // emitted by a timer. followLock_ serialises following; mixLock_ guards the mixer.
    std::mutex followLock_;
    std::map<uint32_t, std::unique_ptr<PulseRecordStream>> applicationStreams_;
    uint32_t sinkIndex_ = PA_INVALID_INDEX;
    std::mutex mixLock_;
    std::unique_ptr<ApplicationAudioMixer> applicationMixer_;
    std::unique_ptr<RepeatingTimer> mixTimer_;
};

}  // namespace doziv
