#include "Utilities/UserDefaults.h"

#include "Utilities/FileSystem.h"
#include "Utilities/Json.h"
#include "Utilities/Log.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace doziv;
namespace stdfs = std::filesystem;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder{fs::privateTemporaryDirectory(), "defaults-"};
    stdfs::path root = folder.path();
    stdfs::path file = root / "config/doziv/defaults.json";

    void TearDown() override { setLogSink(nullptr); }

    Json storedFile() const { return json::parse(fs::readFile(file)); }

    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(file.parent_path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(UserDefaultsTest, ValuesPersistAcrossInstancesInPrivateFiles) {
    {
        auto defaults = UserDefaults::atPath(file);
        defaults->set("recordingQuality", "high");
        defaults->set("countdown", 3);
        defaults->set("nested", Json{{"url", "https://example.com/a"}});
    }
    auto reopened = UserDefaults::atPath(file);
    EXPECT_EQ(reopened->string("recordingQuality"), "high");
    EXPECT_EQ(reopened->integer("countdown"), 3);
    EXPECT_EQ(reopened->object("nested"), (Json{{"url", "https://example.com/a"}}));
    EXPECT_EQ(fs::lstatPath(file)->st_mode & 07777, 0600u);
    EXPECT_EQ(fs::lstatPath(file.parent_path())->st_mode & 077, 0u);

    reopened->set("countdown", nullptr);  // null removes
    reopened->remove("recordingQuality");
    EXPECT_EQ(storedFile(), (Json{{"nested", {{"url", "https://example.com/a"}}}}));
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerButAreNeverWritten) {
    auto defaults = UserDefaults::atPath(file);
    defaults->registerDefaults({{"showCursor", true}, {"fps", 30}});
    EXPECT_EQ(defaults->boolean("showCursor"), true);
    EXPECT_EQ(defaults->integer("fps"), 30);
    defaults->set("fps", 60);
    EXPECT_EQ(defaults->integer("fps"), 60);
    EXPECT_EQ(storedFile(), (Json{{"fps", 60}}));
    defaults->remove("fps");
    EXPECT_EQ(defaults->integer("fps"), 30);  // back to the registered value
    EXPECT_THROW(defaults->registerDefaults(Json::array({1})), JsonError);
}

TEST(UserDefaultsValues, OnlyABooleanCountsAsABoolean) {
    struct Case {
        const char* label;
        std::optional<Json> stored;
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {"true", Json(true), false, true},           {"false", Json(false), true, false},
        {"missing", std::nullopt, true, true},       {"missing default false", std::nullopt, false, false},
        {"number 1", Json(1), false, false},         {"number 0", Json(0), true, true},
        {"string true", Json("true"), false, false}, {"string false", Json("false"), true, true},
        {"object", Json::object(), true, true},
    };
    for (const auto& c : cases) {
        auto defaults = UserDefaults::inMemory();
        if (c.stored) defaults->set("key", *c.stored);
        EXPECT_EQ(defaults->boolean("key", c.defaultValue), c.expected) << c.label;
    }
    auto defaults = UserDefaults::inMemory();
    EXPECT_TRUE(defaults->isEnabledUnlessFalse("feature"));
    defaults->set("feature", 0);
    EXPECT_TRUE(defaults->isEnabledUnlessFalse("feature"));
    defaults->set("feature", false);
    EXPECT_FALSE(defaults->isEnabledUnlessFalse("feature"));
}

TEST(UserDefaultsValues, TypedReadersTable) {
    struct Case {
        Json stored;
        std::optional<int64_t> integer;
        std::optional<double> number;
        std::optional<std::string> string;
    };
    const Case cases[] = {
        {Json(7), 7, 7.0, std::nullopt},
        {Json(3.0), 3, 3.0, std::nullopt},
        {Json(2.5), std::nullopt, 2.5, std::nullopt},
        {Json(std::numeric_limits<uint64_t>::max()), std::nullopt, 18446744073709551615.0, std::nullopt},
        {Json(true), std::nullopt, std::nullopt, std::nullopt},
        {Json("7"), std::nullopt, std::nullopt, "7"},
    };
    for (const auto& c : cases) {
        auto defaults = UserDefaults::inMemory();
        defaults->set("k", c.stored);
        EXPECT_EQ(defaults->integer("k"), c.integer) << c.stored;
        EXPECT_EQ(defaults->number("k"), c.number) << c.stored;
        EXPECT_EQ(defaults->string("k"), c.string) << c.stored;
    }
}

TEST(UserDefaultsValues, UnwritableValuesAreRefusedAndLeaveNothingStored) {
    auto defaults = UserDefaults::inMemory();
    EXPECT_THROW(defaults->set("k", std::numeric_limits<double>::quiet_NaN()), JsonError);
    EXPECT_THROW(defaults->set("k", Json::array({std::string("\xff")})), JsonError);
    EXPECT_EQ(defaults->object("k"), std::nullopt);
}

TEST_F(UserDefaultsTest, ACorruptFileIsMovedAsideNotOverwritten) {
    for (const std::string contents : {"{\"truncated\": ", "[1, 2]"}) {
        stdfs::remove_all(file.parent_path());
        fs::createDirectories(file.parent_path(), 0700);
        fs::writeFileAtomically(file, contents);
        std::vector<std::string> lines;
        setLogSink([&](std::string_view line) { lines.emplace_back(line); });

        auto defaults = UserDefaults::atPath(file);
        EXPECT_EQ(defaults->object("truncated"), std::nullopt);
        defaults->set("fresh", true);

        const auto names = folderEntries();
        ASSERT_EQ(names.size(), 2u) << contents;
        EXPECT_EQ(names[0], "defaults.json");
        EXPECT_EQ(names[1].rfind("defaults.json.corrupt-", 0), 0u) << names[1];
        EXPECT_EQ(fs::readFile(file.parent_path() / names[1]), contents);
        EXPECT_EQ(storedFile(), (Json{{"fresh", true}}));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind("[UserDefaults] ", 0), 0u) << lines[0];
        setLogSink(nullptr);
    }
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsNeverReplaced) {
    // A link in the file's place cannot be read (it is never followed); writing would lose the settings.
    fs::createDirectories(file.parent_path(), 0700);
    const auto target = root / "elsewhere.json";
    fs::writeFileAtomically(target, R"({"kept": 1})");
    stdfs::create_symlink(target, file);
    setLogSink([](std::string_view) {});

    auto defaults = UserDefaults::atPath(file);
    defaults->set("new", 2);
    EXPECT_EQ(defaults->integer("new"), 2);  // still answers in memory
    EXPECT_TRUE(fs::isSymbolicLink(file));
    EXPECT_EQ(fs::readFile(target), R"({"kept": 1})");
}

