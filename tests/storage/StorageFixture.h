#pragma once
#include "Utilities/FileSystem.h"
#include "Utilities/Storage/RecordingLocationPolicy.h"
#include "Utilities/Storage/RecordingProjectStorage.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace doziv::test {

namespace storage = RecordingProjectStorage;

// A private recordings root per test (tests run in parallel processes).
class StorageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingLocationPolicy::setAcceptsTemporaryFileSystems(true);
        std::filesystem::create_directory(root);
    }

    storage::Project reserve(std::optional<storage::ExportPolicy> policy = std::nullopt) {
        return storage::reserve(root, "Recording", std::chrono::system_clock::now(), makeUuidString,
                                std::nullopt, policy);
    }

    static void writeText(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string readText(const std::filesystem::path& path) {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    }

    TemporaryFolder folder{std::filesystem::temp_directory_path(), "doziv-storage-"};
    std::filesystem::path base = std::filesystem::canonical(folder.path());
    std::filesystem::path root = base / "Recordings";
};

// Runs a body and reports the storage error code it threw, or nullopt.
template <typename Body>
std::optional<StorageErrorCode> storageErrorOf(Body&& body) {
    try {
        body();
    } catch (const storage::StorageError& error) {
        return error.code();
    }
    return std::nullopt;
}

}  // namespace doziv::test
