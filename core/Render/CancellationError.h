#pragma once
#include "Utilities/Error.h"

namespace doziv {

// The standard error of work stopped because its caller asked it to (a cancellation token that
// returned true, or a cancelled request).
class CancellationError : public Error {
public:
    CancellationError() : Error("The operation was cancelled.") {}
};

}  // namespace doziv
