#include "Utilities/FileLogger.h"

#include "Utilities/DozivRuvozoduLog.h"
#include "Utilities/FileSystem.h"
#include "Utilities/LogMessageSanitizer.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace doziv {
namespace {

constexpr std::string_view ownFile = "FileLogger.cpp";
// The one location every printLog line carries (this line of this file).
constexpr int ownLine = __LINE__;
// A batch is written out when it grows this large, so a burst does not hold megabytes in memory.
constexpr size_t writeChunkBytes = 256 * 1024;

std::string_view lastPathComponent(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::tm localTime(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    ::localtime_r(&seconds, &parts);
    return parts;
}

std::string dayText(std::chrono::system_clock::time_point time) {
    const auto parts = localTime(time);
    return fmt::format("{:04}-{:02}-{:02}", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

// "yyyy-MM-dd HH:mm:ss.SSS" in local time.
std::string stampText(std::chrono::system_clock::time_point time) {
    const auto parts = localTime(time);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", parts.tm_year + 1900, parts.tm_mon + 1,
                       parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                       millis < 0 ? millis + 1000 : millis);
}

std::string utcText(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} +0000", parts.tm_year + 1900, parts.tm_mon + 1,
                       parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

std::string operatingSystemText() {
    std::string name;
    std::ifstream release("/etc/os-release");
    for (std::string line; std::getline(release, line);) {
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            name = line.substr(12);
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
        }
    }
    struct utsname uts {};
    if (::uname(&uts) == 0) {
        const std::string kernel = fmt::format("{} {}", uts.sysname, uts.release);
        return name.empty() ? kernel : fmt::format("{} ({})", name, kernel);
    }
    return name.empty() ? "Unknown" : name;
}

bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

struct Entry {
    enum class Kind { line, start, close, barrier };
    Kind kind = Kind::line;
    LogLevel level = LogLevel::info;
    int sourceLine = 0;
    std::string sourceFile;
    std::string message;
    std::shared_ptr<std::promise<void>> done;
};

}  // namespace

struct FileLogger::Impl {
    explicit Impl(Options givenOptions) : options(std::move(givenOptions)) {
        if (!options.now) options.now = [] { return std::chrono::system_clock::now(); };
        writer = std::thread([this] { run(); });
    }

    Options options;
    std::atomic<int> minimumLevel{static_cast<int>(LogLevel::debug)};
    std::atomic<uint64_t> dropped{0};
    bool sinkInstalled = false;

    std::mutex queueMutex;
    std::condition_variable wake;
    std::deque<Entry> queue;
    bool stopping = false;

    mutable std::mutex fileMutex;  // guards currentFile for readers on other threads
    std::optional<std::filesystem::path> currentFile;

    // Writer-thread state.
    int descriptor = -1;
    bool initialized = false;
    std::string currentDay;
    uint64_t currentSize = 0;
    bool dirty = false;
    uint64_t reportedDropped = 0;
    std::string buffer;
    std::chrono::steady_clock::time_point lastSync = std::chrono::steady_clock::now();

    std::thread writer;

    void enqueue(Entry entry, bool bounded) {
        {
            std::lock_guard lock(queueMutex);
            if (bounded && queue.size() >= options.queueCapacity) {
                dropped.fetch_add(1, std::memory_order_relaxed);
                return;
            }
            queue.push_back(std::move(entry));
        }
        wake.notify_one();
    }

    void run() {
        ::pthread_setname_np(::pthread_self(), "filelogger");
        std::deque<Entry> batch;
        for (;;) {
            bool timedOut = false;
            bool stop = false;
            {
                std::unique_lock lock(queueMutex);
                auto ready = [this] { return !queue.empty() || stopping; };
                if (dirty) {
                    timedOut = !wake.wait_for(lock, options.syncInterval, ready);
                } else {
                    wake.wait(lock, ready);
                }
                batch.swap(queue);
                stop = stopping && batch.empty();
            }
            refreshSize();
            for (auto& entry : batch) handle(entry);
            batch.clear();
            reportDrops();
            writeBuffer();
            if (dirty && (timedOut || std::chrono::steady_clock::now() - lastSync >= options.syncInterval))
                sync();
            if (stop) {
                sync();
                closeFile();
                return;
            }
        }
    }

