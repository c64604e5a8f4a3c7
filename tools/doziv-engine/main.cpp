// doziv-engine: a command-line host of the capture library.
#include <cstdio>
#include <cstring>
#include <string>

namespace {
const char* kUsage =
    "Usage: doziv-engine [--help] [--version]\n"
    "\n"
    "The Doziv capture engine host.\n"
    "  --help       show this text\n"
    "  --version    print the engine version\n";
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("doziv-engine %s\n", DOZIV_VERSION);
            return 0;
        }
        std::fprintf(stderr, "doziv-engine: unknown argument '%s'\n%s", arg.c_str(), kUsage);
        return 2;
    }
    std::fputs(kUsage, stdout);
    return 0;
}
