#include "Utilities/FileSystem.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

using namespace doziv;
namespace stdfs = std::filesystem;

namespace {

// A fresh folder per test inside the process's private temporary folder.
class FileSystemTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder{fs::privateTemporaryDirectory(), "fs-"};
    stdfs::path root = folder.path();

    std::set<std::string> entries(const stdfs::path& folder) const {
        std::set<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    static void writePlain(const stdfs::path& path, const std::string& text) { std::ofstream(path) << text; }
    static mode_t modeOf(const stdfs::path& path) { return fs::lstatPath(path)->st_mode & 07777; }
};

int errorNumberOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const FileSystemError& error) {
        return error.errorNumber();
    }
    return 0;
}

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(FileSystemErrorText, NamesOperationPathAndReason) {
    FileSystemError error("write", "/some/where", ELOOP);
    EXPECT_EQ(error.description(), "write /some/where: Too many levels of symbolic links");
    EXPECT_EQ(error.errorNumber(), ELOOP);
    EXPECT_EQ(error.path(), stdfs::path("/some/where"));
}

TEST(PlainNames, Table) {
    const std::pair<std::string, bool> cases[] = {
        {"clip.mp4", true}, {".hidden", true}, {"...", true},  {"a b", true}, {"", false},
        {".", false},       {"..", false},     {"a/b", false}, {"/", false},  {std::string("a\0b", 3), false},
    };
    for (const auto& [name, plain] : cases) EXPECT_EQ(fs::isPlainName(name), plain) << name;
}

TEST_F(FileSystemTest, LstatTestsNeverFollowLinks) {
    stdfs::create_directory(root / "dir");
    writePlain(root / "file", "x");
    stdfs::create_symlink(root / "dir", root / "linkToDir");
    stdfs::create_symlink(root / "file", root / "linkToFile");
    stdfs::create_symlink(root / "absent", root / "dangling");

    EXPECT_TRUE(fs::isDirectory(root / "dir"));
    EXPECT_FALSE(fs::isDirectory(root / "linkToDir"));
    EXPECT_TRUE(fs::isRegularFile(root / "file"));
    EXPECT_FALSE(fs::isRegularFile(root / "linkToFile"));
    EXPECT_TRUE(fs::isSymbolicLink(root / "linkToDir"));
    EXPECT_TRUE(fs::exists(root / "dangling"));
    EXPECT_FALSE(fs::exists(root / "absent"));
}

TEST_F(FileSystemTest, PathContainsSymbolicLinkChecksEveryComponent) {
    stdfs::create_directories(root / "real/inner");
    stdfs::create_symlink(root / "real", root / "link");
    stdfs::create_symlink(root / "real/inner", root / "real/innerLink");
    const std::pair<stdfs::path, bool> cases[] = {
        {root / "real/inner", false},
        {root / "real/inner/notYet/deeper", false},
        {root / "link", true},
        {root / "link/inner", true},
        {root / "real/innerLink/x", true},
        {root / "absent/link", false},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(fs::pathContainsSymbolicLink(path), expected) << path;
}

TEST_F(FileSystemTest, AtomicWriteReplacesContentWithTheRequestedMode) {
    const auto file = root / "settings.json";
    fs::writeFileAtomically(file, "first");
    EXPECT_EQ(fs::readFile(file), "first");
    EXPECT_EQ(modeOf(file), 0600u);

    const mode_t oldMask = umask(077);  // the requested mode holds whatever the umask
    fs::writeFileAtomically(file, std::string(100000, 'z'), 0644);
    umask(oldMask);
    EXPECT_EQ(fs::readFile(file), std::string(100000, 'z'));
    EXPECT_EQ(modeOf(file), 0644u);

    fs::writeFileAtomically(file, "");
    EXPECT_EQ(fs::readFile(file), "");
    EXPECT_EQ(entries(root), std::set<std::string>{"settings.json"});  // no temporary left
}

TEST_F(FileSystemTest, AtomicWriteRefusalsLeaveNothingBehind) {
    writePlain(root / "target", "keep");
    stdfs::create_symlink(root / "target", root / "link");
    stdfs::create_directory(root / "folder");

    struct Case {
        stdfs::path destination;
        int errorNumber;
    };
    const Case cases[] = {
        {root / "link", ELOOP},
        {root / "folder", EISDIR},
        {root / "missing/file", ENOENT},
        {root / ".", EISDIR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorNumberOf([&] { fs::writeFileAtomically(c.destination, "new"); }), c.errorNumber)
            << c.destination;
    }
    EXPECT_EQ(fs::readFile(root / "target"), "keep");
    EXPECT_TRUE(fs::isSymbolicLink(root / "link"));
    EXPECT_EQ(entries(root), (std::set<std::string>{"folder", "link", "target"}));
    EXPECT_TRUE(entries(root / "folder").empty());
}

TEST_F(FileSystemTest, AtomicWriteFailingMidwayKeepsTheOldFileAndRemovesItsTemporary) {
    // A file-size limit makes write() fail after the temporary exists, and binds root too.
    const auto file = root / "state.json";
    fs::writeFileAtomically(file, "old");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int errorNumber = errorNumberOf([&] { fs::writeFileAtomically(file, std::string(4096, 'n')); });
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(errorNumber, EFBIG);
    EXPECT_EQ(fs::readFile(file), "old");
    EXPECT_EQ(entries(root), std::set<std::string>{"state.json"});
}

TEST_F(FileSystemTest, ReadFileRefusals) {
    writePlain(root / "file", "0123456789");
    stdfs::create_symlink(root / "file", root / "link");
    stdfs::create_directory(root / "dir");
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);

    EXPECT_EQ(fs::readFile(root / "file"), "0123456789");
    EXPECT_EQ(fs::readFile(root / "file", 10), "0123456789");
    const std::pair<std::function<void()>, int> cases[] = {
        {[&] { fs::readFile(root / "link"); }, ELOOP},    {[&] { fs::readFile(root / "dir"); }, EISDIR},
        {[&] { fs::readFile(root / "fifo"); }, EINVAL},  // refused, not waited on
        {[&] { fs::readFile(root / "absent"); }, ENOENT}, {[&] { fs::readFile(root / "file", 9); }, EFBIG},
    };
    for (const auto& [read, errorNumber] : cases) EXPECT_EQ(errorNumberOf(read), errorNumber);
}

