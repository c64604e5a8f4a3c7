#include "Device/BackendRegistry.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace doziv;

TEST(BackendRegistry, TheFirstBackEndTheSessionOffersIsChosen) {
    using Registry = BackendRegistry<std::string>;
    auto entry = [](std::string name, std::optional<bool> usable) {
        Registry::Entry e{name, nullptr, [name] { return name; }};
        if (usable) e.isUsable = [u = *usable] { return u; };
        return e;
    };
    struct Case {
        const char* name;
        std::vector<Registry::Entry> entries;
        std::string chosen;
        bool hasUsable;
    };
    const Case cases[] = {
        {"the preferred one", {entry("Wayland", true), entry("X11", true)}, "Wayland", true},
        {"skips what the session lacks", {entry("Wayland", false), entry("X11", true)}, "X11", true},
        {"no probe is always usable", {entry("Wayland", false), entry("X11", std::nullopt)}, "X11", true},
        // Nothing offered: the first one all the same, so that its own failure says what is missing.
        {"none usable", {entry("Wayland", false), entry("X11", false)}, "Wayland", false},
    };
    for (const auto& c : cases) {
        Registry registry(c.entries);
        EXPECT_EQ(registry.chosen().name, c.chosen) << c.name;
        EXPECT_EQ(registry.make(), c.chosen) << c.name;
        EXPECT_EQ(registry.hasUsable(), c.hasUsable) << c.name;
    }
    EXPECT_THROW(Registry({}), std::invalid_argument);
}
