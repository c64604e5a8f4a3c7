#pragma once
#include "ZoomTimeline/Guide.h"

#include <string_view>

namespace doziv {

// Merging a guide step into the step before it, field by field in the source language and in every
// language variant, so that nothing either step said is lost. An unknown id or the first step's id
// changes nothing.

// Whether the merge would drop a screenshot the user edited, or one that differs in a language variant;
// the editor asks before merging.
bool mergeWouldDiscardEditedScreenshot(const Guide& guide, std::string_view stepID);

// Merges the step into its predecessor in place. The merged texts count as the user's own edits. The
// guide's revision and edit times are the caller's to record.
void mergeContentWithPrevious(Guide& guide, std::string_view stepID);

}  // namespace doziv
