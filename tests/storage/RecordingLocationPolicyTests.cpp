#include "Utilities/Storage/RecordingLocationPolicy.h"

#include <gtest/gtest.h>

#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using namespace doziv;
using RecordingLocationPolicy::LocationError;

namespace {

TEST(RecordingLocationPolicy, RefusalsNameThisSystemsFileSystems) {
    struct Case {
        LocationErrorCode code;
        const char* mustName;  // nullptr: names no file system
    };
    const Case cases[] = {
        {LocationErrorCode::unavailable, nullptr},
        {LocationErrorCode::network, "ext4"},
        {LocationErrorCode::readOnly, nullptr},
        {LocationErrorCode::unsupportedFileSystem, "ext4, xfs or btrfs"},
        {LocationErrorCode::cloud, nullptr},
        {LocationErrorCode::unsupportedCapabilities, "ext4"},
    };
    for (const auto& c : cases) {
        const std::string text = LocationError(c.code).description();
        EXPECT_FALSE(text.empty());
        for (const char* foreign : {"APFS", "macOS", "Finder", "HFS"})
            EXPECT_EQ(text.find(foreign), std::string::npos) << text;
        if (c.mustName) {
            EXPECT_NE(text.find(c.mustName), std::string::npos) << text;
        }
    }
}

// A folder in memory (tmpfs) is gone after a reboot: refused, with the reason a Linux user can act on.
TEST(RecordingLocationPolicy, TemporaryFileSystemIsRefusedWithTheLocalFileSystemText) {
    struct statfs facts {};
    ASSERT_EQ(::statfs("/dev/shm", &facts), 0);
    ASSERT_EQ(facts.f_type, 0x01021994) << "/dev/shm is expected to be tmpfs on these machines";
    const auto folder = std::filesystem::path("/dev/shm") / ("doziv-location-" + std::to_string(::getpid()));
    std::filesystem::create_directory(folder);
    const bool accepted = RecordingLocationPolicy::acceptsTemporaryFileSystems();
    RecordingLocationPolicy::setAcceptsTemporaryFileSystems(false);
    try {
        RecordingLocationPolicy::validateDirectory(folder);
        ADD_FAILURE() << "tmpfs accepted";
    } catch (const LocationError& error) {
        EXPECT_EQ(error.code(), LocationErrorCode::unsupportedFileSystem);
        EXPECT_NE(error.description().find("local file system such as ext4, xfs or btrfs"),
                  std::string::npos);
    }
    RecordingLocationPolicy::setAcceptsTemporaryFileSystems(true);
    EXPECT_NO_THROW(RecordingLocationPolicy::validateDirectory(folder));
    RecordingLocationPolicy::setAcceptsTemporaryFileSystems(accepted);
    std::filesystem::remove(folder);
}

}  // namespace
