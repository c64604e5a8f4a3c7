#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace doziv {

// The fonts drawing may use: the families Doziv ships with (Inter, Noto, Liberation from the system's
// font packages) registered with fontconfig once at start, so text never depends on what the user has
// installed, and one substitution table from the font names the product's styles use to those families.
class FontRegistry {
public:
    struct Face {
        std::string family;  // a fontconfig family
        int weight = 400;    // CSS weight
        bool italic = false;
        bool operator==(const Face&) const = default;
    };

    // Adds the font folders to the application's fontconfig set; once per process, later calls return
    // the first answer. False when no folder with our families exists.
    static bool registerBundledFonts();
    // Folders searched for our families.
    static const std::vector<std::string>& fontFolders();
    // The face that stands in for a style's font name ("HelveticaNeue-Bold", "Menlo-Bold", "SF Pro
    // Text", a family name already ours); Inter at the regular weight for a name we do not know.
    static Face substitute(std::string_view fontName);
    // A Pango font description ("Liberation Sans Bold 24px") for the name at a pixel size.
    static std::string pangoDescription(std::string_view fontName, double pixelSize);
    // Whether fontconfig matches the family itself (not a fallback).
    static bool hasFamily(const std::string& family);
};

}  // namespace doziv
