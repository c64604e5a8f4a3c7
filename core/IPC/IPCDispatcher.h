#pragma once
#include "IPC/IPCProtocol.h"
#include "IPC/OperationManager.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace doziv {

// The command protocol's entry: one JSON command text in, one JSON response text out. Reads the
// command, tracks it as an operation when it has a request id, runs the handler registered for its
// action and writes the response. Never fails; every problem is a failure response.
class IPCDispatcher {
public:
    using Handler = std::function<IPCResponse(const IPCCommand& command)>;

    explicit IPCDispatcher(std::shared_ptr<OperationManager> operations = OperationManager::shared());

    // Action names are matched exactly and case-sensitively. A later registration replaces an earlier.
    void registerAction(std::string action, Handler handler);
    // "getProtocolInfo", "getErrorCodes" and "cancelOperation": the actions that need only the protocol.
    void registerProtocolActions();

    std::string handleCommand(std::string_view text);

    const std::shared_ptr<OperationManager>& operations() const { return operations_; }

private:
    IPCResponse processCommand(const IPCCommand& command);
    IPCResponse handleCancelOperation(const IPCCommand& command);

    std::shared_ptr<OperationManager> operations_;
    std::mutex handlersLock_;
    std::map<std::string, Handler, std::less<>> handlers_;
    std::mutex commandLock_;
    int64_t activeCommandCount_ = 0;
};

}  // namespace doziv