    void handle(Entry& entry) {
        switch (entry.kind) {
            case Entry::Kind::start:
                start();
                break;
            case Entry::Kind::close:
                writeBuffer();
                sync();
                closeFile();
                initialized = false;
                break;
            case Entry::Kind::barrier:
                reportDrops();
                writeBuffer();
                sync();
                entry.done->set_value();
                break;
            case Entry::Kind::line:
                appendLine(entry.level, entry.sourceFile, entry.sourceLine, entry.message);
                break;
        }
    }

    void start() {
        if (initialized) return;
        initialized = true;
        writeBuffer();  // lines from before the start take the fallback, not the new file
        const auto now = options.now();
        try {
            fs::createDirectories(options.directory, 0700);
        } catch (const std::exception&) {
            // Opening the day file fails next; lines then take the fallback.
        }
        cleanupOldLogs(now);
        openFile(dayFilePath(now), dayText(now));
        appendHeader(now);
        writeBuffer();
        redirectStandardStreams();
    }

    std::filesystem::path dayFilePath(std::chrono::system_clock::time_point now) const {
        return options.directory / ("app-" + dayText(now) + ".log");
    }

    void openFile(const std::filesystem::path& path, std::string day) {
        {
            std::lock_guard lock(fileMutex);
            currentFile = path;
        }
        currentDay = std::move(day);
        descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        currentSize = 0;
        refreshSize();
    }

    void refreshSize() {
        if (descriptor < 0) return;
        struct stat info {};
        if (::fstat(descriptor, &info) == 0)
            currentSize = static_cast<uint64_t>(info.st_size) + buffer.size();
    }

    void closeFile() {
        if (descriptor >= 0) ::close(descriptor);
        descriptor = -1;
    }

