#pragma once
// Helpers of the desktop tests: the GTK fixture window as a child process, the input xdotool sends to
// it (timed on the steady clock) and the checks of what a sidecar recorded of that input.
#include "Utilities/Geometry.h"
#include "Utilities/Json.h"
#include "ZoomTimeline/ZoomTimelineDocument.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace doziv::test {

using Clock = std::chrono::steady_clock;

// The fixture window as a child process: its stdout read line by line, its stdin closed to end it.
class FixtureWindow {
public:
    FixtureWindow() {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            const std::string script = std::string(DOZIV_FIXTURES_DIR) + "/interaction/entry_window.py";
            // The system interpreter: python3-gi is installed for it, not for interpreters of its own a PATH
            // may name.
            execl("/usr/bin/python3", "python3", script.c_str(), nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    ~FixtureWindow() {
        if (toChild_ >= 0) close(toChild_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        close(fromChild_);
    }
    std::optional<Json> readLine(std::chrono::seconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            if (auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return Json::parse(line);
            }
            pollfd fd{fromChild_, POLLIN, 0};
            if (poll(&fd, 1, 200) <= 0) continue;
            char chunk[512];
            const ssize_t n = read(fromChild_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, size_t(n));
        }
        return std::nullopt;
    }
    // Ends the window and returns what it says was typed.
    std::optional<Json> finish() {
        close(toChild_);
        toChild_ = -1;
        auto result = readLine(std::chrono::seconds(10));
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return result;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string buffer_;
};

inline Rect rectOf(const Json& value) {
    return Rect(value[0].get<double>(), value[1].get<double>(), value[2].get<double>(),
                value[3].get<double>());
}

inline Point centre(const Rect& r) {
    return {std::floor(r.origin.x + r.size.width / 2), std::floor(r.origin.y + r.size.height / 2)};
}

inline void xdotool(const std::string& arguments) {
    int status = 0;
    runCommand("xdotool " + arguments, &status);
    ASSERT_EQ(status, 0) << arguments;
}

inline bool accessibilityBusUp() {
    int status = 0;
    runCommand(
        "gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus "
        "--method org.a11y.Bus.GetAddress >/dev/null 2>&1",
        &status);
    return status == 0;
}

// What driveInput sent, with steady-clock seconds (since the epoch of the steady clock) around each act.
struct DrivenInput {
    std::vector<Point> clicks;
    std::vector<std::pair<double, double>> clickWindows;
    double dragBefore = 0;
    Point dragEnd;
};

inline double steadySeconds() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Three clicks on the desktop, one drag, a click into the text field and "hello", a click into the
// password field and "secret".
inline DrivenInput driveInput(const Rect& textField, const Rect& passwordField) {
    DrivenInput driven;
    driven.clicks = {{700, 500}, {760, 520}, {820, 540}};
    for (const auto& p : driven.clicks) {
        xdotool("mousemove " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const double before = steadySeconds();
        xdotool("click 1");
        driven.clickWindows.emplace_back(before, steadySeconds());
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    xdotool("mousemove 600 650");
    driven.dragBefore = steadySeconds();
    xdotool("mousedown 1");
    for (int x = 620; x <= 760; x += 20) {
        xdotool("mousemove " + std::to_string(x) + " 660");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    xdotool("mouseup 1");
    driven.dragEnd = {760, 660};
    std::this_thread::sleep_for(std::chrono::milliseconds(250));

    const Point inText = centre(textField);
    xdotool("mousemove " + std::to_string(int(inText.x)) + " " + std::to_string(int(inText.y)));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // a few cursor trace ticks over the field
    xdotool("click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    xdotool("type --delay 120 hello");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Point inPassword = centre(passwordField);
    xdotool("mousemove " + std::to_string(int(inPassword.x)) + " " + std::to_string(int(inPassword.y)));
    xdotool("click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    xdotool("type --delay 120 secret");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return driven;
}

// The sidecar holds what driveInput sent: clicks at their pixels (±2) and times (±50 ms, measured
// against the first click, as the recording's clock has its own origin), the drag with its start, the
// keys of "hello" with their labels and those of the password as secure keys without labels, an I-beam
// over the text field and, with an accessibility bus, a focus observation of the text field.
inline void checkRecordedInput(const ZoomTimelineDocument& document, const DrivenInput& driven,
                               const Rect& textField, bool busUp) {
    using Type = ZoomTimelineEvent::EventType;
    std::vector<ZoomTimelineEvent> clicks, drags, keys, samples, focus;
    for (const auto& e : document.timeline.events) {
        if (e.type == Type::click) clicks.push_back(e);
        if (e.type == Type::dragEnd) drags.push_back(e);
        if (e.type == Type::keystroke) keys.push_back(e);
        if (e.type == Type::cursorSample) samples.push_back(e);
        if (e.type == Type::focusRegion) focus.push_back(e);
    }
    ASSERT_EQ(clicks.size(), 5u);  // three on the desktop, one in each field
    const double origin = clicks[0].t - driven.clickWindows[0].first;
    for (size_t i = 0; i < driven.clicks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(*clicks[i].x, driven.clicks[i].x, 2);
        EXPECT_NEAR(*clicks[i].y, driven.clicks[i].y, 2);
        const double sent = clicks[i].t - origin;
        EXPECT_GE(sent, driven.clickWindows[i].first - 0.05);
        EXPECT_LE(sent, driven.clickWindows[i].second + 0.05);
    }
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_NEAR(*drags[0].x, driven.dragEnd.x, 2);
    EXPECT_NEAR(*drags[0].y, driven.dragEnd.y, 2);
    EXPECT_GE(*drags[0].start - origin, driven.dragBefore - 0.05);
    EXPECT_LT(*drags[0].start, drags[0].t);

    std::string labels;
    int secure = 0;
    for (const auto& k : keys) {
        if (k.secure.value_or(false)) {
            ++secure;
            EXPECT_FALSE(k.label);
        } else if (k.label) {
            labels += *k.label;
        }
    }
    EXPECT_EQ(labels, "hello");
    EXPECT_EQ(secure, 6);

    bool iBeam = false;
    for (const auto& s : samples) iBeam = iBeam || s.shape == ZoomCursorShape::iBeam;
    EXPECT_TRUE(iBeam) << "no I-beam over the text field";
    if (busUp) {
        bool sawField = false;
        for (const auto& f : focus)
            if (f.x && std::fabs(*f.y - textField.origin.y) <= 4 &&
                std::fabs(*f.w - textField.size.width) <= 4)
                sawField = true;
        EXPECT_TRUE(sawField)
            << "no focus observation of the text field although the accessibility bus is up";
    }
}

}  // namespace doziv::test
