#pragma once
#include "Utilities/Log.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// The application's one log: every call becomes one line in the day's file under the logs folder,
// "[yyyy-MM-dd HH:mm:ss.SSS] [LEVEL] [File.cpp:line] message". A call costs a level test and a hand-off
// to the writer thread ("com.doziv.filelogger"), which writes in batches: a line is in the file (and
// so survives a crash of the process) as soon as the writer has run, and the file is synchronised to
// disk at most every `syncInterval`, on flush() and when the logger ends. A full queue drops lines
// and says how many in the next line it writes; it never blocks the caller.
class FileLogger {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    struct Options {
        std::filesystem::path directory = defaultLogDirectory();
        // Point standard output and standard error at the file in use (the app does; tests do not).
        bool redirectStandardStreams = false;
        // A file that has grown past this many bytes is followed by a new, size-rotated one.
        uint64_t rotationBytes = 10'485'760;
        int retentionDays = 7;
        size_t queueCapacity = 65'536;
        std::chrono::milliseconds syncInterval{1000};
        Clock now;  // the wall clock when empty
    };

    static constexpr std::string_view queueLabel = "com.doziv.filelogger";

    explicit FileLogger(Options options);
    ~FileLogger();  // writes and synchronises what is queued, then closes
    FileLogger(const FileLogger&) = delete;
    FileLogger& operator=(const FileLogger&) = delete;

    // $XDG_STATE_HOME/Doziv/logs.
    static std::filesystem::path defaultLogDirectory();
    // The word a line carries: "DEBUG", "INFO", "WARN", "ERROR"; and back (nullopt for any other text).
    static std::string_view levelWord(LogLevel level);
    static std::optional<LogLevel> levelFromWord(std::string_view word);
    // The seven lines of the machine description that heads every file and the diagnostics archive.
    static std::string systemInfoReport(LogLevel minimumLevel);

    // Starts the logger on its thread, once: creates the folder, deletes old logs, opens the day file
    // and writes the session header. Lines logged before it go to today's file only if it exists.
    void initialize();
    void close();  // closes the file; a later initialize() starts again

    void log(LogLevel level, std::string_view message, std::string_view sourceFile, int sourceLine);
    // An info line with the logger's own location, the form of every line that comes from the library.
    void printLog(std::string_view message);

    void setMinimumLogLevel(LogLevel level);
    LogLevel minimumLogLevel() const;

    // Blocks until every line logged before the call is written and synchronised to disk.
    void flush();

    // Routes the capture library's log (and its render log) into this logger, and back on destruction.
    void installAsLibrarySink();

    const std::filesystem::path& logDirectory() const;
    std::optional<std::filesystem::path> currentLogFile() const;
    uint64_t droppedLineCount() const;

    // Packs the ".log" files and "system-info.txt" into "Doziv-Diagnostics-<date>.zip" in a new folder
    // of unpredictable name inside the private temporary folder. Reads the files as they are; blocks,
    // so call it off the UI thread (or use the async form). nullopt on failure (logged).
    std::optional<std::filesystem::path> exportDiagnostics() const;
    std::future<std::optional<std::filesystem::path>> exportDiagnosticsAsync() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace doziv
