#pragma once
// One shared connection to the sound server: a threaded main loop and a context, with the few
// queries the device lists and the audio capture need. Everything here blocks the caller at most `timeout`.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Utilities/Error.h"

namespace doziv {

class PulseError : public Error {
public:
    using Error::Error;
};

class PulseContext : public std::enable_shared_from_this<PulseContext> {
public:
    struct ServerInfo {
        std::string serverName;
        std::string serverVersion;
        std::string defaultSourceName;
        std::string defaultSinkName;
    };
    struct SourceInfo {
        uint32_t index = PA_INVALID_INDEX;
        std::string name;
        std::string description;
        std::string driver;
        uint32_t rate = 0;
        int channels = 0;
        bool isMonitor = false;
        std::map<std::string, std::string> properties;
    };
    struct SinkInfo {
        uint32_t index = PA_INVALID_INDEX;
        std::string name;
        std::string monitorSourceName;
    };
    enum class EventFacility { source, sink, server, sinkInput, other };
    enum class EventType { added, changed, removed };
    struct Event {
        EventFacility facility;
        EventType type;
        uint32_t index;
    };

    // The process-wide connection, made on first use and again after the server went away.
    // Throws PulseError when the server cannot be reached.
    static std::shared_ptr<PulseContext> shared();
    // A private connection (tests that load modules use the shared one; this is for isolation).
    static std::shared_ptr<PulseContext> connect(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    ~PulseContext();

    bool isReady() const;
    ServerInfo serverInfo();
    std::vector<SourceInfo> sources();
    std::optional<SourceInfo> source(const std::string& name);
    std::vector<SinkInfo> sinks();

    // Hot-plug and default changes; the handler runs on the main-loop thread and must only hand off.
    uint64_t addEventHandler(std::function<void(const Event&)> handler);
    void removeEventHandler(uint64_t id);

    uint32_t loadModule(const std::string& name, const std::string& arguments);  // throws PulseError
    bool unloadModule(uint32_t index);

    pa_threaded_mainloop* mainloop() const { return mainloop_; }
    pa_context* context() const { return context_; }
    bool inMainLoopThread() const;

    // RAII lock of the main loop; a no-op on the main-loop thread itself.
    class Lock {
    public:
        explicit Lock(const PulseContext& c);
        ~Lock();
        void unlock();
        void relock();

    private:
        pa_threaded_mainloop* m_;
        bool held_ = false;
    };

    // Waits for `op` (taking ownership) with the main loop locked by the caller.
    bool waitFor(pa_operation* op, std::chrono::milliseconds timeout, Lock& lock);

private:
    PulseContext();
    static void stateCallback(pa_context* c, void* userdata);
    static void subscribeCallback(pa_context* c, pa_subscription_event_type_t t, uint32_t idx,
                                  void* userdata);

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    std::mutex handlersMutex_;
    std::map<uint64_t, std::function<void(const Event&)>> handlers_;
    uint64_t nextHandlerId_ = 1;
    bool subscribed_ = false;
};

}  // namespace doziv
