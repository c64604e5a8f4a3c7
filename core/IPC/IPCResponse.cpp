#include "IPC/IPCResponse.h"

namespace doziv {
namespace {

template <typename Object>
Object build(const IPCResponse& response) {
    Object object = Object::object();
    object["protocolVersion"] = response.protocolVersion;
    object["success"] = response.success;
    object["action"] = response.action;
    if (response.requestId) object["requestId"] = *response.requestId;
    if (response.data) object["data"] = anyCodableMapToJson(*response.data);
    if (response.error) object["error"] = *response.error;
    if (response.errorCode) object["errorCode"] = *response.errorCode;
    if (response.errorDomain) object["errorDomain"] = *response.errorDomain;
    if (response.errorRecoverable) object["errorRecoverable"] = *response.errorRecoverable;
    return object;
}

}  // namespace

Json IPCResponse::toJson() const {
    return build<Json>(*this);
}

std::string IPCResponse::encoded() const {
    return build<nlohmann::ordered_json>(*this).dump();
}

IPCResponse IPCResponse::fromJson(const Json& object) {
    json::requireObject(object, "response");
    IPCResponse response;
    response.protocolVersion = json::requiredString(object, "protocolVersion", "response");
    response.success = json::requiredBool(object, "success", "response");
    response.action = json::requiredString(object, "action", "response");
    response.requestId = json::optionalString(object, "requestId", "response");
    if (auto found = object.find("data"); found != object.end() && !found->is_null()) {
        response.data = anyCodableMapFromJson(*found);
    }
    response.error = json::optionalString(object, "error", "response");
    response.errorCode = json::optionalInt(object, "errorCode", "response");
    response.errorDomain = json::optionalString(object, "errorDomain", "response");
    response.errorRecoverable = json::optionalBool(object, "errorRecoverable", "response");
    return response;
}

}  // namespace doziv
