#include "Utilities/Linux/LogindMonitor.h"

#include "Utilities/Log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace doziv {
namespace {

constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";
constexpr uint64_t callTimeoutUsec = 2'000'000;

std::string errorText(int r, const sd_bus_error* error) {
    if (error && sd_bus_error_is_set(error) && error->message) return error->message;
    return std::strerror(-r);
}

uint64_t monotonicUsec() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

}  // namespace

std::shared_ptr<SystemPowerEvents> SystemPowerEvents::system() {
    // One connection for the whole process, however many parts observe it: one delay lock, one thread,
    // and one notice when the system bus or logind is missing.
    static std::mutex lock;
    static std::weak_ptr<SystemPowerEvents> shared;
    std::lock_guard guard(lock);
    auto monitor = shared.lock();
    if (!monitor) {
        monitor = std::make_shared<LogindMonitor>();
        shared = monitor;
    }
    return monitor;
}

LogindMonitor::LogindMonitor() : LogindMonitor(Options{}) {}

LogindMonitor::LogindMonitor(Options options)
    : options_(std::move(options)), sessionPath_(options_.sessionPath) {
    if (!connect()) return;
    if (!addMatches()) {
        sd_bus_flush_close_unref(bus_);
        bus_ = nullptr;
        return;
    }
    resolveSession();
    readInitialActive();
    takeDelayLock();
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        logWarning("LogindMonitor", "⚠️ Could not create wake-up descriptor: {}", std::strerror(errno));
        sd_bus_flush_close_unref(bus_);
        bus_ = nullptr;
        available_ = false;
        return;
    }
    thread_ = std::thread([this] { run(); });
}

