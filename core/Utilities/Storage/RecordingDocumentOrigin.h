#pragma once
#include "Utilities/Storage/RecordingProjectStorage.h"

#include <filesystem>
#include <optional>

namespace doziv {

// The project a recording's edit document was read from, kept in memory only, so that a later write
// can be refused when its destination now lies in another project.
struct RecordingDocumentOrigin {
    std::optional<RecordingProjectStorage::Reference> reference;

    // Accepts without a reference or for a destination outside every project; otherwise the reference
    // must still validate and the destination's project must be the same folder (identityChanged).
    void validate(const std::filesystem::path& destination) const;

    // Where a document came from never makes two documents differ.
    friend bool operator==(const RecordingDocumentOrigin&, const RecordingDocumentOrigin&) { return true; }
};

}  // namespace doziv
