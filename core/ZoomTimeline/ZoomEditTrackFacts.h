#pragma once
#include "Utilities/Json.h"

// What the document needs to know of the edit tracks it carries as JSON values (camera tracks, badge
// tracks, masks), read without failing: an unreadable value simply does not have the property.
namespace doziv::zoomtracks {

// A camera track object with a "zoomResponse" that is not null.
bool cameraHasZoomResponse(const Json& camera);
// A camera track with a scene whose "splitFraction" is set (any non-null value).
bool cameraHasAuthoredSplitFraction(const Json& camera);
// "excludedFromCapture" is true.
bool cameraExcludedFromCapture(const Json& camera);
// "zoomOcclusionMode" is "shrink" or "none".
bool cameraHasSupportedOcclusionMode(const Json& camera);

// On a whole document object: "camera" or "cameraRecordedBaseline" has a zoom response, or a scene
// whose split fraction is a finite number from 0.25 to 0.5.
bool documentContainsCameraZoomResponse(const Json& document);
bool documentContainsCameraSceneSplitFraction(const Json& document);

// A badge track that carries creator data: a creator badge item, an item with a creator identity, or a
// non-empty avatar table.
bool badgesContainCreatorData(const Json& badges);
// The badge track reduced to what can be used; nullopt when nothing is left.
std::optional<Json> sanitizedBadges(const Json& badges);

// A caption track's cues: the number of usable cues (finite start before end).
size_t usableCueCount(const Json& captions);
// The track with unusable cues removed.
Json sanitizedCaptions(const Json& captions);

}  // namespace doziv::zoomtracks
