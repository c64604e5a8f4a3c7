// The window list under the private desktop's window manager: it follows the manager's stacking
// list front to back, with titles, classes and layers; a raise and a click change the order, and a
// click moves the active window.
#include "Device/Linux/LinuxDevicePlatform.h"
#include "Device/Linux/X11Desktop.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace doziv;
using namespace std::chrono_literals;

namespace {

// The manager answers asynchronously: polls `done` for up to 30 seconds (a loaded machine is slow).
template <typename Done>
bool eventually(Done done) {
    for (int i = 0; i < 1500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

struct WindowSpec {
    std::string title;
    bool utf8Title = false;  // _NET_WM_NAME, else only the Latin-1 WM_NAME
    std::string wmClass;     // instance NUL class NUL
    const char* type = "_NET_WM_WINDOW_TYPE_NORMAL";
    std::optional<std::pair<int, int>> position;  // asked for with USPosition; else the manager places it
    int width = 0, height = 0;
};

// Top-level windows of a client connection of the test's own, as another application's would be.
class Client {
public:
    Client() : connection_(desktop_.connection()) {}
    ~Client() {
        for (uint32_t w : windows_) xcb_destroy_window(connection_, w);
        xcb_flush(connection_);
    }

    uint32_t open(const WindowSpec& spec) {
        const uint32_t id = xcb_generate_id(connection_);
        const uint32_t values[] = {0x00808080u};
        const int x = spec.position ? spec.position->first : 0, y = spec.position ? spec.position->second : 0;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id, desktop_.root(), int16_t(x), int16_t(y),
                          uint16_t(spec.width), uint16_t(spec.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
        setString(id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, spec.utf8Title ? "fallback" : spec.title);
        if (spec.utf8Title)
            setString(id, desktop_.atom("_NET_WM_NAME"), desktop_.atom("UTF8_STRING"), spec.title);
        setString(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, spec.wmClass);
        const uint32_t type = desktop_.atom(spec.type);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, desktop_.atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &type);
        // WM_NORMAL_HINTS: flags, then x, y, width, height (the rest unused). USPosition and USSize
        // make the manager keep the window where it asks to be.
        uint32_t hints[18] = {};
        hints[0] = spec.position ? (1u | 2u) : 0u;
        hints[1] = uint32_t(x);
        hints[2] = uint32_t(y);
        hints[3] = uint32_t(spec.width);
        hints[4] = uint32_t(spec.height);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        xcb_map_window(connection_, id);
        xcb_flush(connection_);
        windows_.push_back(id);
        return id;
    }

    // What XRaiseWindow asks for: the manager decides and restacks.
    void raise(uint32_t window) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(connection_);
    }

    // A root window property of 32-bit items.
    std::vector<uint32_t> rootList(const char* name) {
        auto* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, desktop_.root(), desktop_.atom(name), XCB_ATOM_ANY, 0, 4096),
            nullptr);
        std::vector<uint32_t> items;
        if (reply && reply->format == 32) {
            items.resize(size_t(xcb_get_property_value_length(reply)) / 4);
            std::memcpy(items.data(), xcb_get_property_value(reply), items.size() * 4);
        }
        std::free(reply);
        return items;
    }
    std::vector<uint32_t> stackingBottomToTop() { return rootList("_NET_CLIENT_LIST_STACKING"); }
    uint32_t activeWindow() {
        auto active = rootList("_NET_ACTIVE_WINDOW");
        return active.empty() ? 0 : active.front();
    }

private:
    void setString(uint32_t window, uint32_t property, uint32_t type, const std::string& text) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                            uint32_t(text.size()), text.data());
    }

    X11Desktop desktop_;
    xcb_connection_t* connection_;
    std::vector<uint32_t> windows_;
};

std::vector<uint32_t> numbersOf(const std::vector<WindowListEntry>& entries) {
    std::vector<uint32_t> numbers;
    for (auto& e : entries) numbers.push_back(e.windowNumber.value_or(0));
    return numbers;
}

// Index of `window` in the list, front first; -1 when it is not there.
int positionOf(const std::vector<WindowListEntry>& entries, uint32_t window) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].windowNumber == window) return int(i);
    return -1;
}

const WindowListEntry* entryOf(const std::vector<WindowListEntry>& entries, uint32_t window) {
    int i = positionOf(entries, window);
    return i < 0 ? nullptr : &entries[size_t(i)];
}

Rect boundsOf(const WindowListEntry& entry) {
    const auto& b = entry.bounds.value();
    return Rect(b.at("X"), b.at("Y"), b.at("Width"), b.at("Height"));
}

class WindowStackingDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        DOZIV_REQUIRE_DISPLAY();
        client.emplace();
        ASSERT_FALSE(client->rootList("_NET_SUPPORTING_WM_CHECK").empty())
            << "no EWMH window manager: run under scripts/with-desktop";
        first = client->open({"Stack Probe One", false, std::string("dozivstack\0DozivStackOne\0", 25),
                              "_NET_WM_WINDOW_TYPE_NORMAL", std::pair{300, 200}, 400, 300});
        second = client->open({"Stapel Zwei \xE2\x80\x93 \xC3\xBC", true,
                               std::string("dozivstack\0DozivStackTwo\0", 25), "_NET_WM_WINDOW_TYPE_UTILITY",
                               std::nullopt, 320, 240});
        ASSERT_TRUE(eventually([&] {
            auto list = platform.windows(true);
            return positionOf(list, first) >= 0 && positionOf(list, second) >= 0;
        })) << "the window manager did not map both windows";
    }

    // Waits until the list has `front` before `back`, and returns it.
    std::vector<WindowListEntry> listWith(uint32_t front, uint32_t back) {
        std::vector<WindowListEntry> list;
        eventually([&] {
            list = platform.windows(true);
            int f = positionOf(list, front), b = positionOf(list, back);
            return f >= 0 && b >= 0 && f < b;
        });
        return list;
    }

    std::optional<Client> client;
    LinuxDevicePlatform platform;
    uint32_t first = 0, second = 0;
};

TEST_F(WindowStackingDesktop, ListIsTheManagersStackingListFrontToBackWithTitlesClassesAndLayers) {
    auto list = listWith(second, first);  // mapped last, so in front
    ASSERT_LT(positionOf(list, second), positionOf(list, first));

    // Exactly the manager's clients, top first: none of its own windows, none missing.
    auto stacking = client->stackingBottomToTop();
    std::reverse(stacking.begin(), stacking.end());
    EXPECT_EQ(numbersOf(platform.windows(false)), stacking);

    const WindowListEntry* one = entryOf(list, first);
    const WindowListEntry* two = entryOf(list, second);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->name, "Stack Probe One");
    EXPECT_EQ(two->name, "Stapel Zwei \xE2\x80\x93 \xC3\xBC");  // _NET_WM_NAME wins over WM_NAME
    EXPECT_EQ(one->ownerBundleIdentifier, "DozivStackOne");
    EXPECT_EQ(two->ownerBundleIdentifier, "DozivStackTwo");
    EXPECT_EQ(one->layer, 0);
    EXPECT_EQ(two->layer, 3);  // from the window type: utility windows sit above normal ones
    EXPECT_EQ(one->isOnscreen, true);
    EXPECT_EQ(two->isOnscreen, true);

    // The window that asked for a place keeps it; the other is placed where it covers nothing.
    EXPECT_EQ(boundsOf(*one), Rect(300, 200, 400, 300)) << boundsOf(*one).debugDescription();
    EXPECT_EQ(boundsOf(*two).size, (Size{320, 240}));
    EXPECT_FALSE(boundsOf(*one).intersects(boundsOf(*two))) << boundsOf(*two).debugDescription();
}

TEST_F(WindowStackingDesktop, RaisingAndClickingReorderTheListAndAClickActivates) {
    ASSERT_LT(positionOf(listWith(second, first), second), positionOf(listWith(second, first), first));

    // Raised by its application: in front, but not made active by that.
    const uint32_t activeBefore = client->activeWindow();
    client->raise(first);
    auto list = listWith(first, second);
    EXPECT_LT(positionOf(list, first), positionOf(list, second));
    EXPECT_EQ(client->stackingBottomToTop().back(), first);
    EXPECT_EQ(client->activeWindow(), activeBefore);

    // A click in the one behind raises it and makes it the active window.
    const Rect target = boundsOf(*entryOf(list, second));
    const int x = int(target.origin.x + target.size.width / 2),
              y = int(target.origin.y + target.size.height / 2);
    int status = -1;
    std::string out = test::runCommand(
        "xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(eventually([&] { return client->activeWindow() == second; }))
        << "active window " << client->activeWindow() << ", clicked " << second;
    list = listWith(second, first);
    EXPECT_LT(positionOf(list, second), positionOf(list, first));

    // And a click back in the first moves the active window with it.
    const Rect other = boundsOf(*entryOf(list, first));
    out = test::runCommand("xdotool mousemove --sync " + std::to_string(int(other.origin.x + 10)) + " " +
                               std::to_string(int(other.origin.y + 10)) + " click 1 2>&1",
                           &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(eventually([&] { return client->activeWindow() == first; }));
}

}  // namespace
