#include "FakeBusService.h"
#include "Utilities/Linux/LogindMonitor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace doziv;
using doziv::test::FakeBusService;
using Event = SystemPowerEvents::Event;

namespace {

constexpr const char* managerPath = "/org/freedesktop/login1";
constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
constexpr const char* sessionPath = "/org/freedesktop/login1/session/c7";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";

// A logind look-alike: the manager answers GetSession with one session whose "Active" it serves.
struct FakeLogind {
    bool active = true;
    std::string lastCaller;       // the monitor's unique name, once it has asked for its session
    std::vector<int> inhibitors;  // our ends of the descriptors handed out; they hang up when released
    std::string inhibitWhat, inhibitMode;

    ~FakeLogind() {
        for (int fd : inhibitors) ::close(fd);
    }
    static int inhibit(sd_bus_message* call, void* userdata, sd_bus_error*) {
        auto* self = static_cast<FakeLogind*>(userdata);
        const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
        if (sd_bus_message_read(call, "ssss", &what, &who, &why, &mode) < 0) return -EINVAL;
        self->inhibitWhat = what;
        self->inhibitMode = mode;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) < 0) return -errno;
        int r = sd_bus_reply_method_return(call, "h", fds[1]);  // sent as a duplicate
        ::close(fds[1]);
        self->inhibitors.push_back(fds[0]);
        return r;
    }

    static int getSession(sd_bus_message* call, void* userdata, sd_bus_error*) {
        const char* name = nullptr;
        if (sd_bus_message_read(call, "s", &name) < 0) return -EINVAL;
        if (const char* sender = sd_bus_message_get_sender(call))
            static_cast<FakeLogind*>(userdata)->lastCaller = sender;
        return sd_bus_reply_method_return(call, "o", sessionPath);
    }
    static int getActive(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                         void* userdata, sd_bus_error*) {
        return sd_bus_message_append(reply, "b", static_cast<FakeLogind*>(userdata)->active ? 1 : 0);
    }
};

const sd_bus_vtable managerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetSession", "s", "o", FakeLogind::getSession, 0),
    SD_BUS_METHOD("Inhibit", "ssss", "h", FakeLogind::inhibit, 0),
    SD_BUS_SIGNAL("PrepareForShutdown", "b", 0),
    SD_BUS_SIGNAL("PrepareForSleep", "b", 0),
    SD_BUS_SIGNAL("SessionRemoved", "so", 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable sessionVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Active", "b", FakeLogind::getActive, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_SIGNAL("Lock", "", 0),
    SD_BUS_SIGNAL("Unlock", "", 0),
    SD_BUS_VTABLE_END,
};

// Collects what the monitor delivers and waits for a count (bounded, so a lost signal fails the test
// instead of hanging it).
class EventLog {
public:
    void add(Event event) {
        std::lock_guard guard(lock_);
        events_.push_back(event);
        changed_.notify_all();
    }
    std::vector<Event> waitFor(size_t count) {
        std::unique_lock guard(lock_);
        changed_.wait_for(guard, std::chrono::seconds(10), [&] { return events_.size() >= count; });
        return events_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

class LogindMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        DOZIV_REQUIRE_SESSION_BUS();
        service.emplace("com.doziv.test.login1");
        ASSERT_TRUE(service->ok());
        service->run([&](sd_bus* bus) {
            ASSERT_GE(
                sd_bus_add_object_vtable(bus, nullptr, managerPath, managerInterface, managerVtable, &logind),
                0);
            ASSERT_GE(
                sd_bus_add_object_vtable(bus, nullptr, sessionPath, sessionInterface, sessionVtable, &logind),
                0);
        });
    }

