#include "FakeBusService.h"
#include "Utilities/Linux/PowerProfiles.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>

using namespace doziv;
using doziv::test::FakeBusService;

namespace {

TEST(PowerProfileMapping, OnlyPowerSaverIsLowPower) {
    struct Case {
        const char* profile;
        bool lowPower;
    } cases[] = {{"power-saver", true},  {"balanced", false}, {"performance", false},
                 {"Power-Saver", false}, {"", false},         {"power-saver ", false}};
    for (auto& c : cases) EXPECT_EQ(PowerState::isLowPowerProfile(c.profile), c.lowPower) << c.profile;
}

// power-profiles-daemon's one property, served from the test's session bus.
struct FakeProfiles {
    std::string activeProfile = "balanced";

    static int get(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                   sd_bus_error*) {
        return sd_bus_message_append(reply, "s", static_cast<FakeProfiles*>(userdata)->activeProfile.c_str());
    }
};

const sd_bus_vtable profilesVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ActiveProfile", "s", FakeProfiles::get, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END,
};

TEST(PowerProfilesOverBus, ReadsTheDaemonsActiveProfile) {
    DOZIV_REQUIRE_SESSION_BUS();
    FakeBusService service("com.doziv.test.PowerProfiles");
    ASSERT_TRUE(service.ok());
    FakeProfiles profiles;
    service.run([&](sd_bus* bus) {
        ASSERT_GE(sd_bus_add_object_vtable(bus, nullptr, "/net/hadess/PowerProfiles",
                                           "net.hadess.PowerProfiles", profilesVtable, &profiles),
                  0);
    });
    // The first endpoint has no daemon behind it: the next one answers.
    PowerProfiles power(PowerProfiles::Bus::session,
                        {{service.name() + ".absent", "/org/freedesktop/UPower/PowerProfiles",
                          "org.freedesktop.UPower.PowerProfiles"},
                         {service.name(), "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"}});

    EXPECT_EQ(power.activeProfile(), "balanced");
    EXPECT_FALSE(power.isLowPowerModeEnabled());
    service.run([&](sd_bus*) { profiles.activeProfile = "power-saver"; });
    EXPECT_TRUE(power.isLowPowerModeEnabled());
}

TEST(PowerProfilesOverBus, NoDaemonMeansNeverLowPower) {
    DOZIV_REQUIRE_SESSION_BUS();
    PowerProfiles power(
        PowerProfiles::Bus::session,
        {{"com.doziv.test.NoSuchDaemon", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"}});
    EXPECT_EQ(power.activeProfile(), std::nullopt);
    EXPECT_FALSE(power.isLowPowerModeEnabled());
}

TEST(PowerProfilesOverBus, NoSystemBusMeansNeverLowPower) {
    const char* saved = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/doziv-test/system_bus_socket", 1);
    auto power = PowerState::system();
    bool lowPower = power->isLowPowerModeEnabled();
    if (previous) {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", previous->c_str(), 1);
    } else {
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    EXPECT_FALSE(lowPower);
}

}  // namespace
