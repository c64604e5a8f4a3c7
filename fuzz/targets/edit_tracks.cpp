// The edit tracks a zoom timeline document carries; the first byte picks the track.
#include "FuzzTarget.h"
#include "Utilities/Error.h"
#include "ZoomTimeline/ZoomAudioEdit.h"
#include "ZoomTimeline/ZoomBackdropPreferences.h"
#include "ZoomTimeline/ZoomCameraTimeline.h"
#include "ZoomTimeline/ZoomCaptionSRTWriter.h"
#include "ZoomTimeline/ZoomCaptionTrack.h"

#include <cstdlib>

namespace {

template <typename Track>
void roundTrip(const doziv::Json& value) {
    const auto track = Track::fromJson(value);
    if (!(Track::fromJson(track.toJson()) == track)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace doziv;
    if (size == 0) return 0;
    try {
        const Json value = json::parse(doziv::fuzz::text(data + 1, size - 1));
        switch (data[0] % 4) {
            case 0:
                roundTrip<ZoomCameraTimeline>(value);
                break;
            case 1: {
                const auto track = ZoomCaptionTrack::fromJson(value);
                if (!(ZoomCaptionTrack::fromJson(track.toJson()) == track)) std::abort();
                (void)ZoomCaptionSRTWriter::serialize(track.sanitized().renderableCues());
                (void)track.contentFingerprint();
                break;
            }
            case 2: {
                const auto edit = ZoomAudioEdit::fromJson(value);
                (void)edit.sanitized(60).toJson();
                break;
            }
            default:
                roundTrip<ZoomBackdropPreferences>(value);
                break;
        }
    } catch (const Error&) {
    }
    return 0;
}
