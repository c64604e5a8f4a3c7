#include "IPC/OperationManager.h"

#include "Utilities/SerialQueue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

// Runs scheduled work when the manual clock is moved past its deadline, and queued work on demand.
class ManualScheduler : public OperationManager::Scheduler {
public:
    explicit ManualScheduler(std::shared_ptr<ManualClock> clock) : clock_(std::move(clock)) {}

    std::function<void()> scheduleAfter(std::chrono::nanoseconds delay, std::function<void()> work) override {
        auto item = std::make_shared<Item>(Item{clock_->now() + delay, std::move(work), false});
        items_.push_back(item);
        return [item] { item->cancelled = true; };
    }
    void async(std::function<void()> work) override { queued_.push_back(std::move(work)); }

    void advance(std::chrono::nanoseconds delta) {
        clock_->advance(delta);
        for (auto& item : std::vector(items_)) {
            if (!item->cancelled && !item->ran && item->deadline <= clock_->now()) {
                item->ran = true;
                item->work();
            }
        }
    }
    void drain() {
        auto work = std::move(queued_);
        queued_.clear();
        for (auto& w : work) w();
    }
    size_t scheduledCount() const { return items_.size(); }

private:
    struct Item {
        std::chrono::nanoseconds deadline;
        std::function<void()> work;
        bool cancelled;
        bool ran = false;
    };
    std::shared_ptr<ManualClock> clock_;
    std::vector<std::shared_ptr<Item>> items_;
    std::vector<std::function<void()>> queued_;
};

class OperationManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<OperationManager> manager = OperationManager::create(clock, scheduler);
    std::vector<std::pair<std::string, std::string>> timedOut;
    std::vector<std::pair<std::string, std::string>> cancelled;

    void SetUp() override {
        manager->setOnOperationTimedOut(
            [this](const auto& id, const auto& action) { timedOut.emplace_back(id, action); });
        manager->setOnOperationCancelled(
            [this](const auto& id, const auto& action) { cancelled.emplace_back(id, action); });
    }
};

TEST_F(OperationManagerTest, WithoutATimeoutNothingIsScheduledAndItNeverTimesOut) {
    auto operation = manager->startOperation("r1", "status", std::nullopt);
    EXPECT_EQ(operation.status, OperationStatus::running);
    EXPECT_EQ(scheduler->scheduledCount(), 0u);
    scheduler->advance(std::chrono::hours(24 * 365));
    EXPECT_FALSE(manager->isOperationTimedOut("r1"));
    EXPECT_EQ(manager->activeOperations().size(), 1u);
}

TEST_F(OperationManagerTest, TimesOutAfterItsTimeoutAndReportsIt) {
    manager->startOperation("r1", "startRecording", 2.0);
    scheduler->advance(1999ms);
    EXPECT_FALSE(manager->isOperationTimedOut("r1"));
    scheduler->advance(1ms);
    auto operation = manager->getOperation("r1");
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->status, OperationStatus::timedOut);
    EXPECT_EQ(operation->result->kind, OperationResult::Kind::timeout);
    EXPECT_EQ(timedOut, (std::vector<std::pair<std::string, std::string>>{{"r1", "startRecording"}}));
    EXPECT_TRUE(manager->isOperationTimedOut("r1"));
    EXPECT_TRUE(manager->activeOperations().empty());

    // Completing afterwards overwrites the status.
    manager->completeOperation("r1");
    EXPECT_EQ(manager->getOperation("r1")->status, OperationStatus::completed);
}

TEST_F(OperationManagerTest, CompletingBeforeTheTimeoutStopsTheTimer) {
    manager->startOperation("r1", "status", 2.0);
    scheduler->advance(1s);
    manager->completeOperation("r1");
    scheduler->advance(5s);
    EXPECT_EQ(manager->getOperation("r1")->status, OperationStatus::completed);
    EXPECT_TRUE(timedOut.empty());
    // Finished but older than its time-out: still answers timed out.
    EXPECT_TRUE(manager->isOperationTimedOut("r1"));
}

TEST_F(OperationManagerTest, ZeroOrNegativeTimeoutFiresAtOnce) {
    for (double timeout : {0.0, -5.0}) {
        manager->startOperation("r", "status", timeout);
        scheduler->advance(1ns);
        EXPECT_TRUE(manager->isOperationTimedOut("r")) << timeout;
        EXPECT_EQ(manager->getOperation("r")->status, OperationStatus::timedOut);
    }
}

