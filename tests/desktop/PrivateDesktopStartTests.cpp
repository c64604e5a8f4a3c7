// scripts/with-desktop itself, started again inside the test's desktop: a part that does not start
// ends it loudly before the command runs, and its window manager runs with our config only.
#include "support/Desktop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace doziv::test;

namespace {

const std::string withDesktop = std::string(DOZIV_SOURCE_DIR) + "/scripts/with-desktop";

TEST(PrivateDesktopStart, APartThatDoesNotStartEndsItWithItsReasonBeforeTheCommandRuns) {
    struct Case {
        const char* variable;
        const char* program;
        const char* message;
    };
    const Case cases[] = {
        {"DOZIV_DESKTOP_XVFB", "false",
         "with-desktop: the X display did not start: false exited with status 1"},
        {"DOZIV_DESKTOP_WM", "false",
         "with-desktop: the window manager did not take the screen: false exited with status 1"},
        {"DOZIV_DESKTOP_DBUS", "false",
         "with-desktop: the D-Bus session bus did not start: false exited with status 1"},
        {"DOZIV_DESKTOP_PULSEAUDIO", "false",
         "with-desktop: PulseAudio did not start: false exited with status 1"},
        {"DOZIV_DESKTOP_WM", "doziv-no-such-window-manager",
         "with-desktop: doziv-no-such-window-manager is missing (run scripts/setup-deps)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.program);
        TemporaryFolder folder(std::filesystem::temp_directory_path(), "doziv-start-");
        const auto marker = folder.path() / "ran";
        int status = -1;
        std::string out = runCommand(std::string(c.variable) + "=" + c.program + " " + withDesktop +
                                         " touch '" + marker.string() + "' 2>&1",
                                     &status);
        EXPECT_EQ(status, 1) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_FALSE(std::filesystem::exists(marker)) << "the command ran on a broken desktop";
    }
}

TEST(PrivateDesktopStart, ManagerRunsWithOurConfigOnlyAndTheCommandsStatusComesBack) {
    // A user's own openbox config that would give four desktops; ours has one.
    TemporaryFolder home(std::filesystem::temp_directory_path(), "doziv-home-");
    std::filesystem::create_directories(home.path() / ".config/openbox");
    std::ofstream(home.path() / ".config/openbox/rc.xml")
        << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
           "<desktops><number>4</number></desktops></openbox_config>\n";
    const std::string script =
        "xprop -root _NET_NUMBER_OF_DESKTOPS; "
        "check=$(xprop -root -notype -f _NET_SUPPORTING_WM_CHECK 32x \" \\$0\" _NET_SUPPORTING_WM_CHECK | "
        "cut -d\" \" "
        "-f2); "
        "xprop -id \"$check\" _NET_WM_NAME; exit 7";
    int status = -1;
    std::string out =
        runCommand("HOME='" + home.path().string() + "' XDG_CONFIG_HOME='" + home.path().string() +
                       "/.config' " + withDesktop + " sh -c '" + script + "' 2>&1",
                   &status);
    EXPECT_EQ(status, 7) << out;
    EXPECT_NE(out.find("_NET_NUMBER_OF_DESKTOPS(CARDINAL) = 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("_NET_WM_NAME(UTF8_STRING) = \"Openbox\""), std::string::npos) << out;
}

}  // namespace
