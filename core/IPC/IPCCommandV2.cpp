#include "IPC/IPCCommandV2.h"

#include "IPC/IPCCommand.h"
#include "IPC/IPCProtocolVersion.h"

namespace doziv {

IPCCommandV2 IPCCommandV2::make(std::string action, std::optional<std::string> protocolVersion,
                                std::optional<std::string> requestId, std::optional<AnyCodableMap> params,
                                std::optional<double> timeout) {
    IPCCommandV2 command;
    command.protocolVersion =
        protocolVersion ? std::move(protocolVersion) : IPCProtocolVersion::current().versionString();
    command.action = std::move(action);
    command.requestId = std::move(requestId);
    command.params = std::move(params);
    command.timeout = timeout;
    return command;
}

IPCCommandV2 IPCCommandV2::fromJson(const Json& object) {
    // Same keys, same rules as the version-1 record: read it once, in one place.
    IPCCommand v1 = IPCCommand::fromJson(object);
    IPCCommandV2 command;
    command.protocolVersion = std::move(v1.protocolVersion);
    command.action = std::move(v1.action);
    command.requestId = std::move(v1.requestId);
    command.params = std::move(v1.params);
    command.timeout = v1.timeout;
    return command;
}

Json IPCCommandV2::toJson() const {
    if (timeout) json::checkFinite(*timeout, "command.timeout");
    IPCCommand v1{action, protocolVersion, requestId, params, timeout};
    return v1.toJson();
}

}  // namespace doziv
