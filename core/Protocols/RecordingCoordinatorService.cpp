#include "Protocols/RecordingCoordinatorService.h"

// The interface is header-only; this unit keeps the header compiling on its own.
