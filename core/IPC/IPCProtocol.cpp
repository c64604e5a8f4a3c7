#include "IPC/IPCProtocol.h"

namespace doziv {

IPCResponse makeIPCResponse(bool success, std::string action, std::optional<std::string> requestId,
                            std::optional<AnyCodableMap> data, std::optional<std::string> error,
                            std::optional<ErrorCode> errorCode) {
    IPCResponse response;
    response.protocolVersion = IPCProtocolVersion::current().versionString();
    response.success = success;
    response.action = std::move(action);
    response.requestId = std::move(requestId);
    response.data = std::move(data);
    response.error = std::move(error);
    if (errorCode) {
        response.errorCode = rawValue(*errorCode);
        response.errorDomain = std::string(domain(*errorCode));
        response.errorRecoverable = isRecoverable(*errorCode);
    }
    return response;
}

IPCResponse ipcSuccessResponse(std::string action, std::optional<std::string> requestId,
                               std::optional<AnyCodableMap> data) {
    return makeIPCResponse(true, std::move(action), std::move(requestId), std::move(data), std::nullopt,
                           std::nullopt);
}

IPCResponse ipcFailureResponse(std::string action, std::optional<std::string> requestId, std::string error,
                               ErrorCode code) {
    return makeIPCResponse(false, std::move(action), std::move(requestId), std::nullopt, std::move(error),
                           code);
}

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t codePoint = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            codePoint = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            codePoint = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            codePoint = byte & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((length == 2 && codePoint < 0x80) || (length == 3 && codePoint < 0x800) ||
            (length == 4 && codePoint < 0x10000) || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string ipcEncodingFallback(std::optional<std::string> writerError) {
    std::string error = writerError ? "Encoding failed: " + *writerError : std::string("Encoding failed");
    if (!isValidUtf8(error)) error = "Encoding failed";
    return "{\"success\":false,\"protocolVersion\":" +
           Json(IPCProtocolVersion::current().versionString()).dump() + ",\"error\":" + Json(error).dump() +
           ",\"errorCode\":" + std::to_string(rawValue(ErrorCode::ipcEncodingError)) + "}";
}

std::string encodeIPCResponse(const IPCResponse& response) {
    try {
        return json::dumpEscapingSlashes(response.toJson());
    } catch (const JsonError& error) {
        return ipcEncodingFallback(error.description());
    } catch (const nlohmann::json::type_error&) {
        // nlohmann refuses strings that are not UTF-8.
        return ipcEncodingFallback(std::nullopt);
    }
}

AnyCodableMap protocolInfoData() {
    // A fixed list: the features a version-1 client can rely on, not computed from IPCFeature.
    const std::pair<const char*, const char*> features[] = {
        {"multiDisplay", "1.1.0"},    {"structuredErrors", "1.1.0"},     {"operationTimeout", "1.1.0"},
        {"cancelOperation", "1.1.0"}, {"deviceHealthTracking", "1.0.0"}, {"hotPlugEvents", "1.0.0"},
    };
    AnyCodable::List list;
    for (const auto& [name, version] : features) {
        list.emplace_back(AnyCodableMap{{"name", name}, {"supported", true}, {"version", version}});
    }
    return AnyCodableMap{
        {"protocolVersion", IPCProtocolVersion::current().versionString()},
        {"minimumSupportedVersion", IPCProtocolVersions::v1_0().versionString()},
        {"features", std::move(list)},
    };
}

AnyCodableMap errorCodesData() {
    AnyCodable::List list;
    for (ErrorCode code : allErrorCodes()) {
        list.emplace_back(AnyCodableMap{{"code", rawValue(code)},
                                        {"domain", std::string(domain(code))},
                                        {"message", std::string(message(code))},
                                        {"recoverable", isRecoverable(code)}});
    }
    return AnyCodableMap{{"errorCodes", std::move(list)}};
}

}  // namespace doziv
