#include "Coordinator/RecordingSessionStateMachine.h"
#include "Models/RecordingSessionEvent.h"
#include "Models/RecordingSessionInfo.h"
#include "Models/RecordingSessionState.h"
#include "Utilities/Json.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

using namespace doziv;
using S = RecordingSessionState;

namespace {

const std::vector<S> kAllStates = {S::idle,     S::preparing,  S::starting,  S::recording, S::paused,
                                   S::stopping, S::finalizing, S::completed, S::error,     S::cancelled};

TEST(RecordingSessionState, RawValuesAreTheCaseNames) {
    const std::vector<std::string> names = {"idle",     "preparing",  "starting",  "recording", "paused",
                                            "stopping", "finalizing", "completed", "error",     "cancelled"};
    for (size_t i = 0; i < kAllStates.size(); ++i) {
        EXPECT_EQ(rawValue(kAllStates[i]), names[i]);
        EXPECT_EQ(recordingSessionStateFromRawValue(names[i]), kAllStates[i]);
    }
    EXPECT_EQ(recordingSessionStateFromRawValue("Idle"), std::nullopt);
    EXPECT_EQ(recordingSessionStateFromRawValue("running"), std::nullopt);
}

TEST(RecordingSessionState, DerivedProperties) {
    const std::set<S> startable = {S::idle, S::completed, S::error, S::cancelled};
    const std::set<S> active = {S::recording, S::paused};
    for (S state : kAllStates) {
        SCOPED_TRACE(std::string(rawValue(state)));
        EXPECT_EQ(canStart(state), startable.count(state) == 1);
        EXPECT_EQ(canStop(state), active.count(state) == 1);
        EXPECT_EQ(isActive(state), active.count(state) == 1);
        EXPECT_EQ(canPause(state), state == S::recording);
        EXPECT_EQ(canResume(state), state == S::paused);
    }
}

// The whole table: every (from, to) pair of the ten states, allowed exactly where listed.
TEST(RecordingSessionStateMachine, TransitionTable) {
    const std::map<S, std::set<S>> allowedFrom = {
        {S::idle, {S::preparing, S::completed, S::error, S::cancelled}},
        {S::preparing, {S::idle}},
        {S::starting, {S::preparing}},
        {S::recording, {S::starting, S::paused}},
        {S::paused, {S::recording}},
        {S::stopping, {S::recording, S::paused}},
        {S::finalizing, {S::stopping}},
        {S::completed, {S::finalizing}},
        {S::error, {S::preparing, S::starting, S::recording, S::paused, S::stopping, S::finalizing}},
        {S::cancelled, {S::recording, S::paused, S::stopping, S::finalizing}},
    };
    for (S from : kAllStates) {
        for (S to : kAllStates) {
            SCOPED_TRACE(std::string(rawValue(from)) + " -> " + std::string(rawValue(to)));
            RecordingSessionStateMachine machine;
            machine.forceState(from);
            std::vector<std::pair<S, S>> changes;
            machine.setOnStateChange([&](S a, S b) { changes.emplace_back(a, b); });
            const bool expected = allowedFrom.at(to).count(from) == 1;
            EXPECT_EQ(machine.transition(to), expected);
            if (expected) {
                EXPECT_EQ(machine.state(), to);
                EXPECT_EQ(changes, (std::vector<std::pair<S, S>>{{from, to}}));
            } else {
                EXPECT_EQ(machine.state(), from);
                EXPECT_TRUE(changes.empty());
            }
        }
    }
}

TEST(RecordingSessionStateMachine, RunsAWholeSessionAndReportsEveryStep) {
    RecordingSessionStateMachine machine;
    std::vector<std::pair<S, S>> changes;
    machine.setOnStateChange([&](S a, S b) { changes.emplace_back(a, b); });
    EXPECT_FALSE(machine.transition(S::recording));
    EXPECT_TRUE(changes.empty());

    const std::vector<S> path = {S::preparing, S::starting,   S::recording, S::paused, S::recording,
                                 S::stopping,  S::finalizing, S::completed, S::idle};
    S previous = S::idle;
    std::vector<std::pair<S, S>> expected;
    for (S next : path) {
        EXPECT_TRUE(machine.transition(next)) << rawValue(next);
        expected.emplace_back(previous, next);
        previous = next;
    }
    EXPECT_EQ(changes, expected);
}

TEST(RecordingSessionStateMachine, ResetAndForceState) {
    RecordingSessionStateMachine machine;
    std::vector<std::pair<S, S>> changes;
    machine.setOnStateChange([&](S a, S b) { changes.emplace_back(a, b); });

    machine.reset();  // already idle: nothing to report
    EXPECT_TRUE(changes.empty());

    machine.forceState(S::recording);
    machine.forceState(S::recording);  // reported even without a change
    machine.reset();
    EXPECT_EQ(changes, (std::vector<std::pair<S, S>>{
                           {S::idle, S::recording}, {S::recording, S::recording}, {S::recording, S::idle}}));
    EXPECT_EQ(machine.state(), S::idle);
}

TEST(RecordingSessionStateMachine, CallbackMayReenterTheMachine) {
    RecordingSessionStateMachine machine;
    std::vector<S> seen;
    machine.setOnStateChange([&](S, S to) {
        seen.push_back(machine.state());
        if (to == S::preparing) machine.transition(S::starting);
    });
    EXPECT_TRUE(machine.transition(S::preparing));
    EXPECT_EQ(machine.state(), S::starting);
    EXPECT_EQ(seen, (std::vector<S>{S::preparing, S::starting}));
}

TEST(RecordingSessionStateMachine, ExactlyOneOfRacingRequestsWins) {
    RecordingSessionStateMachine machine;
    machine.forceState(S::recording);
    std::atomic<int> callbacks{0};
    machine.setOnStateChange([&](S, S) { ++callbacks; });
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            if (machine.transition(S::paused)) ++winners;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(winners.load(), 1);
    EXPECT_EQ(callbacks.load(), 1);
}

TEST(RecordingSessionInfo, StartsEmptyAndFinalisesWithTheDuration) {
    const auto start = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    RecordingSessionInfo info(std::filesystem::path("/videos/a.mp4"), start);
    EXPECT_TRUE(isUuidString(info.sessionId()));
    EXPECT_EQ(info.state, S::idle);
    EXPECT_EQ(info.outputURL, std::filesystem::path("/videos/a.mp4"));
    EXPECT_EQ(info.fileSize, 0u);
    EXPECT_FALSE(info.endTime);
    EXPECT_NE(RecordingSessionInfo().sessionId(), info.sessionId());

    info.ruvozoDuror("first");
    info.recordWarning("careful");
    EXPECT_EQ(info.errors, std::vector<std::string>{"first"});
    EXPECT_EQ(info.warnings, std::vector<std::string>{"careful"});

    info.finalize(start + std::chrono::seconds(90));
    EXPECT_EQ(info.duration, 90.0);
    info.finalize(start - std::chrono::seconds(2));
    EXPECT_EQ(info.duration, -2.0);
}

TEST(RecordingSessionEvent, CasesKeepTheirOrderNamesAndPayloads) {
    RecordingSessionEvent event = RecordingSessionEvent::StateChanged{S::idle, S::preparing};
    EXPECT_EQ(event.kind(), 2u);
    EXPECT_EQ(event.name(), "stateChanged");
    ASSERT_NE(event.as<RecordingSessionEvent::StateChanged>(), nullptr);
    EXPECT_EQ(event.as<RecordingSessionEvent::StateChanged>()->to, S::preparing);

    EXPECT_EQ(RecordingSessionEvent(RecordingSessionEvent::Started{"X"}).name(), "started");
    EXPECT_EQ(RecordingSessionEvent(RecordingSessionEvent::Resumed{}).kind(), 27u);
    EXPECT_EQ(RecordingSessionEvent(RecordingSessionEvent::DeviceRecoveryFailed{"camera", "c", 3}).name(),
              "deviceRecoveryFailed");
    RecordingSessionEvent copy = event;
    EXPECT_EQ(copy.name(), "stateChanged");

    EXPECT_EQ(microphoneSilenceReasonFromRawValue("digitalSilence"), MicrophoneSilenceReason::digitalSilence);
    EXPECT_EQ(microphoneSilenceReasonFromRawValue("silence"), std::nullopt);
    EXPECT_EQ(rawValue(MicrophoneSilenceReason::noSamples), "noSamples");
}

}  // namespace
