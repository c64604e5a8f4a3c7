#pragma once
#include "IPC/AnyCodable.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace doziv {

// A standalone check of a command's action and parameters against a fixed schema, reporting every
// problem as a readable message. Its action vocabulary is its own, not the handler's.
struct IPCSchemaValidator {
    struct ValidationResult {
        bool valid = true;
        std::vector<std::string> errors;
    };

    static const std::set<std::string>& supportedActions();
    static const std::map<std::string, std::set<std::string>>& requiredParams();
    static const std::map<std::string, std::set<std::string>>& optionalParams();

    // Unknown action; then missing required parameters; then unknown parameters (only for an action
    // that declares some).
    static ValidationResult validate(const std::string& action, const std::optional<AnyCodableMap>& params);
    // The value rules of a start-recording command.
    static ValidationResult validateStartRecordingParams(const AnyCodableMap& params);
};

}  // namespace doziv