TEST(UserDefaultsObservers, CalledOnChangesOutsideTheLock) {
    auto defaults = UserDefaults::inMemory();
    std::vector<std::string> changed;
    const auto id = defaults->addObserver([&](const std::string& key) {
        changed.push_back(key);
        // Reading and writing from an observer must not deadlock.
        if (key == "a") defaults->set("echo", defaults->integer("a").value_or(0));
    });
    defaults->set("a", 1);
    defaults->set("a", 1);  // unchanged: no notice
    defaults->remove("missing");
    defaults->remove("a");
    defaults->removeObserver(id);
    defaults->set("b", 2);
    // Removing "a" changes "echo" from 1 to 0: a second echo notice.
    EXPECT_EQ(changed, (std::vector<std::string>{"a", "echo", "a", "echo"}));
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
    auto defaults = UserDefaults::atPath(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) defaults->set("k" + std::to_string(t) + "_" + std::to_string(i), i);
        });
    }
    for (auto& thread : threads) thread.join();
    const Json stored = storedFile();
    EXPECT_EQ(stored.size(), 160u);
    EXPECT_EQ(stored.at("k7_19"), 19);
}

TEST(UserDefaultsStandard, OverrideAndRestore) {
    auto replacement = UserDefaults::inMemory();
    UserDefaults::overrideStandard(replacement);
    EXPECT_EQ(&UserDefaults::standard(), replacement.get());
    UserDefaults::standard().set("x", 1);
    EXPECT_EQ(replacement->integer("x"), 1);
    UserDefaults::overrideStandard(nullptr);
    EXPECT_NE(&UserDefaults::standard(), replacement.get());
}