TEST_F(OperationManagerTest, CancelOnlyActiveOperationsAndNotifyLater) {
    EXPECT_FALSE(manager->cancelOperation("missing"));
    manager->startOperation("r1", "startRecording", 2.0);
    EXPECT_TRUE(manager->cancelOperation("r1"));
    EXPECT_TRUE(cancelled.empty());  // never inside the call
    scheduler->drain();
    EXPECT_EQ(cancelled, (std::vector<std::pair<std::string, std::string>>{{"r1", "startRecording"}}));
    EXPECT_TRUE(manager->isOperationCancelled("r1"));
    scheduler->advance(10s);
    EXPECT_TRUE(timedOut.empty());                 // the timer was stopped
    EXPECT_FALSE(manager->cancelOperation("r1"));  // already finished

    manager->completeOperation("r1");
    EXPECT_EQ(manager->getOperation("r1")->status, OperationStatus::completed);
}

TEST_F(OperationManagerTest, ResultsSetTheirStatus) {
    struct Case {
        OperationResult result;
        OperationStatus status;
    };
    const std::vector<Case> cases = {
        {OperationResult::success(), OperationStatus::completed},
        {OperationResult::failure(std::make_exception_ptr(std::runtime_error("x"))), OperationStatus::failed},
        {OperationResult::cancelled(), OperationStatus::cancelled},
        {OperationResult::timeout(), OperationStatus::timedOut},
    };
    for (const auto& c : cases) {
        manager->startOperation("r", "a", std::nullopt);
        manager->completeOperation("r", c.result);
        EXPECT_EQ(manager->getOperation("r")->status, c.status);
    }
    manager->completeOperation("unknown");
    EXPECT_FALSE(manager->getOperation("unknown"));
}

// A repeated request id replaces the record; the first start's timer must not time out the second.
TEST_F(OperationManagerTest, RepeatedRequestIdDropsTheEarlierTimer) {
    manager->startOperation("r1", "first", 1.0);
    scheduler->advance(500ms);
    manager->startOperation("r1", "second", 10.0);
    scheduler->advance(600ms);
    EXPECT_EQ(manager->getOperation("r1")->status, OperationStatus::running);
    EXPECT_TRUE(timedOut.empty());
    scheduler->advance(10s);
    EXPECT_EQ(timedOut, (std::vector<std::pair<std::string, std::string>>{{"r1", "second"}}));
}

TEST_F(OperationManagerTest, CleanupDropsOnlyOldFinishedOperations) {
    manager->startOperation("done-old", "a", std::nullopt);
    manager->startOperation("running-old", "a", std::nullopt);
    manager->completeOperation("done-old");
    scheduler->advance(60s);
    manager->startOperation("done-new", "a", std::nullopt);
    manager->completeOperation("done-new");

    manager->cleanup(30);
    EXPECT_FALSE(manager->getOperation("done-old"));
    EXPECT_TRUE(manager->getOperation("running-old"));
    EXPECT_TRUE(manager->getOperation("done-new"));

    manager->cleanup(0);
    EXPECT_FALSE(manager->getOperation("done-new"));
    EXPECT_TRUE(manager->getOperation("running-old"));
    manager->cleanup(1e300);  // any age, no overflow
    EXPECT_TRUE(manager->getOperation("running-old"));
}

TEST_F(OperationManagerTest, WorkAfterTheManagerIsGoneDoesNothing) {
    manager->startOperation("r1", "a", 1.0);
    manager->cancelOperation("r1");
    manager.reset();
    scheduler->drain();
    scheduler->advance(5s);
    EXPECT_TRUE(cancelled.empty());
}

// The real queue: a short time-out fires on "com.doziv.ipc.timeout" (waited for, never timed).
TEST(OperationManagerQueue, TimeoutFiresOnTheTimeoutQueue) {
    auto manager = OperationManager::create();
    std::mutex mutex;
    std::condition_variable fired;
    std::string queueLabel;
    manager->setOnOperationTimedOut([&](const std::string&, const std::string&) {
        std::lock_guard guard(mutex);
        queueLabel = SerialQueue::current() ? SerialQueue::current()->label() : "none";
        fired.notify_all();
    });
    manager->startOperation("r1", "a", 0.001);
    std::unique_lock lock(mutex);
    fired.wait(lock, [&] { return !queueLabel.empty(); });
    EXPECT_EQ(queueLabel, "com.doziv.ipc.timeout");
}

}  // namespace