    LogindMonitor::Options options() const {
        LogindMonitor::Options o;
        o.bus = LogindMonitor::Bus::session;
        o.service = service->name();
        return o;
    }
    void emit(const char* path, const char* interface, const char* member, const char* types = nullptr,
              int flag = 0, const char* id = nullptr, const char* objectPath = nullptr) {
        service->run([&](sd_bus* bus) {
            int r;
            if (!types) {
                r = sd_bus_emit_signal(bus, path, interface, member, nullptr);
            } else if (std::string(types) == "b") {
                r = sd_bus_emit_signal(bus, path, interface, member, "b", flag);
            } else {
                r = sd_bus_emit_signal(bus, path, interface, member, "so", id, objectPath);
            }
            ASSERT_GE(r, 0) << member;
        });
    }
    void setActive(bool active) {
        service->run([&](sd_bus* bus) {
            logind.active = active;
            ASSERT_GE(sd_bus_emit_properties_changed(bus, sessionPath, sessionInterface, "Active", nullptr),
                      0);
        });
    }

    std::optional<FakeBusService> service;
    FakeLogind logind;
    EventLog log;
};

TEST_F(LogindMonitorTest, DeliversPowerSleepAndSessionSignalsOfItsSession) {
    LogindMonitor monitor(options());
    ASSERT_TRUE(monitor.isAvailable());
    EXPECT_EQ(monitor.sessionPath(), std::optional<std::string>(sessionPath));
    monitor.observe([&](Event event) { log.add(event); });

    emit(managerPath, managerInterface, "PrepareForShutdown", "b", 0);  // a cancelled shutdown: ignored
    emit(managerPath, managerInterface, "PrepareForShutdown", "b", 1);
    emit(managerPath, managerInterface, "PrepareForSleep", "b", 1);
    emit(managerPath, managerInterface, "PrepareForSleep", "b", 0);
    emit(sessionPath, sessionInterface, "Lock");
    emit("/org/freedesktop/login1/session/c8", sessionInterface, "Lock");  // another session: ignored
    emit(sessionPath, sessionInterface, "Unlock");
    setActive(true);  // no change from the initial value: nothing to report
    setActive(false);
    setActive(true);
    emit(managerPath, managerInterface, "SessionRemoved", "so", 0, "c8",
         "/org/freedesktop/login1/session/c8");
    emit(managerPath, managerInterface, "SessionRemoved", "so", 0, "c7", sessionPath);

    auto events = log.waitFor(8);
    EXPECT_EQ(events,
              (std::vector<Event>{Event::willPowerOff, Event::willSleep, Event::didWake, Event::sessionLocked,
                                  Event::sessionUnlocked, Event::sessionResignedActive,
                                  Event::sessionBecameActive, Event::sessionEnded}));
}

TEST_F(LogindMonitorTest, IgnoresLookAlikeSignalsFromAnotherConnection) {
    LogindMonitor monitor(options());
    ASSERT_TRUE(monitor.isAvailable());
    monitor.observe([&](Event event) { log.add(event); });

    std::string monitorName;
    service->run([&](sd_bus*) { monitorName = logind.lastCaller; });
    ASSERT_FALSE(monitorName.empty());

    // Broadcast by someone else, and sent straight to the monitor: both look like logind's.
    FakeBusService impostor("com.doziv.test.impostor");
    ASSERT_TRUE(impostor.ok());
    impostor.run([&](sd_bus* bus) {
        ASSERT_GE(sd_bus_emit_signal(bus, managerPath, managerInterface, "PrepareForShutdown", "b", 1), 0);
        sd_bus_message* direct = nullptr;
        ASSERT_GE(
            sd_bus_message_new_signal(bus, &direct, managerPath, managerInterface, "PrepareForShutdown"), 0);
        ASSERT_GE(sd_bus_message_set_destination(direct, monitorName.c_str()), 0);
        ASSERT_GE(sd_bus_message_append(direct, "b", 1), 0);
        ASSERT_GE(sd_bus_send(bus, direct, nullptr), 0);
        sd_bus_message_unref(direct);
        ASSERT_GE(sd_bus_flush(bus), 0);
    });
    // The impostor's messages reach the bus before this call returns; the real signal comes after.
    emit(managerPath, managerInterface, "PrepareForSleep", "b", 1);

    EXPECT_EQ(log.waitFor(1), (std::vector<Event>{Event::willSleep}));
}