LogindMonitor::~LogindMonitor() {
    if (thread_.joinable()) {
        uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    if (wakeFd_ >= 0) ::close(wakeFd_);
    if (bus_) sd_bus_flush_close_unref(bus_);
}

bool LogindMonitor::connect() {
    int r = options_.bus == Bus::system ? sd_bus_open_system(&bus_) : sd_bus_open_user(&bus_);
    if (r < 0) {
        bus_ = nullptr;
        logWarning("LogindMonitor",
                   "⚠️ {} bus unavailable ({}): power-off and session events will not be "
                   "observed",
                   options_.bus == Bus::system ? "System" : "Session", std::strerror(-r));
        return false;
    }
    sd_bus_set_method_call_timeout(bus_, callTimeoutUsec);

    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    r = sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetNameOwner", &error, &reply, "s", options_.service.c_str());
    const char* owner = nullptr;
    if (r >= 0) r = sd_bus_message_read(reply, "s", &owner);
    if (r >= 0 && owner) {
        owner_ = owner;
        available_ = true;
    } else {
        logWarning("LogindMonitor",
                   "⚠️ {} not running ({}): power-off and session events will not be observed",
                   options_.service, errorText(r, &error));
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    // Stay connected even without the service: should it appear, NameOwnerChanged makes its signals count.
    return true;
}

bool LogindMonitor::addMatches() {
    const char* service = options_.service.c_str();
    const char* manager = options_.managerPath.c_str();
    struct Match {
        const char* sender;
        const char* path;
        const char* interface;
        const char* member;
        sd_bus_message_handler_t handler;
    };
    const Match matches[] = {
        {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged",
         &LogindMonitor::onNameOwnerChanged},
        {service, manager, managerInterface, "PrepareForShutdown", &LogindMonitor::onPrepareForShutdown},
        {service, manager, managerInterface, "PrepareForSleep", &LogindMonitor::onPrepareForSleep},
        {service, manager, managerInterface, "SessionRemoved", &LogindMonitor::onSessionRemoved},
        // Session signals are matched for any path and checked against our session when they arrive:
        // the session may only be known after the matches are in place.
        {service, nullptr, sessionInterface, "Lock", &LogindMonitor::onLock},
        {service, nullptr, sessionInterface, "Unlock", &LogindMonitor::onUnlock},
        {service, nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged",
         &LogindMonitor::onPropertiesChanged},
    };
    for (const auto& match : matches) {
        int r = sd_bus_match_signal(bus_, nullptr, match.sender, match.path, match.interface, match.member,
                                    match.handler, this);
        if (r < 0) {
            logError("LogindMonitor", "❌ Could not watch {}.{}: {}", match.interface, match.member,
                     std::strerror(-r));
            available_ = false;
            return false;
        }
    }
    return true;
}

void LogindMonitor::resolveSession() {
    if (sessionPath_) return;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int r = sd_bus_call_method(bus_, options_.service.c_str(), options_.managerPath.c_str(), managerInterface,
                               "GetSession", &error, &reply, "s", "auto");
    const char* path = nullptr;
    if (r >= 0) r = sd_bus_message_read(reply, "o", &path);
    if (r >= 0 && path) {
        sessionPath_ = path;
    } else if (available_) {
        logWarning("LogindMonitor", "⚠️ No login session found ({}): session events will not be observed",
                   errorText(r, &error));
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
}

void LogindMonitor::readInitialActive() {
    if (!sessionPath_ || !available_) return;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int value = 0;
    int r = sd_bus_get_property_trivial(bus_, options_.service.c_str(), sessionPath_->c_str(),
                                        sessionInterface, "Active", &error, 'b', &value);
    if (r >= 0) active_ = value != 0;
    sd_bus_error_free(&error);
}

void LogindMonitor::run() {
    while (true) {
        int r;
        do {
            r = sd_bus_process(bus_, nullptr);
        } while (r > 0);
        if (r < 0) {
            logWarning("LogindMonitor",
                       "⚠️ Bus connection lost ({}): power-off and session events will no "
                       "longer "
                       "be observed",
                       std::strerror(-r));
            return;
        }
        pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0},
                         {wakeFd_, POLLIN, 0}};
        uint64_t until = UINT64_MAX;
        int timeout = -1;
        if (sd_bus_get_timeout(bus_, &until) >= 0 && until != UINT64_MAX) {
            uint64_t now = monotonicUsec();
            timeout =
                until <= now ? 0 : static_cast<int>(std::min<uint64_t>((until - now + 999) / 1000, 60'000));
        }
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) return;
        if (fds[1].revents & POLLIN) return;
    }
}

void LogindMonitor::takeDelayLock() {
    if (!options_.delayTransitions || !available_) return;
    {
        std::lock_guard guard(delayLock_);
        if (idleDelay_) return;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int r = sd_bus_call_method(bus_, options_.service.c_str(), options_.managerPath.c_str(), managerInterface,
                               "Inhibit", &error, &reply, "ssss", "shutdown:sleep", "Doziv",
                               "Finishing the recording", "delay");
    int fd = -1;
    if (r >= 0) r = sd_bus_message_read(reply, "h", &fd);
    // The message owns its descriptor; keep a copy of our own.
    int held = r >= 0 && fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 3) : -1;
    if (held >= 0) {
        auto token = std::shared_ptr<void>(new int(held), [](void* p) {
            auto* descriptor = static_cast<int*>(p);
            ::close(*descriptor);
            delete descriptor;
        });
        std::lock_guard guard(delayLock_);
        idleDelay_ = std::move(token);
    } else {
        logWarning("LogindMonitor", "⚠️ Could not delay power-off and sleep ({})", errorText(r, &error));
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
}

void LogindMonitor::deliverTransition(Event event) {
    {
        std::lock_guard guard(delayLock_);
        pendingDelay_ = std::move(idleDelay_);
    }
    deliver(event);
    // Our own hold ends here; tokens taken by observers keep the system waiting until they are dropped.
    std::lock_guard guard(delayLock_);
    pendingDelay_.reset();
}

std::shared_ptr<void> LogindMonitor::delayTransition() {
    std::lock_guard guard(delayLock_);
    return pendingDelay_;
}

bool LogindMonitor::fromService(sd_bus_message* message) const {
    const char* sender = sd_bus_message_get_sender(message);
    return sender && !owner_.empty() && owner_ == sender;
}

bool LogindMonitor::aboutOwnSession(sd_bus_message* message) const {
    const char* path = sd_bus_message_get_path(message);
    return fromService(message) && path && sessionPath_ && *sessionPath_ == path;
}

void LogindMonitor::activeChanged(bool active) {
    if (active_ && *active_ == active) return;
    active_ = active;
    deliver(active ? Event::sessionBecameActive : Event::sessionResignedActive);
}

int LogindMonitor::onNameOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<LogindMonitor*>(userdata);
    const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) < 0 || !name) return 0;
    // Only the bus itself speaks for name ownership.
    const char* sender = sd_bus_message_get_sender(m);
    if (!sender || std::strcmp(sender, "org.freedesktop.DBus") != 0) return 0;
    if (self->options_.service != name) return 0;
    self->owner_ = newOwner ? newOwner : "";
    return 0;
}

