#pragma once
// The answer a host prints, before any command, when it cannot take the application family's lock.
#include "IPC/IPCResponse.h"

#include <exception>

namespace doziv {

// "app_family_busy" when another process of the family holds the lock, otherwise
// "app_family_storage_unavailable".
IPCResponse familyLockStartupFailureResponse(const std::exception& error);

}  // namespace doziv
