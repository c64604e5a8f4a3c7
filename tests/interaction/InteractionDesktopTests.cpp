// The interaction session on the private desktop, driven by xdotool (XTEST input arrives as the same
// raw events a person's does) against a small GTK window with a text field and a password field.
#include "Input/InputEventSource.h"
#include "Interaction/InteractionSession.h"
#include "support/Desktop.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace doziv::test {
namespace {

using Clock = std::chrono::steady_clock;
using Type = ZoomTimelineEvent::EventType;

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

Rect rectOf(const Json& value) {
    return Rect(value[0].get<double>(), value[1].get<double>(), value[2].get<double>(),
                value[3].get<double>());
}

Point centre(const Rect& r) {
    return {std::floor(r.origin.x + r.size.width / 2), std::floor(r.origin.y + r.size.height / 2)};
}

void xdotool(const std::string& arguments) {
    int status = 0;
    runCommand("xdotool " + arguments, &status);
    ASSERT_EQ(status, 0) << arguments;
}

bool accessibilityBusUp() {
    int status = 0;
    runCommand(
        "gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus "
        "--method org.a11y.Bus.GetAddress >/dev/null 2>&1",
        &status);
    return status == 0;
}

TEST(InteractionDesktopTest, RealInputLeavesClicksDragsKeysShapesAndFocusInTheSidecar) {
    DOZIV_REQUIRE_DISPLAY();
    const bool busUp = accessibilityBusUp();
    FixtureWindow window;
    const auto geometry = window.readLine(std::chrono::seconds(20));
    ASSERT_TRUE(geometry) << "the GTK fixture window did not come up";
    const Rect textField = rectOf((*geometry)["text"]);
    const Rect passwordField = rectOf((*geometry)["password"]);

    int status = 0;
    const std::string size = runCommand("xdotool getdisplaygeometry", &status);
    ASSERT_EQ(status, 0);
    const double width = std::stod(size.substr(0, size.find(' ')));
    const double height = std::stod(size.substr(size.find(' ') + 1));

    RecordingConfiguration configuration;
    configuration.studioMode = true;
    configuration.videoWidth = int64_t(width) / 2 * 2;
    configuration.videoHeight = int64_t(height) / 2 * 2;
    const auto epoch = Clock::now();
    auto seconds = [epoch](Clock::time_point t) { return std::chrono::duration<double>(t - epoch).count(); };
    TemporaryFolder folder(std::filesystem::temp_directory_path(), "doziv-interaction-desktop-");
    auto session = InteractionSession::make(
        configuration, Rect(0, 0, width, height), 0,
        [epoch]() -> std::optional<double> {
            return std::chrono::duration<double>(Clock::now() - epoch).count();
        },
        makeInputEventSource(), InteractionSession::Options{});
    ASSERT_TRUE(session);
    session->start(folder.path() / "take.mp4", std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Three clicks on the desktop away from the window, each timed around the tool's run.
    const Point clicks[] = {{700, 500}, {760, 520}, {820, 540}};
    std::vector<std::pair<double, double>> clickWindows;
    for (const auto& p : clicks) {
        xdotool("mousemove " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const double before = seconds(Clock::now());
        xdotool("click 1");
        clickWindows.emplace_back(before, seconds(Clock::now()));
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // One drag.
    xdotool("mousemove 600 650");
    const double dragBefore = seconds(Clock::now());
    xdotool("mousedown 1");
    for (int x = 620; x <= 760; x += 20) {
        xdotool("mousemove " + std::to_string(x) + " 660");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    xdotool("mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(250));

    // Typing into the text field, then into the password field.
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

    const auto sidecar = session->finish(0, std::nullopt);
    const auto typed = window.finish();
    ASSERT_TRUE(typed);
    EXPECT_EQ((*typed)["typed"], "hello");  // the probes for keyboard grabs took no key from the window
    EXPECT_EQ((*typed)["typedSecret"], 6);

    const auto document = ZoomTimelineDocument::load(sidecar);
    std::vector<ZoomTimelineEvent> clicksSeen, drags, keys, samples, focus;
    for (const auto& e : document.timeline.events) {
        if (e.type == Type::click) clicksSeen.push_back(e);
        if (e.type == Type::dragEnd) drags.push_back(e);
        if (e.type == Type::keystroke) keys.push_back(e);
        if (e.type == Type::cursorSample) samples.push_back(e);
        if (e.type == Type::focusRegion) focus.push_back(e);
    }
    ASSERT_EQ(clicksSeen.size(), 5u);  // three on the desktop, one in each field
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(*clicksSeen[i].x, clicks[i].x, 2);
        EXPECT_NEAR(*clicksSeen[i].y, clicks[i].y, 2);
        EXPECT_GE(clicksSeen[i].t, clickWindows[i].first - 0.05);
        EXPECT_LE(clicksSeen[i].t, clickWindows[i].second + 0.05);
    }
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_NEAR(*drags[0].x, 760, 2);
    EXPECT_NEAR(*drags[0].y, 660, 2);
    EXPECT_GE(*drags[0].start, dragBefore - 0.05);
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

}  // namespace
}  // namespace doziv::test
