#include "Device/Linux/PulseContext.h"

#include <fmt/format.h>

#include <cstdlib>
#include <thread>

namespace doziv {

using namespace std::chrono_literals;
constexpr auto kQueryTimeout = std::chrono::milliseconds(3000);

PulseContext::Lock::Lock(const PulseContext& c) : m_(c.mainloop_) {
    relock();
}
PulseContext::Lock::~Lock() {
    unlock();
}
void PulseContext::Lock::unlock() {
    if (held_) {
        pa_threaded_mainloop_unlock(m_);
        held_ = false;
    }
}
void PulseContext::Lock::relock() {
    if (!held_ && !pa_threaded_mainloop_in_thread(m_)) {
        pa_threaded_mainloop_lock(m_);
        held_ = true;
    }
}

PulseContext::PulseContext() = default;

PulseContext::~PulseContext() {
    if (mainloop_) {
        // Stop the loop first so no callback sees a half-destroyed object.
        if (!pa_threaded_mainloop_in_thread(mainloop_)) pa_threaded_mainloop_stop(mainloop_);
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_set_subscribe_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_free(mainloop_);
    }
}

void PulseContext::stateCallback(pa_context*, void* userdata) {
    auto* self = static_cast<PulseContext*>(userdata);
    pa_threaded_mainloop_signal(self->mainloop_, 0);
}

bool PulseContext::inMainLoopThread() const {
    return pa_threaded_mainloop_in_thread(mainloop_);
}

std::shared_ptr<PulseContext> PulseContext::connect(std::chrono::milliseconds timeout) {
    std::shared_ptr<PulseContext> self(new PulseContext());
    self->mainloop_ = pa_threaded_mainloop_new();
    if (!self->mainloop_) throw PulseError("[PulseContext] cannot create a main loop");
    self->context_ = pa_context_new(pa_threaded_mainloop_get_api(self->mainloop_), "Doziv");
    if (!self->context_) throw PulseError("[PulseContext] cannot create a context");
    pa_context_set_state_callback(self->context_, &PulseContext::stateCallback, self.get());
    const char* server = std::getenv("PULSE_SERVER");
    if (pa_context_connect(self->context_, server && *server ? server : nullptr, PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0)
        throw PulseError(
            fmt::format("[PulseContext] connect failed: {}", pa_strerror(pa_context_errno(self->context_))));
    if (pa_threaded_mainloop_start(self->mainloop_) < 0)
        throw PulseError("[PulseContext] cannot start the main loop");

    Lock lock(*self);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto state = pa_context_get_state(self->context_);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state) || std::chrono::steady_clock::now() > deadline) {
            std::string why = pa_strerror(pa_context_errno(self->context_));
            lock.unlock();
            throw PulseError(fmt::format("[PulseContext] not ready: {}", why));
        }
        // Poll rather than wait so the time-out holds even when nothing signals.
        lock.unlock();
        std::this_thread::sleep_for(2ms);
        lock.relock();
    }
    return self;
}

std::shared_ptr<PulseContext> PulseContext::shared() {
    static std::mutex mutex;
    static std::shared_ptr<PulseContext> instance;
    std::lock_guard guard(mutex);
    if (instance && instance->isReady()) return instance;
    instance = connect();
    return instance;
}

bool PulseContext::isReady() const {
    Lock lock(*this);
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseContext::waitFor(pa_operation* op, std::chrono::milliseconds timeout, Lock& lock) {
    if (!op) return false;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
        if (std::chrono::steady_clock::now() > deadline) {
            pa_operation_cancel(op);
            pa_operation_unref(op);
            return false;
        }
        lock.unlock();
        std::this_thread::sleep_for(1ms);
        lock.relock();
    }
    bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    pa_operation_unref(op);
    return done;
}

PulseContext::ServerInfo PulseContext::serverInfo() {
    ServerInfo info;
    Lock lock(*this);
    auto cb = [](pa_context*, const pa_server_info* i, void* userdata) {
        auto* out = static_cast<ServerInfo*>(userdata);
        if (!i) return;
        out->serverName = i->server_name ? i->server_name : "";
        out->serverVersion = i->server_version ? i->server_version : "";
        out->defaultSourceName = i->default_source_name ? i->default_source_name : "";
        out->defaultSinkName = i->default_sink_name ? i->default_sink_name : "";
    };
    waitFor(pa_context_get_server_info(context_, cb, &info), kQueryTimeout, lock);
    return info;
}

namespace {
void copySource(const pa_source_info* i, PulseContext::SourceInfo& s) {
    s.index = i->index;
    s.name = i->name ? i->name : "";
    s.description = i->description ? i->description : "";
    s.driver = i->driver ? i->driver : "";
    s.rate = i->sample_spec.rate;
    s.channels = i->sample_spec.channels;
    s.isMonitor = i->monitor_of_sink != PA_INVALID_INDEX;
    if (i->proplist) {
        void* state = nullptr;
        while (const char* key = pa_proplist_iterate(i->proplist, &state)) {
            if (const char* v = pa_proplist_gets(i->proplist, key)) s.properties[key] = v;
        }
    }
}
}  // namespace

