#pragma once
#include "Utilities/Json.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// What fills a backdrop behind the screen card: stored as one JSON object keyed by its case.
struct ZoomBackdropBackground {
    enum class Kind { contentBlur, solid, gradient, wallpaper, image };

    Kind kind = Kind::contentBlur;
    std::string hex;        // solid
    std::string topHex;     // gradient
    std::string bottomHex;  // gradient
    std::optional<double> angle;
    std::string name;  // wallpaper
    std::string path;  // image: a plain file name inside the project or the app's backdrop folder
    double blur = 0;
    double dim = 0;

    static ZoomBackdropBackground contentBlur() { return {}; }
    static ZoomBackdropBackground solid(std::string hex);
    static ZoomBackdropBackground gradient(std::string topHex, std::string bottomHex,
                                           std::optional<double> angle = std::nullopt);
    static ZoomBackdropBackground wallpaper(std::string name);
    static ZoomBackdropBackground image(std::string path, double blur, double dim);

    // The image file, looked up in the given folders (the project's first). Throws
    // ZoomContainedFileError for anything but a plain name naming a regular file, never a link.
    std::filesystem::path imageURL(const std::vector<std::filesystem::path>& folders) const;

    Json toJson() const;
    // Never fails: anything unreadable is contentBlur. An image whose path is not a plain name (a path
    // into another folder, "..") is refused the same way, with a warning in the log.
    static ZoomBackdropBackground fromJson(const Json& value);
    friend bool operator==(const ZoomBackdropBackground&, const ZoomBackdropBackground&) = default;
};

}  // namespace doziv
