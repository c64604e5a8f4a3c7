#include "Coordinator/FinalizeResumeOnceGate.h"

namespace doziv {

bool FinalizeResumeOnceGate::claim() {
    std::lock_guard guard(lock_);
    if (claimed_) return false;
    claimed_ = true;
    return true;
}

}  // namespace doziv
