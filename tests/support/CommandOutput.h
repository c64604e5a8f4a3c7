#pragma once
// Runs a shell command for a test or a benchmark. No test framework here: benchmarks include it too.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace doziv::test {

// The command's standard output; `status` receives its exit status (-1 when it did not exit normally).
inline std::string runCommand(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return output;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int rc = ::pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return output;
}

}  // namespace doziv::test
