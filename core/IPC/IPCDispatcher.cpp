#include "IPC/IPCDispatcher.h"

#include "IPC/IPCCommandReader.h"
#include "IPC/IPCParameterRules.h"
#include "Utilities/Log.h"

namespace doziv {

IPCDispatcher::IPCDispatcher(std::shared_ptr<OperationManager> operations)
    : operations_(std::move(operations)) {}

void IPCDispatcher::registerAction(std::string action, Handler handler) {
    std::lock_guard guard(handlersLock_);
    handlers_.insert_or_assign(std::move(action), std::move(handler));
}

void IPCDispatcher::registerProtocolActions() {
    registerAction("getProtocolInfo", [](const IPCCommand& command) {
        return ipcSuccessResponse(command.action, command.requestId, protocolInfoData());
    });
    registerAction("getErrorCodes", [](const IPCCommand& command) {
        return ipcSuccessResponse(command.action, command.requestId, errorCodesData());
    });
    registerAction("cancelOperation",
                   [this](const IPCCommand& command) { return handleCancelOperation(command); });
}

IPCResponse IPCDispatcher::handleCancelOperation(const IPCCommand& command) {
    const std::string* target = nullptr;
    if (command.params) {
        if (auto found = command.params->find("requestId"); found != command.params->end()) {
            target = found->second.get<std::string>();
        }
    }
    if (!target) {
        return ipcFailureResponse(command.action, command.requestId, "Missing required parameter: requestId",
                                  ErrorCode::missingParameter);
    }
    if (!operations_->cancelOperation(*target)) {
        return ipcFailureResponse(command.action, command.requestId,
                                  "Operation not found or already completed", ErrorCode::invalidRequest);
    }
    return ipcSuccessResponse(command.action, command.requestId,
                              AnyCodableMap{{"targetRequestId", *target}, {"cancelled", true}});
}

std::string IPCDispatcher::handleCommand(std::string_view text) {
    int64_t number = 0;
    {
        std::lock_guard guard(commandLock_);
        number = ++activeCommandCount_;
    }
    logDebug("IPCHandler", "Processing command #{}", number);

    std::string answer;
    auto read = IPCCommandReader::read(text);
    if (auto* failure = std::get_if<IPCCommandReader::Failure>(&read)) {
        logWarning("IPCHandler", "Command #{} failed: {}", number, failure->error);
        answer = encodeIPCResponse(
            ipcFailureResponse("unknown", std::move(failure->requestId), failure->error, failure->code));
    } else {
        answer = encodeIPCResponse(processCommand(std::get<IPCCommand>(read)));
        logDebug("IPCHandler", "Command #{} completed", number);
    }

    {
        std::lock_guard guard(commandLock_);
        --activeCommandCount_;
    }
    return answer;
}

IPCResponse IPCDispatcher::processCommand(const IPCCommand& command) {
    const auto& requestId = command.requestId;
    auto finish = [&](IPCResponse response) {
        if (requestId) operations_->completeOperation(*requestId);
        return response;
    };

    if (requestId) {
        operations_->startOperation(*requestId, command.action, command.timeout);
        if (operations_->isOperationCancelled(*requestId)) {
            return finish(ipcFailureResponse(command.action, requestId, "Operation was cancelled",
                                             ErrorCode::operationCancelled));
        }
        if (operations_->isOperationTimedOut(*requestId)) {
            return finish(ipcFailureResponse(command.action, requestId, "Operation timed out",
                                             ErrorCode::operationTimeout));
        }
    }

    Handler handler;
    {
        std::lock_guard guard(handlersLock_);
        if (auto found = handlers_.find(command.action); found != handlers_.end()) handler = found->second;
    }
    if (!handler) {
        return finish(ipcFailureResponse(command.action, requestId, "Unknown action: " + command.action,
                                         ErrorCode::ipcUnknownAction));
    }
    // Nonsense is refused at the door, naming the field, before anything acts on it.
    if (auto violation = IPCParameterRules::check(command)) {
        logInfo("IPCHandler", "Refused {}: {}", command.action, violation->message);
        auto response = ipcFailureResponse(command.action, requestId, violation->message, violation->code);
        response.data = AnyCodableMap{{"field", violation->field}};
        return finish(std::move(response));
    }
    try {
        return finish(handler(command));
    } catch (const Error& error) {
        // A handler that throws is answered, never lets the error escape the protocol.
        return finish(
            ipcFailureResponse(command.action, requestId, error.description(), ErrorCode::internalError));
    } catch (const std::exception& error) {
        return finish(ipcFailureResponse(command.action, requestId, error.what(), ErrorCode::internalError));
    }
}

}  // namespace doziv
