// The availability answer of system-audio capture and its sentence.
#include "Audio/SystemAudioAvailability.h"
#include "support/Desktop.h"

#include <gtest/gtest.h>

using namespace doziv;

TEST(SystemAudioAvailability, TheSentenceNamesWhatIsMissing) {
    EXPECT_EQ(
        SystemAudioAvailability::unavailabilityMessage(std::nullopt),
        "System audio capture requires a PulseAudio or PipeWire sound server. No sound server is running. "
        "The screen will still be recorded.");
    EXPECT_EQ(
        SystemAudioAvailability::unavailabilityMessage(std::string("PulseAudio 16.1")),
        "System audio capture requires a PulseAudio or PipeWire sound server. You are running PulseAudio "
        "16.1. The screen will still be recorded.");
}

TEST(SystemAudioAvailabilityDesktop, ThePrivateSoundServerAnswers) {
    DOZIV_REQUIRE_PULSE();
    EXPECT_TRUE(SystemAudioAvailability::isSystemAudioCaptureAvailable());
    const auto server = SystemAudioAvailability::soundServer();
    ASSERT_TRUE(server);
    EXPECT_NE(server->find("pulseaudio"), std::string::npos) << *server;
}
