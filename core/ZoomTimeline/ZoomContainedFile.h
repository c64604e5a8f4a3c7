#pragma once
#include "Utilities/Error.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// A file named by a document (a backdrop image, a step screenshot, a cache key). Documents come from
// disk and may have been written by anyone, so a name is only ever a plain name inside a folder the
// caller trusts: no "/", no "..", no absolute path, and the file found there is not a symbolic link.
class ZoomContainedFileError : public Error {
public:
    using Error::Error;
};

namespace ZoomContainedFile {

// Not empty, no "/", no NUL, not "." or "..", and no longer than a file name may be.
bool isPlainName(std::string_view name);
// The name checked, with the suffix added, inside the first folder that holds such a regular file;
// or, when none holds it, inside the first folder. Throws ZoomContainedFileError naming `what` for a
// name that is not plain, or when the entry found is a symbolic link or not a regular file.
std::filesystem::path resolve(std::string_view what, std::string_view name, std::string_view suffix,
                              const std::vector<std::filesystem::path>& folders);

}  // namespace ZoomContainedFile
}  // namespace doziv
