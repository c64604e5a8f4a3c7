#include "IPC/IPCError.h"

#include <chrono>

namespace doziv {
namespace {

std::string describe(const std::string& message, const std::optional<std::string>& details) {
    return details ? message + ": " + *details : message;
}

}  // namespace

IPCError::IPCError(ErrorCode code, std::optional<std::string> details)
    : IPCError(code, std::string(doziv::message(code)), std::move(details), doziv::isRecoverable(code),
               std::chrono::system_clock::now()) {}

IPCError::IPCError(ErrorCode code, std::string message, std::optional<std::string> details,
                   std::optional<bool> recoverable)
    : IPCError(code, std::move(message), std::move(details), recoverable.value_or(doziv::isRecoverable(code)),
               std::chrono::system_clock::now()) {}

IPCError::IPCError(ErrorCode code, std::string message, std::optional<std::string> details, bool recoverable,
                   Time timestamp)
    : Error(describe(message, details)),
      code_(code),
      message_(std::move(message)),
      details_(std::move(details)),
      recoverable_(recoverable),
      timestamp_(timestamp) {}

std::string IPCError::localizedDescription() const {
    return describe(message_, details_);
}

Json IPCError::toJson() const {
    Json object = Json::object();
    object["code"] = errorCodeToJson(code_);
    object["message"] = message_;
    if (details_) object["details"] = *details_;
    object["recoverable"] = recoverable_;
    object["timestamp"] = json::toReferenceSeconds(timestamp_);
    return object;
}

IPCError IPCError::fromJson(const Json& object) {
    constexpr std::string_view path = "error";
    json::requireObject(object, path);
    auto code = object.find("code");
    if (code == object.end()) throw JsonError("error.code: missing");
    ErrorCode errorCode = errorCodeFromJson(*code);
    auto message = json::requiredString(object, "message", path);
    auto details = json::optionalString(object, "details", path);
    bool recoverable = json::requiredBool(object, "recoverable", path);
    auto timestamp = json::fromReferenceSeconds(json::requiredDouble(object, "timestamp", path));
    return IPCError(errorCode, std::move(message), std::move(details), recoverable, timestamp);
}

}  // namespace doziv
