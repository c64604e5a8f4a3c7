#include "Audio/Linux/PulseSystemAudioStream.h"

#include "Audio/Linux/PulseSinkInputs.h"
#include "Utilities/Clock.h"
#include "Utilities/Log.h"
#include "Utilities/SerialQueue.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unistd.h>

namespace doziv {

namespace {
// Hops off the sound server's thread. One lasting queue, so that no stream (and no queue of its own)
// is ever destroyed on the server's thread or joined from it.
SerialQueue& systemAudioEvents() {
    static SerialQueue queue("com.doziv.system-audio-events");
    return queue;
}
// The timer that emits the summed applications' audio; lasting, like the queue above.
SerialQueue& applicationMixQueue() {
    static SerialQueue queue("com.doziv.system-audio-mix");
    return queue;
}
// The summed applications' audio is emitted this long after its capture time: enough for every
// application stream's delivery to have arrived.
constexpr auto applicationMixDelay = std::chrono::milliseconds(200);
constexpr auto applicationMixInterval = std::chrono::milliseconds(20);
}  // namespace

std::shared_ptr<PulseSystemAudioStream> PulseSystemAudioStream::create(std::shared_ptr<PulseContext> context,
                                                                       DefaultSinkQuery defaultSink) {
    return std::shared_ptr<PulseSystemAudioStream>(
        new PulseSystemAudioStream(std::move(context), std::move(defaultSink)));
}

PulseSystemAudioStream::PulseSystemAudioStream(std::shared_ptr<PulseContext> context,
                                               DefaultSinkQuery defaultSink)
    : context_(std::move(context)), defaultSink_(std::move(defaultSink)) {
    if (!defaultSink_) defaultSink_ = [](PulseContext& c) { return c.serverInfo().defaultSinkName; };
}

PulseSystemAudioStream::~PulseSystemAudioStream() {
    stop();
}

std::string PulseSystemAudioStream::wantedSink() {
    std::optional<std::string> named;
    {
        std::lock_guard g(mutex_);
        named = options_.sinkName;
    }
    const std::string name = named ? *named : defaultSink_(*context_);
    if (name.empty()) return {};
    for (const auto& sink : context_->sinks())
        if (sink.name == name) return name;
    return {};
}

void PulseSystemAudioStream::open(const std::string& sink) {
    std::string monitor;
    for (const auto& s : context_->sinks())
        if (s.name == sink) monitor = s.monitorSourceName;
    if (monitor.empty()) throw PulseError(fmt::format("The audio output {} has no monitor", sink));

    Options options;
    {
        std::lock_guard g(mutex_);
        options = options_;
    }
    if (!options.excludedApplications.empty()) {
        openApplications(sink, monitor);
        return;
    }
    uint64_t generation;
    {
        std::lock_guard g(mutex_);
        generation = ++generation_;
    }
    PulseRecordStream::Options streamOptions;
    streamOptions.sourceName = monitor;
    streamOptions.rate = static_cast<uint32_t>(options.sampleRate);
    streamOptions.channels = options.channelCount;
    // The server would move an orphaned monitor stream to the default source, the microphone: never
    // let it; the output's departure is handled here.
    streamOptions.dontMove = true;
    streamOptions.streamName = "Doziv system audio";
    const AudioFormat format{static_cast<double>(options.sampleRate), options.channelCount};
    std::weak_ptr<PulseSystemAudioStream> weak = weak_from_this();
    auto stream = std::make_unique<PulseRecordStream>(
        context_, streamOptions,
        [this, format](const float* samples, size_t frames, MediaTime host) {
            // Runs on the server's thread while the stream is alive: stop() removes this callback.
            BufferHandler handler;
            {
                std::lock_guard g(mutex_);
                handler = onBuffer_;
            }
            if (!handler) return;
            handler(AudioBuffer::copyOf(format, samples, frames, host));
        },
        [weak, generation](PulseRecordStream::Status status) {
            if (status != PulseRecordStream::Status::failed &&
                status != PulseRecordStream::Status::terminated)
                return;
            systemAudioEvents().async([weak, generation] {
                auto self = weak.lock();
                if (!self) return;
                {
                    std::lock_guard g(self->mutex_);
                    if (generation != self->generation_) return;
                }
                self->reconcile(true);
            });
        });
    stream->start();
    std::unique_ptr<PulseRecordStream> old;
    {
        std::lock_guard g(mutex_);
        if (!running_ || generation != generation_) {
            // Stopped (or re-opened) while this one connected: it must not outlive the stop.
            old = std::move(stream);
        }
    }
    if (old) {
        old->stop();
        return;
    }
    {
        std::lock_guard g(mutex_);
        old = std::move(stream_);
        stream_ = std::move(stream);
        sinkName_ = sink;
        sourceName_ = monitor;
    }
    if (old) old->stop();
}

void PulseSystemAudioStream::openApplications(const std::string& sink, const std::string& monitor) {
    uint32_t index = PA_INVALID_INDEX;
    for (const auto& s : context_->sinks())
        if (s.name == sink) index = s.index;
    if (index == PA_INVALID_INDEX) throw PulseError(fmt::format("No audio output named {}", sink));
    dropApplications();
    Options options;
    std::unique_ptr<PulseRecordStream> old;
    {
        std::lock_guard g(mutex_);
        if (!running_) return;
        ++generation_;
        options = options_;
        old = std::move(stream_);
        sinkName_ = sink;
        sourceName_ = monitor;
    }
    if (old) old->stop();
    {
        std::lock_guard g(mixLock_);
        applicationMixer_ = std::make_unique<ApplicationAudioMixer>(
            AudioFormat{static_cast<double>(options.sampleRate), options.channelCount}, applicationMixDelay);
        // Anchored now: the output is continuous from the start, silent until an application plays.
        applicationMixer_->emitDue(Clock::system()->hostTime());
    }
    {
        std::lock_guard g(followLock_);
        sinkIndex_ = index;
    }
    followApplications();
    std::weak_ptr<PulseSystemAudioStream> weak = weak_from_this();
    auto timer = std::make_unique<RepeatingTimer>(applicationMixQueue(), applicationMixInterval, [weak] {
        if (auto self = weak.lock()) self->emitApplicationMix();
    });
    std::lock_guard g(mixLock_);
    mixTimer_ = std::move(timer);
}

void PulseSystemAudioStream::followApplications() {
    std::lock_guard follow(followLock_);
    if (sinkIndex_ == PA_INVALID_INDEX) return;
    Options options;
    std::string monitor;
    {
        std::lock_guard g(mutex_);
        if (!running_) return;
        options = options_;
        monitor = sourceName_;
    }
    std::map<uint32_t, std::string> wanted;
    for (const auto& input : PulseSinkInputs::list(*context_))
        if (input.sink == sinkIndex_ &&
            !PulseSinkInputs::isLeftOut(input, options.excludedApplications, getpid()))
            wanted[input.index] = input.applicationName;
    for (auto it = applicationStreams_.begin(); it != applicationStreams_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        it->second->stop();
        {
            std::lock_guard g(mixLock_);
            if (applicationMixer_) applicationMixer_->removeStream(it->first);
        }
        logInfo("SystemAudioCapture", "Application stream {} ended", it->first);
        it = applicationStreams_.erase(it);
    }
    for (const auto& [index, name] : wanted) {
        if (applicationStreams_.count(index)) continue;
        PulseRecordStream::Options streamOptions;
        streamOptions.sourceName = monitor;
        streamOptions.monitorStream = index;
        streamOptions.rate = static_cast<uint32_t>(options.sampleRate);
        streamOptions.channels = options.channelCount;
        streamOptions.dontMove = true;
        streamOptions.streamName = "Doziv application audio";
        const uint32_t streamIndex = index;
        auto stream = std::make_unique<PulseRecordStream>(
            context_, streamOptions,
            [this, streamIndex](const float* samples, size_t frames, MediaTime host) {
                // Runs on the server's thread while the stream is alive: dropping it removes this.
                std::lock_guard g(mixLock_);
                if (applicationMixer_) applicationMixer_->feed(streamIndex, samples, frames, host);
            },
            nullptr);
        try {
            stream->start();
        } catch (const Error& error) {
            // The application stopped playing while we looked: nothing to record.
            logDebug("SystemAudioCapture", "Application stream {} not recorded: {}", index,
                     error.description());
            continue;
        }
        logInfo("SystemAudioCapture", "Recording application stream {} ({})", index, name);
        applicationStreams_[index] = std::move(stream);
    }
}

void PulseSystemAudioStream::emitApplicationMix() {
    std::optional<AudioBuffer> buffer;
    {
        std::lock_guard g(mixLock_);
        if (!applicationMixer_) return;
        buffer = applicationMixer_->emitDue(Clock::system()->hostTime());
    }
    if (!buffer) return;
    BufferHandler handler;
    {
        std::lock_guard g(mutex_);
        handler = onBuffer_;
    }
    if (handler) handler(std::move(*buffer));
}

void PulseSystemAudioStream::dropApplications() {
    std::unique_ptr<RepeatingTimer> timer;
    {
        std::lock_guard g(mixLock_);
        timer = std::move(mixTimer_);
    }
    timer.reset();  // waits for a running emission
    std::map<uint32_t, std::unique_ptr<PulseRecordStream>> streams;
    {
        std::lock_guard g(followLock_);
        streams = std::move(applicationStreams_);
        applicationStreams_.clear();
        sinkIndex_ = PA_INVALID_INDEX;
    }
    for (auto& [index, stream] : streams) stream->stop();
    std::lock_guard g(mixLock_);
    applicationMixer_.reset();
}

void PulseSystemAudioStream::start(const Options& options, BufferHandler onBuffer, StopHandler onStop) {
    if (!context_) context_ = PulseContext::shared();
    {
        std::lock_guard g(mutex_);
        if (running_) throw PulseError("System audio is already being recorded");
        options_ = options;
    }
    const std::string sink = wantedSink();
    if (sink.empty())
        throw PulseError(options.sinkName ? fmt::format("No audio output named {}", *options.sinkName)
                                          : std::string("There is no default audio output"));
    {
        std::lock_guard g(mutex_);
        onBuffer_ = std::move(onBuffer);
        onStop_ = std::move(onStop);
        running_ = true;
    }
    try {
        open(sink);
    } catch (...) {
        std::lock_guard g(mutex_);
        running_ = false;
        onBuffer_ = nullptr;
        onStop_ = nullptr;
        throw;
    }
    std::weak_ptr<PulseSystemAudioStream> weak = weak_from_this();
    const uint64_t token = context_->addEventHandler([weak](const PulseContext::Event& e) {
        if (e.facility == PulseContext::EventFacility::sinkInput) {
            systemAudioEvents().async([weak] {
                if (auto self = weak.lock()) self->followApplications();
            });
            return;
        }
        const bool relevant =
            (e.facility == PulseContext::EventFacility::sink && e.type == PulseContext::EventType::removed) ||
            e.facility == PulseContext::EventFacility::server;
        if (!relevant) return;
        // Queries cannot run on the server's thread: hop.
        systemAudioEvents().async([weak] {
            if (auto self = weak.lock()) self->reconcile(false);
        });
    });
    std::lock_guard g(mutex_);
    if (!running_) {
        // Stopped while starting.
        context_->removeEventHandler(token);
        return;
    }
    eventToken_ = token;
    if (options_.excludedApplications.empty())
        logInfo("SystemAudioCapture", "✅ Recording {}", sourceName_);
    else
        logInfo("SystemAudioCapture", "✅ Recording the applications of {} but {}", sinkName_,
                fmt::join(options_.excludedApplications, ", "));
}

void PulseSystemAudioStream::reconcile(bool streamEnded) {
    std::string current;
    bool following;
    {
        std::lock_guard g(mutex_);
        if (!running_) return;
        current = sinkName_;
        following = !options_.sinkName.has_value();
    }
    const std::string wanted = wantedSink();
    if (wanted.empty()) {
        end(PulseError(fmt::format("The audio output {} went away", current)));
        return;
    }
    if (wanted == current && !streamEnded) return;
    if (wanted == current) {
        end(PulseError(fmt::format("The system audio stream of {} ended", current)));
        return;
    }
    // Only a followed default can change its sink here; a named one is gone or the same.
    if (!following) return;
    logInfo("SystemAudioCapture", "🔄 Default output changed: {} → {}", current, wanted);
    try {
        open(wanted);
    } catch (const Error& error) {
        end(error);
    }
}

void PulseSystemAudioStream::end(const Error& error) {
    StopHandler onStop;
    {
        std::lock_guard g(mutex_);
        if (!running_) return;
        onStop = onStop_;
    }
    logError("SystemAudioCapture", "❌ Stream stopped: {}", error.description());
    stop();
    if (onStop) onStop(error);
}

void PulseSystemAudioStream::stop() {
    std::unique_ptr<PulseRecordStream> stream;
    uint64_t token = 0;
    {
        std::lock_guard g(mutex_);
        running_ = false;
        ++generation_;
        stream = std::move(stream_);
        token = eventToken_;
        eventToken_ = 0;
        onBuffer_ = nullptr;
        onStop_ = nullptr;
        sinkName_.clear();
        sourceName_.clear();
    }
    if (token && context_) context_->removeEventHandler(token);
    if (stream) stream->stop();
    dropApplications();
}

std::string PulseSystemAudioStream::currentSourceName() const {
    std::lock_guard g(mutex_);
    return sourceName_;
}

}  // namespace doziv
