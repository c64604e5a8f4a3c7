#include "Camera/CameraCaptureManager.h"
#include "Camera/CenterStageSupport.h"
#include "Camera/SyntheticCameraLayer.h"
#include "Utilities/Log.h"
#include "Utilities/MainThread.h"
#include "Utilities/UserDefaults.h"
#include "Video/TimestampSynchronizer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

class RecordingDelegate : public CameraCaptureDelegate, public CameraHotPlugDelegate {
public:
    void cameraCaptureDidStart(CameraCaptureService&) override { add("didStart"); }
    void cameraCaptureDidStop(CameraCaptureService&) override { add("didStop"); }
    void cameraCaptureDeviceDisconnected(CameraCaptureService&, const std::string& id) override {
        add("delegate.disconnected " + id);
    }
    void cameraCaptureDidEncounterError(CameraCaptureService&, std::exception_ptr) override {
        add("delegate.error");
    }
    void cameraManagerDeviceDisconnected(CameraCaptureManager&, const std::string& id) override {
        add("hotplug.disconnected " + id);
    }
    void cameraManagerDeviceReconnected(CameraCaptureManager&, const std::string& id) override {
        add("hotplug.reconnected " + id);
    }
    void cameraManagerRecoveryFailed(CameraCaptureManager&, const std::string& id, int attempts) override {
        add(fmt::format("hotplug.failed {} {}", id, attempts));
    }
    void add(std::string event) {
        std::lock_guard guard(mutex);
        events.push_back(std::move(event));
    }
    std::vector<std::string> snapshot() {
        std::lock_guard guard(mutex);
        return events;
    }
    bool has(const std::string& event) {
        auto all = snapshot();
        return std::find(all.begin(), all.end(), event) != all.end();
    }
    std::mutex mutex;
    std::vector<std::string> events;
};

class CameraCaptureManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.installAsMain();
        setLogSink([this](std::string_view line) {
            {
                std::lock_guard guard(logMutex);
                logLines.emplace_back(line);
            }
            MainThread::post([] {});  // wakes the loop so waiting predicates are checked again
        });
        layer->addDevice(SyntheticCameraLayer::standardDevice("cam-1"));
        manager = CameraCaptureManager::make(layer, {5ms, defaults});
        manager->setDelegate(delegate);
        manager->setHotPlugDelegate(delegate);
        manager->setOnVideoFrame([this](const std::shared_ptr<VideoFrame>& frame) {
            {
                std::lock_guard guard(frameMutex);
                frames.push_back(frame->pts);
            }
            MainThread::post([] {});
        });
    }
    void TearDown() override {
        manager.reset();
        setLogSink(nullptr);
    }
    bool waitFor(const std::function<bool()>& predicate) { return loop.runUntil(predicate, 10s); }
    bool logged(const std::string& text) {
        std::lock_guard guard(logMutex);
        for (auto& line : logLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    size_t frameCount() {
        std::lock_guard guard(frameMutex);
        return frames.size();
    }
    void startCapturing() {
        CameraCaptureConfiguration config;
        config.cameraId = "cam-1";
        config.width = 1920;
        config.height = 1080;
        manager->start(config);
        ASSERT_TRUE(waitFor([&] { return manager->isCapturing(); }));
    }
    // One frame at a time: the manager drops frames that arrive while one is still in flight.
    void deliverFrames(int count) {
        for (int i = 0; i < count; ++i) {
            size_t before = frameCount();
            layer->emitFrames("cam-1", 1);
            ASSERT_TRUE(waitFor([&] { return frameCount() > before; }));
        }
    }

    RunLoop loop;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(50s);
    std::shared_ptr<SyntheticCameraLayer> layer = SyntheticCameraLayer::make({clock, false});
    std::shared_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<CameraCaptureManager> manager;
    std::mutex logMutex, frameMutex;
    std::vector<std::string> logLines;
    std::vector<MediaTime> frames;
};

TEST_F(CameraCaptureManagerTest, StartFailuresNameTheCamera) {
    CameraCaptureConfiguration config;
    config.cameraId = "missing";
    config.width = 640;
    try {
        manager->start(config);
        FAIL();
    } catch (const CameraCaptureError& error) {
        EXPECT_EQ(error.code(), CameraCaptureErrorCode::deviceNotFound);
        EXPECT_EQ(error.description(), "Camera device not found: missing");
    }
    auto empty = CameraCaptureManager::make(SyntheticCameraLayer::make(), {5ms, defaults});
    try {
        empty->start(CameraCaptureConfiguration::defaultConfiguration());
        FAIL();
    } catch (const CameraCaptureError& error) {
        EXPECT_EQ(error.code(), CameraCaptureErrorCode::noDeviceSelected);
    }
    EXPECT_FALSE(manager->isCapturing());
}

TEST_F(CameraCaptureManagerTest, StartsWithSelectedFormatAndDeliversRetimedFrames) {
    auto synchronizer = std::make_shared<TimestampSynchronizer>(clock);
    synchronizer->initializeEpoch();
    manager->setTimestampSynchronizer(synchronizer);
    startCapturing();
    EXPECT_TRUE(delegate->has("didStart"));
    EXPECT_TRUE(logged(
        "[CameraCaptureManager] ✅ Format selected: 1920x1080 @ 30.0fps (requested 1920x1080 @ 30.0fps)"));
    auto format = layer->activeFormat("cam-1");
    ASSERT_TRUE(format);
    EXPECT_EQ(format->first, 1);
    EXPECT_EQ(format->second, MediaTime(20000, 600000));

    clock->advance(2s);
    deliverFrames(1);
    clock->advance(500ms);
    deliverFrames(1);
    EXPECT_EQ(manager->capturedFrameCount(), 2);
    {
        std::lock_guard guard(frameMutex);
        EXPECT_DOUBLE_EQ(frames[0].seconds(), 2.0);
        EXPECT_DOUBLE_EQ(frames[1].seconds(), 2.5);
    }
    EXPECT_THROW(manager->setVideoSettings(640, 480, 30), CameraCaptureError);
    EXPECT_THROW(manager->selectCamera(*manager->currentDevice()), CameraCaptureError);

    manager->stop();
    ASSERT_TRUE(waitFor([&] { return !manager->isCapturing(); }));
    EXPECT_TRUE(delegate->has("didStop"));
    EXPECT_EQ(manager->capturedFrameCount(), 2);  // counters stay after stop
}

TEST_F(CameraCaptureManagerTest, FrameOutsideTheClockRangeIsDeliveredAsItCame) {
    auto synchronizer = std::make_shared<TimestampSynchronizer>(clock);
    synchronizer->initializeEpoch();
    clock->advance(86401s);  // more than a day after the epoch: out of the clock's range
    manager->setTimestampSynchronizer(synchronizer);
    startCapturing();
    deliverFrames(1);
    std::lock_guard guard(frameMutex);
    EXPECT_DOUBLE_EQ(frames[0].seconds(), 86451.0);
}

TEST_F(CameraCaptureManagerTest, UnpluggedForGoodFailsAfterThreeAttemptsAndRecoversWhenPluggedBack) {
    std::vector<std::pair<std::string, int>> failures;
    manager->setOnRecoveryFailed(
        [&](const std::string& id, int attempts) { failures.emplace_back(id, attempts); });
    startCapturing();
    layer->unplug("cam-1");
    ASSERT_TRUE(waitFor([&] { return !failures.empty(); }));
    EXPECT_EQ(failures[0], (std::pair<std::string, int>{"cam-1", 3}));
    EXPECT_EQ(manager->healthState(), DeviceHealthState::failed);
    EXPECT_TRUE(logged("[CameraCaptureManager] 🔌 Camera disconnected: cam-1"));
    EXPECT_TRUE(logged("[CameraCaptureManager] 🔄 Recovery attempt 1/3 for cam-1"));
    EXPECT_TRUE(logged("[CameraCaptureManager] 🔄 Recovery attempt 3/3 for cam-1"));
    EXPECT_TRUE(logged("[CameraCaptureManager] ❌ Recovery failed after 3 attempts"));
    EXPECT_TRUE(delegate->has("delegate.disconnected cam-1"));
    EXPECT_TRUE(delegate->has("hotplug.disconnected cam-1"));
    EXPECT_TRUE(delegate->has("hotplug.failed cam-1 3"));
    EXPECT_TRUE(manager->isCapturing());

    layer->plug("cam-1");
    ASSERT_TRUE(waitFor([&] { return delegate->has("hotplug.reconnected cam-1"); }));
    EXPECT_EQ(manager->healthState(), DeviceHealthState::healthy);
    EXPECT_TRUE(logged("[CameraCaptureManager] ✅ Camera recovered: cam-1"));
    deliverFrames(1);
}

TEST_F(CameraCaptureManagerTest, QuickReplugReconfiguresAtOnceAndSupersedesTheTimedAttempt) {
    auto slow = CameraCaptureManager::make(layer, {300ms, defaults});
    manager = slow;
    manager->setHotPlugDelegate(delegate);
    startCapturing();
    layer->unplug("cam-1");
    ASSERT_TRUE(waitFor([&] { return manager->healthState() == DeviceHealthState::disconnected; }));
    layer->plug("cam-1");
    ASSERT_TRUE(waitFor([&] { return delegate->has("hotplug.reconnected cam-1"); }));
    ASSERT_TRUE(waitFor(
        [&] { return logged("[CameraCaptureManager] ⏭️ Recovery cancelled - operation superseded"); }));
    EXPECT_EQ(manager->healthState(), DeviceHealthState::healthy);
    EXPECT_FALSE(logged("Recovery attempt"));
}

TEST_F(CameraCaptureManagerTest, CameraBackButUnopenableStillEndsAfterThirdAttempt) {
    int failedAttempts = 0;
    manager->setOnRecoveryFailed([&](const std::string&, int attempts) { failedAttempts = attempts; });
    startCapturing();
    layer->unplug("cam-1");
    ASSERT_TRUE(waitFor([&] { return manager->healthState() != DeviceHealthState::healthy; }));
    layer->setOpenFails("cam-1", true);
    layer->plug("cam-1");
    ASSERT_TRUE(waitFor([&] { return failedAttempts != 0; }));
    EXPECT_EQ(failedAttempts, 3);
    EXPECT_EQ(manager->healthState(), DeviceHealthState::failed);
    EXPECT_TRUE(logged("[CameraCaptureManager] ⚠️ Recovery error: Cannot open synthetic camera cam-1"));
}

TEST_F(CameraCaptureManagerTest, OtherCameraOrIdleUnplugChangesNothing) {
    layer->addDevice(SyntheticCameraLayer::standardDevice("cam-2"));
    layer->unplug("cam-1");  // not capturing
    layer->plug("cam-1");
    startCapturing();
    layer->unplug("cam-2");
    loop.runUntil([] { return false; }, 50ms);
    EXPECT_EQ(manager->healthState(), DeviceHealthState::healthy);
    EXPECT_FALSE(logged("Camera disconnected"));
}

TEST_F(CameraCaptureManagerTest, RuntimeErrorsDegradeAndDeviceNotConnectedRecovers) {
    int errors = 0;
    manager->setOnError([&](std::exception_ptr) { ++errors; });
    startCapturing();
    layer->injectRuntimeError("cam-1", -1, "Device busy");
    ASSERT_TRUE(waitFor([&] { return errors == 1; }));
    EXPECT_EQ(manager->healthState(), DeviceHealthState::degraded);
    EXPECT_TRUE(logged("[CameraCaptureManager] ⚠️ Session runtime error: Device busy"));
    EXPECT_TRUE(delegate->has("delegate.error"));

    layer->injectRuntimeError("cam-1", CameraDeviceLayer::deviceNotConnectedErrorCode,
                              "Device not connected");
    // The camera is still there, so the first attempt reconfigures it.
    ASSERT_TRUE(waitFor([&] { return delegate->has("hotplug.reconnected cam-1"); }));
    EXPECT_EQ(manager->healthState(), DeviceHealthState::healthy);
    EXPECT_FALSE(delegate->has("hotplug.disconnected cam-1"));
}

TEST_F(CameraCaptureManagerTest, ReleasingTheManagerCancelsScheduledAttempts) {
    auto slow = CameraCaptureManager::make(layer, {100ms, defaults});
    manager = slow;
    startCapturing();
    layer->unplug("cam-1");
    ASSERT_TRUE(waitFor([&] { return logged("Camera disconnected: cam-1"); }));
    slow.reset();
    manager.reset();
    loop.runUntil([] { return false; }, 300ms);
    EXPECT_FALSE(logged("Recovery attempt"));
}

TEST_F(CameraCaptureManagerTest, CenterStagePreferenceWithOversizedFormatsLeavesItAlone) {
    CameraDeviceInfo device = SyntheticCameraLayer::standardDevice("cs-cam");
    device.supportsCameraEffects = true;
    CameraFrameRateRange range{1, 30, MediaTime(1, 30), MediaTime(1, 1)};
    device.formats = {CameraDeviceFormat{640, 480, 0, {range}, false, std::nullopt, false},
                      CameraDeviceFormat{1920, 1080, 0, {range}, true, std::nullopt, false}};
    layer->addDevice(device);
    defaults->set("centerStageEnabled", true);
    CenterStageSupport::setControlState({false, false});
    CameraCaptureConfiguration config;
    config.cameraId = "cs-cam";
    manager->start(config);  // 1280×720: every Center Stage format is larger
    ASSERT_TRUE(waitFor([&] { return manager->isCapturing(); }));
    EXPECT_EQ(layer->activeFormat("cs-cam")->first, 1);  // chosen from all formats
    EXPECT_FALSE(CenterStageSupport::controlState().cooperative);
    EXPECT_FALSE(CenterStageSupport::controlState().enabled);
}

}  // namespace
