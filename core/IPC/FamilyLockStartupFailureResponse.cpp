#include "IPC/FamilyLockStartupFailureResponse.h"

#include "IPC/IPCProtocolVersion.h"
#include "Utilities/Storage/FamilyProcessLock.h"

namespace doziv {

IPCResponse familyLockStartupFailureResponse(const std::exception& error) {
    auto failure = dynamic_cast<const FamilyProcessLock::Failure*>(&error);
    const bool busy = failure && failure->code() == FamilyProcessLockFailureCode::alreadyOwned;
    IPCResponse response;
    response.protocolVersion = IPCProtocolVersion::current().versionString();
    response.success = false;
    response.action = "init";
    response.data =
        AnyCodableMap{{"reason", AnyCodable(busy ? "app_family_busy" : "app_family_storage_unavailable")}};
    response.error =
        busy ? "Another Doziv app or recorder command is running. Finish and quit it before starting this "
               "command."
             : "Doziv couldn't safely access its shared application data. Check permissions and try again.";
    return response;
}

}  // namespace doziv
