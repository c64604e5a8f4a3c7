#include "IPC/IPCCommandReader.h"

#include "IPC/IPCProtocol.h"

#include <set>
#include <vector>

namespace doziv {
namespace {

// A parse that keeps going past a problem, so that the top of the command (its request id) can still
// be read; the first problem is kept. nlohmann's parser keeps its own stack on the heap, so the
// nesting it walks through costs no native stack.
struct BoundedParse {
    Json value;
    std::optional<std::string> problem;
};

BoundedParse boundedParse(std::string_view text) {
    BoundedParse result;
    std::vector<std::set<std::string>> keysByDepth;
    auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) -> bool {
        const auto level = static_cast<size_t>(depth);
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                if (depth >= IPCCommandReader::maximumDepth) {
                    if (!result.problem) {
                        result.problem = "values are nested deeper than " +
                                         std::to_string(IPCCommandReader::maximumDepth) + " levels";
                    }
                    return false;
                }
                if (event == Json::parse_event_t::object_start) {
                    if (keysByDepth.size() < level + 2) keysByDepth.resize(level + 2);
                    keysByDepth[level + 1].clear();
                }
                return true;
            case Json::parse_event_t::key: {
                if (keysByDepth.size() < level + 1) keysByDepth.resize(level + 1);
                const auto& key = parsed.get_ref<const std::string&>();
                if (!keysByDepth[level].insert(key).second && !result.problem) {
                    result.problem = "the key \"" + key + "\" appears twice in one object";
                }
                return true;
            }
            default:
                return true;
        }
    };
    try {
        result.value = Json::parse(text.begin(), text.end(), callback);
    } catch (const Json::exception& error) {
        // Parse errors, and numbers too large for any number type (out_of_range), alike.
        throw JsonError(error.what());
    }
    return result;
}

std::optional<std::string> requestIdOf(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    auto found = value.find("requestId");
    if (found == value.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// The parser's messages quote the input around the fault and may cut a multi-byte character in two;
// such a message would make the whole answer unwritable, losing its request id. Bytes that are not
// UTF-8 become U+FFFD.
std::string readableText(const std::string& text) {
    if (isValidUtf8(text)) return text;
    return Json::parse(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace)).get<std::string>();
}

IPCCommandReader::Failure parseFailure(const std::string& detail, std::optional<std::string> requestId) {
    return IPCCommandReader::Failure{readableText("Failed to parse command: " + detail),
                                     ErrorCode::ipcParseError, std::move(requestId)};
}

}  // namespace

Json IPCCommandReader::parseUntrusted(std::string_view text) {
    auto parsed = boundedParse(text);
    if (parsed.problem) throw JsonError(*parsed.problem);
    return std::move(parsed.value);
}

IPCCommandReader::Result IPCCommandReader::read(std::string_view text) {
    if (!isValidUtf8(text)) return Failure{"Invalid JSON string", ErrorCode::ipcParseError, std::nullopt};
    BoundedParse parsed;
    try {
        parsed = boundedParse(text);
    } catch (const Error& error) {
        return parseFailure(error.description(), std::nullopt);
    }
    auto requestId = requestIdOf(parsed.value);
    if (parsed.problem) {
        return parseFailure(*parsed.problem, std::move(requestId));
    }
    try {
        return IPCCommand::fromJson(parsed.value);
    } catch (const Error& error) {
        return parseFailure(error.description(), std::move(requestId));
    } catch (const std::exception& error) {
        return parseFailure(error.what(), std::move(requestId));
    }
}

std::string IPCCommandReader::actionOf(std::string_view text) {
    auto result = read(text);
    if (const auto* command = std::get_if<IPCCommand>(&result)) return command->action;
    return {};
}

}  // namespace doziv
