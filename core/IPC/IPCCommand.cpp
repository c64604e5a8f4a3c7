#include "IPC/IPCCommand.h"

namespace doziv {

IPCCommand IPCCommand::fromJson(const Json& object) {
    constexpr std::string_view path = "command";
    json::requireObject(object, path);
    IPCCommand command;
    command.action = json::requiredString(object, "action", path);
    command.protocolVersion = json::optionalString(object, "protocolVersion", path);
    command.requestId = json::optionalString(object, "requestId", path);
    if (const Json* params = json::optionalObject(object, "params", path)) {
        command.params = anyCodableMapFromJson(*params);
    }
    command.timeout = json::optionalDouble(object, "timeout", path);
    return command;
}

Json IPCCommand::toJson() const {
    Json object = Json::object();
    object["action"] = action;
    if (protocolVersion) object["protocolVersion"] = *protocolVersion;
    if (requestId) object["requestId"] = *requestId;
    if (params) object["params"] = anyCodableMapToJson(*params);
    if (timeout) object["timeout"] = *timeout;
    return object;
}

}  // namespace doziv
