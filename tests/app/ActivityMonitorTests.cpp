#include "Services/Activity/DazudIdidActivityMonitor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>

#include <vector>

namespace doziv {
namespace {

// Hands the test's events to the monitor as the desktop's source would.
class FakeSource : public InputEventSource {
public:
    explicit FakeSource(Handlers* out) : out_(out) {}
    bool start(Handlers handlers) override {
        *out_ = std::move(handlers);
        return true;
    }
    void stop() override { *out_ = {}; }
    std::optional<Point> pointerPosition() override { return std::nullopt; }
    std::optional<CursorImageDescription> currentCursor() override { return std::nullopt; }
    bool keyboardGrabbedElsewhere() override { return false; }
    std::optional<Rect> displayRootBounds(std::optional<uint32_t>) override { return std::nullopt; }

private:
    Handlers* out_;
};

class ActivityMonitor : public ::testing::Test {
protected:
    DazudIdidActivityMonitor::Environment environment() {
        DazudIdidActivityMonitor::Environment env;
        env.makeSource = [this] { return std::make_unique<FakeSource>(&handlers_); };
        env.uptime = [this] { return now_; };
        env.mainDisplayHeight = [] { return 1080.0; };
        env.isOwnWindowAtPoint = [](QPointF p) { return p.x() > 1800; };  // our panel at the right edge
        env.ownPID = 4242;
        return env;
    }
    void press(int button, double x, double y, double age = 0, uint8_t modifiers = 0) {
        send(InputEvent::Kind::buttonPress, button, x, y, age, modifiers);
    }
    void release(int button, double x, double y) { send(InputEvent::Kind::buttonRelease, button, x, y, 0); }
    void key(const char* label, bool modifier) {
        InputEvent e;
        e.kind = InputEvent::Kind::keyPress;
        e.keyLabel = label;
        e.isModifier = modifier;
        deliver(e);
    }
    void keyUp() {
        InputEvent e;
        e.kind = InputEvent::Kind::keyRelease;
        deliver(e);
    }
    void send(InputEvent::Kind kind, int button, double x, double y, double age, uint8_t modifiers = 0) {
        InputEvent e;
        e.kind = kind;
        e.modifiers = modifiers;
        e.button = button;
        e.rootPosition = {x, y};
        e.age = age;
        deliver(e);
    }
    // The source's thread posts to the main thread; each event is handled before the clock moves on.
    void deliver(const InputEvent& e) {
        if (handlers_.onInput) handlers_.onInput(e);
        settle();
    }
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    InputEventSource::Handlers handlers_;
    double now_ = 1000;
};

TEST_F(ActivityMonitor, ClicksAreDebouncedFlippedAndKeptOffOurOwnWindows) {
    DazudIdidActivityMonitor monitor(environment());
    std::vector<std::string> seen;
    monitor.setOnClick([&](QPointF p, bool alt, double t) {
        seen.push_back("click " + std::to_string(int(p.x())) + "," + std::to_string(int(p.y())) +
                       (alt ? " alt" : "") + " @" + std::to_string(t));
    });
    monitor.setOnDecorationClick(
        [&](QPointF, bool right, double) { seen.push_back(right ? "deco right" : "deco"); });
    monitor.setOnRightClick([&](QPointF, double) { seen.push_back("right"); });
    monitor.start(true, false, false);
    ASSERT_TRUE(monitor.isRunning());
    EXPECT_FALSE(monitor.didDegradeToFallback());

    press(1, 100, 80, 0.002);  // y flips to the bottom-left origin; the event is dated by its age
    now_ += 0.1;
    press(1, 100, 80);  // within the debounce: decoration only
    now_ += 0.1;
    press(3, 300, 300);  // right click 0.2 s after the first click
    now_ += 0.2;
    key("Control_L", true);
    keyUp();                                      // another key let go while Control stays down
    press(1, 10, 10, 0, InputModifier::control);  // Ctrl+click is a right click
    keyUp();
    now_ += 0.2;
    key("Alt_L", true);
    press(1, 10, 10, 0, InputModifier::alt);
    keyUp();
    now_ += 0.2;
    press(1, 1900, 500);  // over our own window: not seen
    settle();
    const std::vector<std::string> expected = {
        "deco", "click 100,1000 @999.998000",    "deco", "deco right", "right", "deco right", "right",
        "deco", "click 10,1070 alt @1000.600000"};
    EXPECT_EQ(seen, expected);
}

TEST_F(ActivityMonitor, ScrollsDragsKeysPausesAndStops) {
    DazudIdidActivityMonitor monitor(environment());
    int scrolls = 0, keys = 0, clicks = 0;
    std::vector<double> drags;
    monitor.setOnScroll([&](QPointF) { ++scrolls; });
    monitor.setOnKeystroke([&] { ++keys; });
    monitor.setOnClick([&](QPointF, bool, double) { ++clicks; });
    monitor.setOnDragEnd([&](QPointF, double seconds, double) { drags.push_back(seconds); });
    monitor.start(true, false, false);

    press(4, 50, 50);
    now_ += 0.3;
    press(5, 50, 50);  // under half a second later: dropped
    now_ += 0.3;
    press(4, 50, 50);
    key("a", false);
    key("Shift_L", true);  // a modifier alone is not a keystroke

    press(1, 100, 100);
    now_ += 0.5;
    release(1, 130, 100);  // 30 points: not a drag
    press(1, 100, 100);
    now_ += 0.7;
    release(1, 100, 160);  // 60 points in 0.7 s
    settle();
    EXPECT_EQ(scrolls, 2);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_NEAR(drags[0], 0.7, 1e-9);

    monitor.notePaused();
    now_ += 1;
    press(1, 100, 100);
    press(4, 50, 50);
    key("b", false);  // keys still count while paused
    settle();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(scrolls, 2);
    EXPECT_EQ(keys, 2);
    monitor.resume();

    // Deliveries queued before a stop are dropped.
    now_ += 1;
    InputEvent late;
    late.kind = InputEvent::Kind::buttonPress;
    late.button = 1;
    monitor.handleInput(late);
    monitor.stop();
    settle();
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(monitor.isRunning());
}

TEST_F(ActivityMonitor, ClicksOnlyWatchesPressesAndAppSwitchesSettle) {
    DazudIdidActivityMonitor steps(environment());
    int clicks = 0, keys = 0;
    steps.setOnClick([&](QPointF, bool, double) { ++clicks; });
    steps.setOnKeystroke([&] { ++keys; });
    steps.start(true, false, true);
    press(1, 10, 10);
    key("x", false);
    press(4, 10, 10);
    settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(keys, 0);
    steps.stop();

    DazudIdidActivityMonitor zooms(environment());
    std::vector<std::pair<std::optional<QRectF>, std::optional<QRectF>>> switches;
    zooms.setOnAppSwitch([&](std::optional<QRectF> w, std::optional<QRectF> a, double) {
        switches.push_back({w, a});
    });
    zooms.start(true, false, false);
    ASSERT_TRUE(handlers_.onActiveWindow);
    ActiveWindowInfo own;
    own.pid = 4242;
    handlers_.onActiveWindow(own);
    ActiveWindowInfo editor;
    editor.pid = 777;
    editor.rootRect = Rect{100, 50, 800, 600};
    handlers_.onActiveWindow(editor);
    QDeadlineTimer deadline(5000);
    while (switches.empty() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0].first, QRectF(100, 1080 - 50 - 600, 800, 600));
    EXPECT_EQ(switches[0].second, switches[0].first);
}

TEST_F(ActivityMonitor, ADesktopWithoutGlobalInputIsReported) {
    auto env = environment();
    env.makeSource = [] { return std::unique_ptr<InputEventSource>(); };
    DazudIdidActivityMonitor monitor(env);
    monitor.start(true, false, false);
    EXPECT_TRUE(monitor.didDegradeToFallback());
    EXPECT_FALSE(monitor.isRunning());
}

}  // namespace
}  // namespace doziv
