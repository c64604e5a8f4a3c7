// The private desktop every test runs in: its display, its sine microphone and its null sink.
#include "support/Desktop.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace doziv::test;

TEST(PrivateDesktop, DisplayIsAFullHdScreen) {
    DOZIV_REQUIRE_DISPLAY();
    int status = 0;
    std::string info = runCommand("xdpyinfo 2>&1", &status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("dimensions:    1920x1080 pixels"), std::string::npos) << info;
}

TEST(PrivateDesktop, DefaultSourceDeliversTheSine) {
    DOZIV_REQUIRE_PULSE();
    std::string info = runCommand("pactl info");
    ASSERT_NE(info.find("Default Source: doziv_sine"), std::string::npos) << info;
    ASSERT_NE(info.find("Default Sink: doziv_null"), std::string::npos) << info;

    std::string pcm = runCommand(
        "timeout 2 parec --latency-msec=20 --raw --format=s16le --rate=48000 --channels=1 2>/dev/null");
    // A new stream first gets a burst of what the source had buffered; judge what follows it.
    ASSERT_GT(pcm.size(), 96000u) << "less than a second of audio";
    pcm = pcm.substr(48000);
    // A sine of amplitude 0.5 has an RMS of 0.354; 440 Hz crosses zero upwards 440 times a second.
    EXPECT_NEAR(rmsOfS16(pcm), 0.3536, 0.02);
    EXPECT_NEAR(crossingsPerSecond(pcm, 48000), 440, 5);
}

TEST(PrivateDesktop, SinkMonitorDeliversWhatIsPlayed) {
    DOZIV_REQUIRE_PULSE();
    // A sink of this test's own, so that parallel tests playing into the default sink do not mix in.
    std::string sink = "doziv_desktop_test_" + std::to_string(getpid());
    int status = 0;
    std::string module =
        runCommand("pactl load-module module-null-sink sink_name=" + sink + " rate=48000", &status);
    ASSERT_EQ(status, 0) << module;

    // 5 s of a 1 kHz tone at half scale, played while the monitor is recorded. A null sink renders
    // in large blocks until a low-latency stream has been attached for a while, so its monitor can
    // start up to two seconds late: judge the last second of what arrives.
    std::string tone;
    for (int i = 0; i < 48000 * 5; ++i) {
        auto sample = static_cast<int16_t>(16384 * std::sin(2 * M_PI * 1000 * i / 48000.0));
        tone.append(reinterpret_cast<const char*>(&sample), 2);
    }
    char path[] = "/tmp/doziv-tone-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, tone.data(), tone.size()), static_cast<ssize_t>(tone.size()));
    close(fd);
    std::string format = " --raw --format=s16le --rate=48000 --channels=1 ";
    std::string command = "(pacat" + format + "-d " + sink + " < " + path +
                          " & sleep 0.5; timeout 4 parec --latency-msec=20" + format + "-d " + sink +
                          ".monitor 2>/dev/null; wait)";
    std::string pcm = runCommand(command);
    runCommand("pactl unload-module " + module);
    unlink(path);

    ASSERT_GT(pcm.size(), 96000u) << "less than a second of audio from the monitor";
    pcm = pcm.substr(pcm.size() - 96000);
    EXPECT_NEAR(rmsOfS16(pcm), 0.3536, 0.03);
    EXPECT_NEAR(crossingsPerSecond(pcm, 48000), 1000, 10);
}
