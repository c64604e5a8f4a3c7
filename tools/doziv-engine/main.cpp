// doziv-engine: a command-line host of the capture library. It speaks the engine's JSON command
// protocol as JSON lines: one command per line on standard input, one response per line on standard
// output. Diagnostics go to standard error so that standard output carries only responses.
#include "IPC/IPCDispatcher.h"
#include "IPC/IPCProtocolVersion.h"
#include "Utilities/Log.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {
const char* kUsage =
    "Usage: doziv-engine [--help] [--version]\n"
    "\n"
    "The Doziv capture engine host. Without options it reads one JSON command per line on standard\n"
    "input and writes one JSON response per line on standard output, until the input ends.\n"
    "  --help       show this text\n"
    "  --version    print the engine version and the command protocol version\n";

// A line longer than this is answered as unreadable without being held in memory whole.
constexpr size_t kMaximumLineBytes = 4u << 20;
constexpr double kFinishedOperationLifetimeSeconds = 300;

int serve() {
    doziv::setLogSink([](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    });
    doziv::IPCDispatcher dispatcher;
    dispatcher.registerProtocolActions();

    std::string line;
    bool tooLong = false;
    int c;
    auto answer = [&](const std::string& response) {
        std::fwrite(response.data(), 1, response.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    auto endOfLine = [&] {
        if (tooLong) {
            answer(doziv::encodeIPCResponse(doziv::ipcFailureResponse(
                "unknown", std::nullopt, "Failed to parse command: the command line is too long",
                doziv::ErrorCode::ipcParseError)));
        } else if (line.find_first_not_of(" \t\r") != std::string::npos) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            answer(dispatcher.handleCommand(line));
            // Finished operations are only needed for a little while (a late cancel is answered
            // "not found" either way); keep the table from growing for the life of the host.
            dispatcher.operations()->cleanup(kFinishedOperationLifetimeSeconds);
        }
        line.clear();
        tooLong = false;
    };
    while ((c = std::fgetc(stdin)) != EOF) {
        if (c == '\n') {
            endOfLine();
            continue;
        }
        if (tooLong) continue;
        if (line.size() >= kMaximumLineBytes) {
            tooLong = true;
            line.clear();
            line.shrink_to_fit();
            continue;
        }
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() || tooLong) endOfLine();
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("doziv-engine %s (protocol %s)\n", DOZIV_VERSION,
                        doziv::IPCProtocolVersion::current().versionString().c_str());
            return 0;
        }
        std::fprintf(stderr, "doziv-engine: unknown argument '%s'\n%s", arg.c_str(), kUsage);
        return 2;
    }
    return serve();
}