std::vector<PulseContext::SourceInfo> PulseContext::sources() {
    std::vector<SourceInfo> out;
    Lock lock(*this);
    auto cb = [](pa_context*, const pa_source_info* i, int eol, void* userdata) {
        if (eol || !i) return;
        SourceInfo s;
        copySource(i, s);
        static_cast<std::vector<SourceInfo>*>(userdata)->push_back(std::move(s));
    };
    waitFor(pa_context_get_source_info_list(context_, cb, &out), kQueryTimeout, lock);
    return out;
}

std::optional<PulseContext::SourceInfo> PulseContext::source(const std::string& name) {
    std::optional<SourceInfo> out;
    Lock lock(*this);
    auto cb = [](pa_context*, const pa_source_info* i, int eol, void* userdata) {
        if (eol || !i) return;
        SourceInfo s;
        copySource(i, s);
        *static_cast<std::optional<SourceInfo>*>(userdata) = std::move(s);
    };
    waitFor(pa_context_get_source_info_by_name(context_, name.c_str(), cb, &out), kQueryTimeout, lock);
    return out;
}

std::vector<PulseContext::SinkInfo> PulseContext::sinks() {
    std::vector<SinkInfo> out;
    Lock lock(*this);
    auto cb = [](pa_context*, const pa_sink_info* i, int eol, void* userdata) {
        if (eol || !i) return;
        SinkInfo s;
        s.index = i->index;
        s.name = i->name ? i->name : "";
        s.monitorSourceName = i->monitor_source_name ? i->monitor_source_name : "";
        static_cast<std::vector<SinkInfo>*>(userdata)->push_back(std::move(s));
    };
    waitFor(pa_context_get_sink_info_list(context_, cb, &out), kQueryTimeout, lock);
    return out;
}

void PulseContext::subscribeCallback(pa_context*, pa_subscription_event_type_t t, uint32_t idx,
                                     void* userdata) {
    auto* self = static_cast<PulseContext*>(userdata);
    Event e{};
    switch (t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) {
        case PA_SUBSCRIPTION_EVENT_SOURCE:
            e.facility = EventFacility::source;
            break;
        case PA_SUBSCRIPTION_EVENT_SINK:
            e.facility = EventFacility::sink;
            break;
        case PA_SUBSCRIPTION_EVENT_SERVER:
            e.facility = EventFacility::server;
            break;
        case PA_SUBSCRIPTION_EVENT_SINK_INPUT:
            e.facility = EventFacility::sinkInput;
            break;
        default:
            e.facility = EventFacility::other;
            break;
    }
    switch (t & PA_SUBSCRIPTION_EVENT_TYPE_MASK) {
        case PA_SUBSCRIPTION_EVENT_NEW:
            e.type = EventType::added;
            break;
        case PA_SUBSCRIPTION_EVENT_REMOVE:
            e.type = EventType::removed;
            break;
        default:
            e.type = EventType::changed;
            break;
    }
    e.index = idx;
    std::vector<std::function<void(const Event&)>> handlers;
    {
        std::lock_guard guard(self->handlersMutex_);
        for (auto& [id, h] : self->handlers_) handlers.push_back(h);
    }
    for (auto& h : handlers) h(e);
}

uint64_t PulseContext::addEventHandler(std::function<void(const Event&)> handler) {
    uint64_t id;
    {
        std::lock_guard guard(handlersMutex_);
        id = nextHandlerId_++;
        handlers_[id] = std::move(handler);
    }
    Lock lock(*this);
    if (!subscribed_) {
        subscribed_ = true;
        pa_context_set_subscribe_callback(context_, &PulseContext::subscribeCallback, this);
        auto mask = static_cast<pa_subscription_mask_t>(
            PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER |
            PA_SUBSCRIPTION_MASK_SINK_INPUT);
        waitFor(pa_context_subscribe(context_, mask, nullptr, nullptr), kQueryTimeout, lock);
    }
    return id;
}

void PulseContext::removeEventHandler(uint64_t id) {
    // Destroyed outside the lock: a handler's captures may wait for threads that wait for this lock.
    std::function<void(const Event&)> removed;
    {
        std::lock_guard guard(handlersMutex_);
        if (auto it = handlers_.find(id); it != handlers_.end()) {
            removed = std::move(it->second);
            handlers_.erase(it);
        }
    }
}

uint32_t PulseContext::loadModule(const std::string& name, const std::string& arguments) {
    uint32_t index = PA_INVALID_INDEX;
    Lock lock(*this);
    auto cb = [](pa_context*, uint32_t idx, void* userdata) { *static_cast<uint32_t*>(userdata) = idx; };
    waitFor(pa_context_load_module(context_, name.c_str(), arguments.c_str(), cb, &index), kQueryTimeout,
            lock);
    if (index == PA_INVALID_INDEX) throw PulseError(fmt::format("[PulseContext] cannot load {}", name));
    return index;
}

bool PulseContext::unloadModule(uint32_t index) {
    int ok = 0;
    Lock lock(*this);
    auto cb = [](pa_context*, int success, void* userdata) { *static_cast<int*>(userdata) = success; };
    waitFor(pa_context_unload_module(context_, index, cb, &ok), kQueryTimeout, lock);
    return ok != 0;
}

}  // namespace doziv
