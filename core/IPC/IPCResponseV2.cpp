#include "IPC/IPCResponseV2.h"

#include "IPC/IPCProtocolVersion.h"

#include <chrono>

namespace doziv {

IPCResponseV2::IPCErrorResponse IPCResponseV2::IPCErrorResponse::from(const IPCError& error) {
    return IPCErrorResponse{error.errorCode(), std::string(doziv::domain(error.code())), error.message(),
                            error.details(), error.recoverable()};
}

Json IPCResponseV2::IPCErrorResponse::toJson() const {
    Json object = Json::object();
    object["code"] = code;
    object["domain"] = domain;
    object["message"] = message;
    if (details) object["details"] = *details;
    object["recoverable"] = recoverable;
    return object;
}

IPCResponseV2::IPCErrorResponse IPCResponseV2::IPCErrorResponse::fromJson(const Json& object) {
    constexpr std::string_view path = "response.error";
    json::requireObject(object, path);
    IPCErrorResponse error;
    error.code = json::requiredInt(object, "code", path);
    error.domain = json::requiredString(object, "domain", path);
    error.message = json::requiredString(object, "message", path);
    error.details = json::optionalString(object, "details", path);
    error.recoverable = json::requiredBool(object, "recoverable", path);
    return error;
}

IPCResponseV2::IPCResponseV2(bool success, std::string action, std::optional<std::string> requestId,
                             std::optional<AnyCodableMap> data, const std::optional<IPCError>& error)
    : protocolVersion(IPCProtocolVersion::current().versionString()),
      success(success),
      action(std::move(action)),
      requestId(std::move(requestId)),
      data(std::move(data)),
      timestamp(std::chrono::system_clock::now()) {
    if (error) this->error = IPCErrorResponse::from(*error);
}

IPCResponseV2 IPCResponseV2::makeSuccess(std::string action, std::optional<std::string> requestId,
                                         std::optional<AnyCodableMap> data) {
    return IPCResponseV2(true, std::move(action), std::move(requestId), std::move(data));
}

IPCResponseV2 IPCResponseV2::failure(std::string action, std::optional<std::string> requestId,
                                     const IPCError& error) {
    return IPCResponseV2(false, std::move(action), std::move(requestId), std::nullopt, error);
}

IPCResponseV2 IPCResponseV2::failure(std::string action, std::optional<std::string> requestId, ErrorCode code,
                                     std::optional<std::string> details) {
    return failure(std::move(action), std::move(requestId), IPCError(code, std::move(details)));
}

Json IPCResponseV2::toJson() const {
    Json object = Json::object();
    object["protocolVersion"] = protocolVersion;
    object["success"] = success;
    object["action"] = action;
    if (requestId) object["requestId"] = *requestId;
    if (data) object["data"] = anyCodableMapToJson(*data);
    if (error) object["error"] = error->toJson();
    object["timestamp"] = json::toReferenceSeconds(timestamp);
    return object;
}

IPCResponseV2 IPCResponseV2::fromJson(const Json& object) {
    constexpr std::string_view path = "response";
    json::requireObject(object, path);
    IPCResponseV2 response;
    response.protocolVersion = json::requiredString(object, "protocolVersion", path);
    response.success = json::requiredBool(object, "success", path);
    response.action = json::requiredString(object, "action", path);
    response.requestId = json::optionalString(object, "requestId", path);
    if (const Json* data = json::optionalObject(object, "data", path))
        response.data = anyCodableMapFromJson(*data);
    if (auto found = object.find("error"); found != object.end() && !found->is_null()) {
        response.error = IPCErrorResponse::fromJson(*found);
    }
    response.timestamp = json::fromReferenceSeconds(json::requiredDouble(object, "timestamp", path));
    return response;
}

}  // namespace doziv