    void redirectStandardStreams() {
        if (!options.redirectStandardStreams || descriptor < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(descriptor, STDOUT_FILENO);
        ::dup2(descriptor, STDERR_FILENO);
    }

    void rotateIfNeeded(std::chrono::system_clock::time_point now) {
        if (descriptor < 0) return;
        auto today = dayText(now);
        const bool newDay = today != currentDay;
        if (!newDay && currentSize <= options.rotationBytes) return;
        writeBuffer();
        sync();
        closeFile();
        if (newDay) {
            openFile(dayFilePath(now), std::move(today));
        } else {
            auto stamp = stampText(now);
            for (auto& c : stamp) {
                if (c == ':') c = '-';
            }
            openFile(options.directory / ("app-" + stamp + ".log"), std::move(today));
        }
        appendHeader(now);
        writeBuffer();
        redirectStandardStreams();
    }

    void appendHeader(std::chrono::system_clock::time_point now) {
        const std::string rule(80, '=');
        const auto before = buffer.size();
        buffer += fmt::format("\n{0}\nDozivRuvozodu Session Started: {1}\n{0}\n{2}\n{0}\n", rule,
                              utcText(now), systemInfoReport(static_cast<LogLevel>(minimumLevel.load())));
        currentSize += buffer.size() - before;
    }

    void appendLine(LogLevel level, std::string_view sourceFile, int sourceLine, std::string_view message) {
        const auto now = options.now();
        rotateIfNeeded(now);
        const auto before = buffer.size();
        buffer += '[';
        buffer += stampText(now);
        buffer += "] [";
        buffer += levelWord(level);
        buffer += "] [";
        buffer += sourceFile;
        fmt::format_to(std::back_inserter(buffer), ":{}] ", sourceLine);
        LogMessageSanitizer::appendSanitized(buffer, message);
        buffer += '\n';
        currentSize += buffer.size() - before;
        if (buffer.size() >= writeChunkBytes) writeBuffer();
    }

    void reportDrops() {
        const auto count = dropped.load(std::memory_order_relaxed);
        if (count == reportedDropped) return;
        const auto lost = count - reportedDropped;
        reportedDropped = count;
        appendLine(LogLevel::warning, ownFile, ownLine,
                   fmt::format("[FileLogger] {} log lines were dropped: the log queue was full", lost));
    }

    void writeBuffer() {
        if (buffer.empty()) return;
        if (descriptor >= 0) {
            writeAll(descriptor, buffer);
            dirty = true;
        } else {
            // Not started (or closed): only a day file that already exists takes the lines.
            const auto path = dayFilePath(options.now());
            const int fallback = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
            if (fallback >= 0) {
                writeAll(fallback, buffer);
                ::fdatasync(fallback);
                ::close(fallback);
            }
        }
        buffer.clear();
    }

    void sync() {
        if (descriptor >= 0 && dirty) ::fdatasync(descriptor);
        dirty = false;
        lastSync = std::chrono::steady_clock::now();
    }

    void cleanupOldLogs(std::chrono::system_clock::time_point now) {
        const auto cutoff = std::chrono::system_clock::to_time_t(now) - options.retentionDays * 24 * 3600;
        std::error_code error;
        std::filesystem::directory_iterator it(options.directory, error);
        if (error) return;
        for (const auto& item : it) {
            const auto name = item.path().filename().string();
            if (name.empty() || name.front() == '.' || item.path().extension() != ".log") continue;
            const auto info = fs::lstatPath(item.path());
            if (!info || !S_ISREG(info->st_mode)) continue;
            if (info->st_mtime < cutoff) ::unlink(item.path().c_str());
        }
    }
};

FileLogger::FileLogger(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

FileLogger::~FileLogger() {
    if (impl_->sinkInstalled) {
        setLogSink(nullptr);
        DozivRuvozoduLog::setSink({});
    }
    {
        std::lock_guard lock(impl_->queueMutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_one();
    impl_->writer.join();
}

std::filesystem::path FileLogger::defaultLogDirectory() {
    return fs::stateHome() / "Doziv" / "logs";
}

std::string_view FileLogger::levelWord(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return "DEBUG";
        case LogLevel::info:
            return "INFO";
        case LogLevel::warning:
            return "WARN";
        case LogLevel::error:
            return "ERROR";
    }
    return "INFO";
}

std::optional<LogLevel> FileLogger::levelFromWord(std::string_view word) {
    for (const auto level : {LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error}) {
        if (levelWord(level) == word) return level;
    }
    return std::nullopt;
}

std::string FileLogger::systemInfoReport(LogLevel minimumLevel) {
    const double memoryBytes =
        static_cast<double>(::sysconf(_SC_PHYS_PAGES)) * static_cast<double>(::sysconf(_SC_PAGESIZE));
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    return fmt::format(
        "App Version: {} (Unknown)\nOS Version: {}\nMemory: {:.1f} GB\nCPU Cores: {} (Active: {})\nHost: {}\n"
        "Thermal State: Unknown\nLog Level: {}",
        DOZIV_VERSION, operatingSystemText(), memoryBytes / (1024.0 * 1024.0 * 1024.0),
        ::sysconf(_SC_NPROCESSORS_CONF), ::sysconf(_SC_NPROCESSORS_ONLN), host, levelWord(minimumLevel));
}

void FileLogger::initialize() {
    impl_->enqueue(Entry{Entry::Kind::start, {}, 0, {}, {}, {}}, false);
}

void FileLogger::close() {
    impl_->enqueue(Entry{Entry::Kind::close, {}, 0, {}, {}, {}}, false);
}

void FileLogger::log(LogLevel level, std::string_view message, std::string_view sourceFile, int sourceLine) {
    if (static_cast<int>(level) < impl_->minimumLevel.load(std::memory_order_relaxed)) return;
    impl_->enqueue(Entry{Entry::Kind::line,
                         level,
                         sourceLine,
                         std::string(lastPathComponent(sourceFile)),
                         std::string(message),
                         {}},
                   true);
}

void FileLogger::printLog(std::string_view message) {
    log(LogLevel::info, message, ownFile, ownLine);
}

void FileLogger::setMinimumLogLevel(LogLevel level) {
    impl_->minimumLevel.store(static_cast<int>(level));
    if (impl_->sinkInstalled) doziv::setMinimumLogLevel(level);
}

LogLevel FileLogger::minimumLogLevel() const {
    return static_cast<LogLevel>(impl_->minimumLevel.load());
}

void FileLogger::flush() {
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    impl_->enqueue(Entry{Entry::Kind::barrier, {}, 0, {}, {}, done}, false);
    finished.wait();
}

void FileLogger::installAsLibrarySink() {
    impl_->sinkInstalled = true;
    doziv::setMinimumLogLevel(minimumLogLevel());
    // Library records keep their level; their location is the logger's own, as with printLog.
    setLogSink([this](const LogRecord& record) { log(record.level(), record.line(), ownFile, ownLine); });
    DozivRuvozoduLog::setSink([this](const std::string& message) { printLog(message); });
}

const std::filesystem::path& FileLogger::logDirectory() const {
    return impl_->options.directory;
}

std::optional<std::filesystem::path> FileLogger::currentLogFile() const {
    std::lock_guard lock(impl_->fileMutex);
    return impl_->currentFile;
}

uint64_t FileLogger::droppedLineCount() const {
    return impl_->dropped.load();
}

std::optional<std::filesystem::path> FileLogger::exportDiagnostics() const {
    std::filesystem::path folder;
    try {
        std::string pattern = (fs::privateTemporaryDirectory() / "DozivDiagnostics-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw FileSystemError("create directory", pattern, errno);
        folder = pattern;
    } catch (const std::exception& error) {
        logError("FileLogger", "Failed to export diagnostics: {}", errorText(error));
        return std::nullopt;
    }
    const auto archivePath = folder / ("Doziv-Diagnostics-" + dayText(impl_->options.now()) + ".zip");
    auto fail = [&](std::string_view reason) -> std::optional<std::filesystem::path> {
        logError("FileLogger", "Failed to export diagnostics: {}", reason);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return std::nullopt;
    };

    int zipError = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_EXCL, &zipError);
    if (!archive) return fail(fmt::format("cannot create the archive (libzip error {})", zipError));
    auto discard = [&](std::string_view reason) {
        const std::string detail = fmt::format("{}: {}", reason, zip_strerror(archive));
        zip_discard(archive);
        return fail(detail);
    };

    std::error_code listError;
    std::filesystem::directory_iterator it(impl_->options.directory, listError);
    if (listError) {
        zip_discard(archive);
        return fail(listError.message());
    }
    std::vector<std::filesystem::path> logs;
    for (const auto& item : it) {
        const auto name = item.path().filename().string();
        if (name.empty() || name.front() == '.' || item.path().extension() != ".log") continue;
        if (fs::isRegularFile(item.path())) logs.push_back(item.path());
    }
    for (const auto& path : logs) {
        // The files keep growing while we read them: take each as long as it is now.
        const auto info = fs::lstatPath(path);
        if (!info) return discard("cannot read " + path.filename().string());
        zip_source_t* source = info->st_size > 0 ? zip_source_file(archive, path.c_str(), 0,
                                                                   static_cast<zip_int64_t>(info->st_size))
                                                 : zip_source_buffer(archive, nullptr, 0, 0);
        if (!source) return discard("cannot read " + path.filename().string());
        if (zip_file_add(archive, path.filename().c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            return discard("cannot add " + path.filename().string());
        }
    }
    // zip_close reads the buffer, so it lives until then.
    const std::string report = systemInfoReport(minimumLogLevel());
    zip_source_t* reportSource = zip_source_buffer(archive, report.data(), report.size(), 0);
    if (!reportSource || zip_file_add(archive, "system-info.txt", reportSource, ZIP_FL_ENC_UTF_8) < 0) {
        if (reportSource) zip_source_free(reportSource);
        return discard("cannot add system-info.txt");
    }
    if (zip_close(archive) != 0) return discard("cannot write the archive");
    return archivePath;
}

std::future<std::optional<std::filesystem::path>> FileLogger::exportDiagnosticsAsync() const {
    return std::async(std::launch::async, [this] { return exportDiagnostics(); });
}

}  // namespace doziv
