#pragma once
#include "Utilities/Storage/RecordingProjectStorage.h"

#include <filesystem>
#include <optional>
#include <string>

namespace doziv {

// The one reader and writer of a recording's title: the project manifest's title until the zoom
// timeline sidecar exists, the sidecar document's title from then on. It lives with the timeline
// because the sidecar half needs the document.
namespace RecordingTitleStore {

// Trimmed of white space and newlines; empty means no title.
std::optional<std::string> normalizedTitle(const std::optional<std::string>& title);

// Reads only the sidecar's "title"; any failure gives no title.
std::optional<std::string> title(const std::filesystem::path& masterURL);
// Decodes the whole sidecar document; its errors propagate.
std::optional<std::string> titleForPublication(const std::filesystem::path& masterURL);
// Under the "Rename" lease. A managed recording is renamed only with its reference (identityChanged
// otherwise); a recording open in the studio editor is busy.
void setTitle(const std::optional<std::string>& title, const std::filesystem::path& masterURL,
              const std::optional<RecordingProjectStorage::Reference>& expectedProject);

}  // namespace RecordingTitleStore
}  // namespace doziv
