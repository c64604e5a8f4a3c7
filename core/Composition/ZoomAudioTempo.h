#pragma once
#include "Video/AudioBuffer.h"

#include <string>

namespace doziv {

// Plays audio faster or slower with its pitch kept, as a sped-up stretch of an edited video sounds:
// libavfilter's `atempo`, chained where one stage cannot reach the tempo. A renderer uses it for
// every audio segment whose source length differs from its length in the composition.
class ZoomAudioTempo {
public:
    // The filter chain for a tempo (2 plays twice as fast), each stage within 0.5…2.
    static std::string filterDescription(double tempo);
    // The audio at the new tempo, same format. Throws ZoomMediaAssetError for a tempo that is not a
    // positive finite number or audio the filter refuses.
    static AudioBuffer apply(const AudioBuffer& input, double tempo);
};

}  // namespace doziv
