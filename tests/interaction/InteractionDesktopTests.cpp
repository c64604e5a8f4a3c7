// The interaction session on the private desktop, driven by xdotool (XTEST input arrives as the same
// raw events a person's does) against a small GTK window with a text field and a password field.
#include "DesktopInput.h"
#include "Input/InputEventSource.h"
#include "Interaction/InteractionSession.h"
#include "support/Desktop.h"
#include "support/TemporaryFolder.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace doziv::test {
namespace {

using Type = ZoomTimelineEvent::EventType;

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
    TemporaryFolder folder(std::filesystem::temp_directory_path(), "doziv-interaction-desktop-");
    auto session = InteractionSession::make(
        configuration, Rect(0, 0, width, height), 0,
        []() -> std::optional<double> { return steadySeconds(); }, makeInputEventSource(),
        InteractionSession::Options{});
    ASSERT_TRUE(session);
    session->start(folder.path() / "take.mp4", std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const auto driven = driveInput(textField, passwordField);

    const auto sidecar = session->finish(0, std::nullopt);
    const auto typed = window.finish();
    ASSERT_TRUE(typed);
    EXPECT_EQ((*typed)["typed"], "hello");  // the probes for keyboard grabs took no key from the window
    EXPECT_EQ((*typed)["typedSecret"], 6);

    const auto document = ZoomTimelineDocument::load(sidecar);
    checkRecordedInput(document, driven, textField, busUp);
    // On this clock the times are absolute too.
    for (const auto& e : document.timeline.events)
        if (e.type == Type::click) {
            EXPECT_GE(e.t, driven.clickWindows[0].first - 0.05);
            EXPECT_LE(e.t, driven.clickWindows[0].second + 0.05);
            break;
        }
}

TEST(InteractionDesktopTest, ClicksAndKeysCarryTheModifiersHeld) {
    DOZIV_REQUIRE_DISPLAY();
    auto source = makeInputEventSource();
    ASSERT_TRUE(source);
    std::mutex mutex;
    std::vector<InputEvent> events;
    InputEventSource::Handlers handlers;
    handlers.onInput = [&](const InputEvent& e) {
        std::lock_guard lock(mutex);
        events.push_back(e);
    };
    ASSERT_TRUE(source->start(handlers));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    runCommand(
        "xdotool mousemove 5 5 keydown ctrl click 1 keyup ctrl keydown shift click 3 keyup shift click 1",
        &status);
    ASSERT_EQ(status, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    source->stop();

    std::vector<uint8_t> presses, keyReleases;
    for (const auto& e : events) {
        if (e.kind == InputEvent::Kind::buttonPress) presses.push_back(e.modifiers);
        if (e.kind == InputEvent::Kind::keyRelease) keyReleases.push_back(e.modifiers);
    }
    const std::vector<uint8_t> expected = {InputModifier::control, InputModifier::shift, 0};
    EXPECT_EQ(presses, expected);
    // Every release here lets go of the only modifier held, so none carries one.
    EXPECT_GE(keyReleases.size(), 2u);
    for (const uint8_t held : keyReleases) EXPECT_EQ(held, 0);
}

}  // namespace
}  // namespace doziv::test
