#pragma once
// A service on the private session bus, for talking to the sd-bus clients under test: it claims a name
// unique to this process and runs the bus on its own thread. Objects and signals are set up through
// run(), which executes on that thread (sd-bus connections are single-threaded).
#include <systemd/sd-bus.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace doziv::test {

inline bool hasSessionBus() {
    return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
}

#define DOZIV_REQUIRE_SESSION_BUS()                                                  \
    do {                                                                             \
        if (!::doziv::test::hasSessionBus())                                         \
            GTEST_SKIP() << "needs a D-Bus session: run under scripts/with-desktop"; \
    } while (0)

class FakeBusService {
public:
    // `stem` names the service ("com.doziv.test.login1"); the pid and a counter make it unique.
    explicit FakeBusService(const std::string& stem);
    ~FakeBusService();
    FakeBusService(const FakeBusService&) = delete;
    FakeBusService& operator=(const FakeBusService&) = delete;

    bool ok() const { return bus_ != nullptr; }
    const std::string& name() const { return name_; }
    const std::string& uniqueName() const { return uniqueName_; }

    // Runs `job` on the service's thread and waits for it.
    void run(const std::function<void(sd_bus*)>& job);

private:
    void loop();

    sd_bus* bus_ = nullptr;
    std::string name_;
    std::string uniqueName_;
    int wakeFd_ = -1;
    std::mutex lock_;
    std::condition_variable done_;
    std::deque<std::function<void(sd_bus*)>> jobs_;
    uint64_t submitted_ = 0, finished_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace doziv::test
