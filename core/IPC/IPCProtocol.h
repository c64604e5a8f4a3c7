#pragma once
#include "IPC/AnyCodable.h"
#include "IPC/ErrorCode.h"
#include "IPC/IPCCommand.h"
#include "IPC/IPCFeature.h"
#include "IPC/IPCProtocolVersion.h"
#include "IPC/IPCResponse.h"

#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// A response carrying the current protocol version. With an error code, its number, domain and
// recoverable flag are all filled in; without one, all three stay absent.
IPCResponse makeIPCResponse(bool success, std::string action, std::optional<std::string> requestId,
                            std::optional<AnyCodableMap> data, std::optional<std::string> error,
                            std::optional<ErrorCode> errorCode);
IPCResponse ipcSuccessResponse(std::string action, std::optional<std::string> requestId,
                               std::optional<AnyCodableMap> data);
IPCResponse ipcFailureResponse(std::string action, std::optional<std::string> requestId, std::string error,
                               ErrorCode code);

// The protocol's writer: compact, keys sorted, "/" escaped. A response that cannot be written (a
// non-finite number, text that is not UTF-8) becomes the fixed fallback with code 7001.
std::string encodeIPCResponse(const IPCResponse& response);
// {"success":false,"protocolVersion":…,"error":"Encoding failed[: detail]","errorCode":7001}
std::string ipcEncodingFallback(std::optional<std::string> writerError);

bool isValidUtf8(std::string_view text);

// The fixed data of the "getProtocolInfo" and "getErrorCodes" answers.
AnyCodableMap protocolInfoData();
AnyCodableMap errorCodesData();

}  // namespace doziv
