#include "Video/AudioBuffer.h"

#include <cmath>

namespace doziv {

MediaTime AudioBuffer::duration() const {
    const double rate = std::round(format.sampleRate);
    if (!(rate >= 1 && rate <= 2147483647.0)) return MediaTime::invalid();
    return MediaTime(static_cast<int64_t>(frameCount()), static_cast<int32_t>(rate));
}

}  // namespace doziv
