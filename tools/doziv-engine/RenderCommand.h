#pragma once
#include <string>
#include <vector>

namespace doziv::engine {

// `doziv-engine render PROJECT_DIR_OR_MASTER [--gif] [--out FILE] [--quality Q] [--json-progress]`:
// renders the recording's zoomed MP4, prints its path; progress on standard error. Returns the exit
// status (0 done, 1 failed, 2 usage, 130 interrupted).
int renderCommand(const std::vector<std::string>& args);

extern const char* const renderUsage;

}  // namespace doziv::engine
