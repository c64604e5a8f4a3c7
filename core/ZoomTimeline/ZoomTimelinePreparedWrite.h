#pragma once
#include "ZoomTimeline/ZoomTimelineDocument.h"
#include "ZoomTimeline/ZoomTimelineFileIdentity.h"

#include <filesystem>
#include <string>

namespace doziv {

// The first half of a two-step save: everything encoded and checked; `commit` replaces the file only
// if it is still the one that was checked.
struct ZoomTimelinePreparedWrite {
    std::filesystem::path destination;
    ZoomTimelineFileIdentity identity;
    std::string bytes;
    bool isUnchanged = false;
    ZoomTimelineDocument document;

    // True when it wrote the file. Throws ZoomTimelineError::preparedWriteSourceChanged when the file is
    // no longer the one prepared against, and the project errors of the destination checks.
    bool commit() const;
};

}  // namespace doziv