int LogindMonitor::onPrepareForShutdown(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<LogindMonitor*>(userdata);
    int start = 0;
    if (!self->fromService(m) || sd_bus_message_read(m, "b", &start) < 0) return 0;
    if (start) {
        logInfo("LogindMonitor", "System power off requested");
        self->deliverTransition(Event::willPowerOff);
    } else {
        self->takeDelayLock();
    }
    return 0;
}

int LogindMonitor::onPrepareForSleep(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<LogindMonitor*>(userdata);
    int start = 0;
    if (!self->fromService(m) || sd_bus_message_read(m, "b", &start) < 0) return 0;
    if (start) {
        self->deliverTransition(Event::willSleep);
    } else {
        self->takeDelayLock();
        self->deliver(Event::didWake);
    }
    return 0;
}

int LogindMonitor::onSessionRemoved(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<LogindMonitor*>(userdata);
    const char *id = nullptr, *path = nullptr;
    if (!self->fromService(m) || sd_bus_message_read(m, "so", &id, &path) < 0 || !path) return 0;
    if (self->sessionPath_ && *self->sessionPath_ == path) self->deliver(Event::sessionEnded);
    return 0;
}

int LogindMonitor::onLock(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<LogindMonitor*>(userdata);
    if (!self->aboutOwnSession(m)) return 0;
    self->deliver(Event::sessionLocked);
    return 0;
}

int LogindMonitor::onUnlock(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<LogindMonitor*>(userdata);
    if (!self->aboutOwnSession(m)) return 0;
    self->deliver(Event::sessionUnlocked);
    return 0;
}

int LogindMonitor::onPropertiesChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<LogindMonitor*>(userdata);
    if (!self->aboutOwnSession(m)) return 0;

    const char* interface = nullptr;
    if (sd_bus_message_read(m, "s", &interface) < 0 || !interface ||
        std::strcmp(interface, sessionInterface) != 0) {
        return 0;
    }
    std::optional<bool> active;
    bool invalidated = false;
    if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "{sv}") < 0) return 0;
    while (sd_bus_message_enter_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(m, "s", &name) < 0) return 0;
        if (name && std::strcmp(name, "Active") == 0) {
            int value = 0;
            if (sd_bus_message_read(m, "v", "b", &value) < 0) return 0;
            active = value != 0;
        } else if (sd_bus_message_skip(m, "v") < 0) {
            return 0;
        }
        if (sd_bus_message_exit_container(m) < 0) return 0;
    }
    if (sd_bus_message_exit_container(m) < 0) return 0;
    if (sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "s") >= 0) {
        const char* name = nullptr;
        while (sd_bus_message_read(m, "s", &name) > 0) {
            if (name && std::strcmp(name, "Active") == 0) invalidated = true;
        }
        sd_bus_message_exit_container(m);
    }

    if (!active && invalidated) {
        // Announced without its value: ask for it.
        sd_bus_error error = SD_BUS_ERROR_NULL;
        int value = 0;
        if (sd_bus_get_property_trivial(self->bus_, self->options_.service.c_str(),
                                        self->sessionPath_->c_str(), sessionInterface, "Active", &error, 'b',
                                        &value) >= 0) {
            active = value != 0;
        }
        sd_bus_error_free(&error);
    }
    if (active) self->activeChanged(*active);
    return 0;
}

}  // namespace doziv
