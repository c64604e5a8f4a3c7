#include "FakeBusService.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>

namespace doziv::test {

FakeBusService::FakeBusService(const std::string& stem) {
    static std::atomic<int> counter{0};
    name_ = stem + ".p" + std::to_string(getpid()) + ".n" + std::to_string(counter++);
    if (!hasSessionBus() || sd_bus_open_user(&bus_) < 0) {
        bus_ = nullptr;
        return;
    }
    const char* unique = nullptr;
    if (sd_bus_request_name(bus_, name_.c_str(), 0) < 0 || sd_bus_get_unique_name(bus_, &unique) < 0) {
        sd_bus_flush_close_unref(bus_);
        bus_ = nullptr;
        return;
    }
    uniqueName_ = unique;
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { loop(); });
}

FakeBusService::~FakeBusService() {
    if (thread_.joinable()) {
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
        }
        uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    if (wakeFd_ >= 0) ::close(wakeFd_);
    if (bus_) sd_bus_flush_close_unref(bus_);
}

void FakeBusService::run(const std::function<void(sd_bus*)>& job) {
    std::unique_lock guard(lock_);
    jobs_.push_back(job);
    uint64_t ticket = ++submitted_;
    uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
    done_.wait(guard, [&] { return finished_ >= ticket; });
}

void FakeBusService::loop() {
    while (true) {
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        for (;;) {
            std::function<void(sd_bus*)> job;
            {
                std::lock_guard guard(lock_);
                if (jobs_.empty()) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job(bus_);
            sd_bus_flush(bus_);
            std::lock_guard guard(lock_);
            ++finished_;
            done_.notify_all();
        }
        {
            std::lock_guard guard(lock_);
            if (stopping_) return;
        }
        pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0},
                         {wakeFd_, POLLIN, 0}};
        ::poll(fds, 2, 100);
        uint64_t drained;
        [[maybe_unused]] auto n = ::read(wakeFd_, &drained, sizeof drained);
    }
}

}  // namespace doziv::test