TEST_F(LogindMonitorTest, AHandlerThatStopsObservingHearsNothingMore) {
    LogindMonitor monitor(options());
    EventLog quitter, stayer;
    uint64_t token = 0;
    token = monitor.observe([&](Event event) {
        quitter.add(event);
        monitor.stopObserving(token);
    });
    // Handlers of one event run in the order they were added, so once the later one has seen both
    // events the earlier one has had its chance at both.
    monitor.observe([&](Event event) { stayer.add(event); });

    emit(managerPath, managerInterface, "PrepareForSleep", "b", 1);
    emit(managerPath, managerInterface, "PrepareForSleep", "b", 0);
    ASSERT_EQ(stayer.waitFor(2).size(), 2u);
    EXPECT_EQ(quitter.waitFor(1), (std::vector<Event>{Event::willSleep}));
}

// Whether the inhibitor behind our end `fd` has been released (every copy of the other end closed);
// waits a bounded while for a release that is already on its way.
bool released(int fd, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, waitMs) > 0 && (p.revents & POLLHUP);
}

TEST_F(LogindMonitorTest, PowerOffWaitsForObserversThatDelayIt) {
    LogindMonitor monitor(options());
    ASSERT_TRUE(monitor.isAvailable());
    EXPECT_EQ(monitor.delayTransition(), nullptr);  // nothing under way
    std::shared_ptr<void> hold;
    monitor.observe([&](Event event) {
        if (event == Event::willPowerOff) hold = monitor.delayTransition();
        log.add(event);
    });

    int first = -1;
    service->run([&](sd_bus*) {
        ASSERT_EQ(logind.inhibitors.size(), 1u);
        first = logind.inhibitors[0];
        EXPECT_EQ(logind.inhibitWhat, "shutdown:sleep");
        EXPECT_EQ(logind.inhibitMode, "delay");
    });

    emit(managerPath, managerInterface, "PrepareForShutdown", "b", 1);
    ASSERT_EQ(log.waitFor(1).size(), 1u);
    ASSERT_NE(hold, nullptr);
    EXPECT_FALSE(released(first, 0));  // the observer still finishes its recording
    hold.reset();
    EXPECT_TRUE(released(first, 10'000));

    // A cancelled shutdown takes a fresh delay for the next one.
    emit(managerPath, managerInterface, "PrepareForShutdown", "b", 0);
    emit(managerPath, managerInterface, "PrepareForSleep", "b", 1);  // no hold taken: released at once
    ASSERT_EQ(log.waitFor(2).size(), 2u);
    int second = -1;
    service->run([&](sd_bus*) {
        ASSERT_EQ(logind.inhibitors.size(), 2u);
        second = logind.inhibitors[1];
    });
    EXPECT_TRUE(released(second, 10'000));
}

TEST(LogindMonitorAvailability, MissingServiceOrBusIsUnavailable) {
    if (doziv::test::hasSessionBus()) {
        LogindMonitor::Options o;
        o.bus = LogindMonitor::Bus::session;
        o.service = "com.doziv.test.login1.absent.p" + std::to_string(getpid());
        LogindMonitor monitor(o);
        EXPECT_FALSE(monitor.isAvailable());
        EXPECT_EQ(monitor.sessionPath(), std::nullopt);
    }

    const char* saved = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/doziv-test/system_bus_socket", 1);
    auto events = SystemPowerEvents::system();
    bool available = events->isAvailable();
    if (previous) {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", previous->c_str(), 1);
    } else {
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    EXPECT_FALSE(available);
}

TEST(ManualSystemPowerEventsTest, SendsToObserversOnlyWhileAvailable) {
    ManualSystemPowerEvents events;
    std::vector<Event> seen;
    auto token = events.observe([&](Event event) { seen.push_back(event); });
    events.send(Event::willPowerOff);
    events.stopObserving(token);
    events.send(Event::sessionResignedActive);
    EXPECT_EQ(seen, (std::vector<Event>{Event::willPowerOff}));

    ManualSystemPowerEvents missing(false);
    missing.observe([&](Event event) { seen.push_back(event); });
    missing.send(Event::willSleep);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(missing.isAvailable());
}

}  // namespace

TEST(SystemPowerEventsTest, EveryCallerSharesOneMonitor) {
    auto first = SystemPowerEvents::system();
    auto second = SystemPowerEvents::system();
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->isAvailable(), second->isAvailable());
}