TEST_F(FileSystemTest, CreateDirectoriesMakesEachLevelAndRefusesLinks) {
    fs::createDirectories(root / "a/b/c", 0700);
    EXPECT_TRUE(fs::isDirectory(root / "a/b/c"));
    EXPECT_EQ(modeOf(root / "a/b/c") & 0700, 0700u);
    EXPECT_EQ(modeOf(root / "a/b/c") & 077, 0u);
    fs::createDirectories(root / "a/b/c/");  // existing is fine

    stdfs::create_directory(root / "elsewhere");
    stdfs::create_symlink(root / "elsewhere", root / "a/link");
    writePlain(root / "a/file", "x");
    EXPECT_EQ(errorNumberOf([&] { fs::createDirectories(root / "a/link/d"); }), ELOOP);
    EXPECT_TRUE(entries(root / "elsewhere").empty());  // nothing made through the link
    EXPECT_EQ(errorNumberOf([&] { fs::createDirectories(root / "a/file/d"); }), ENOTDIR);
}

TEST(XdgFolders, EnvironmentFirstThenHome) {
    ScopedEnvironment home("HOME", "/home/tester");
    ScopedEnvironment data("XDG_DATA_HOME", "/xdg/data");
    ScopedEnvironment config("XDG_CONFIG_HOME", "relative/ignored");
    ScopedEnvironment cache("XDG_CACHE_HOME", std::nullopt);
    ScopedEnvironment state("XDG_STATE_HOME", "");
    EXPECT_EQ(fs::dataHome(), stdfs::path("/xdg/data"));
    EXPECT_EQ(fs::configHome(), stdfs::path("/home/tester/.config"));
    EXPECT_EQ(fs::cacheHome(), stdfs::path("/home/tester/.cache"));
    EXPECT_EQ(fs::stateHome(), stdfs::path("/home/tester/.local/state"));
}

TEST_F(FileSystemTest, VideosDirectoryFromUserDirs) {
    ScopedEnvironment home("HOME", (root / "home").string());
    ScopedEnvironment config("XDG_CONFIG_HOME", (root / "config").string());
    stdfs::create_directories(root / "config");
    EXPECT_EQ(fs::videosDirectory(), root / "home/Videos");  // no user-dirs.dirs

    const std::pair<std::string, stdfs::path> cases[] = {
        {"XDG_VIDEOS_DIR=\"$HOME/My Films\"\n", root / "home/My Films"},
        {"# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_VIDEOS_DIR=\"/media/films\"\n", "/media/films"},
        {"XDG_VIDEOS_DIR=\"$HOME/\"\n", root / "home"},
        {"XDG_VIDEOS_DIR=\"$HOME/Say \\\"hi\\\"\"\n", root / "home/Say \"hi\""},
        {"XDG_VIDEOS_DIR=\"relative\"\n", root / "home/Videos"},
        {"XDG_VIDEOS_DIR=\"$(touch /tmp/x)\"\n", root / "home/Videos"},  // never run, never taken
        {"XDG_VIDEOS_DIR=$HOME/Unquoted\n", root / "home/Videos"},
    };
    for (const auto& [text, expected] : cases) {
        writePlain(root / "config/user-dirs.dirs", text);
        EXPECT_EQ(fs::videosDirectory(), expected) << text;
    }
}

TEST(PrivateTemporaryDirectory, OnePrivateFolderPerProcess) {
    const auto folder = fs::privateTemporaryDirectory();
    EXPECT_EQ(fs::privateTemporaryDirectory(), folder);
    EXPECT_NE(folder, stdfs::path("/tmp"));
    EXPECT_EQ(folder.filename().string().rfind("doziv-", 0), 0u) << folder;
    auto info = fs::lstatPath(folder);
    ASSERT_TRUE(info);
    EXPECT_TRUE(S_ISDIR(info->st_mode));
    EXPECT_EQ(info->st_mode & 07777, 0700u);
    EXPECT_EQ(info->st_uid, geteuid());
}
