#include "Raster/FontRegistry.h"

#include "Utilities/Log.h"

#include <fmt/format.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

namespace doziv {
namespace {

struct Substitution {
    std::string_view name;  // lower case, without spaces
    FontRegistry::Face face;
};

// Names are compared lower case with spaces, dashes and underscores removed.
const Substitution kSubstitutions[] = {
    {"helvetica", {"Liberation Sans", 400}},
    {"helveticabold", {"Liberation Sans", 700}},
    {"helveticaneue", {"Liberation Sans", 400}},
    {"helveticaneuemedium", {"Inter", 500}},
    {"helveticaneuebold", {"Liberation Sans", 700}},
    {"helveticaneuecondensedblack", {"Inter", 900}},
    {"arial", {"Liberation Sans", 400}},
    {"arialbold", {"Liberation Sans", 700}},
    {"arialhebrew", {"Noto Sans Hebrew", 400}},
    {"menlo", {"Liberation Mono", 400}},
    {"menlobold", {"Liberation Mono", 700}},
    {"sfmono", {"Liberation Mono", 400}},
    {"sfpro", {"Inter", 400}},
    {"sfprotext", {"Inter", 400}},
    {"sfprodisplay", {"Inter", 400}},
    {"sfprorounded", {"Inter", 400}},
    {"system", {"Inter", 400}},
    {"dmsans", {"Inter", 400}},
    {"dmsans9ptregularsemibold", {"Inter", 600}},
    {"archivoblackregular", {"Inter", 900}},
    {"tajawalbold", {"Noto Sans Arabic", 700}},
    {"inter", {"Inter", 400}},
    {"liberationsans", {"Liberation Sans", 400}},
    {"liberationmono", {"Liberation Mono", 400}},
    {"notosans", {"Noto Sans", 400}},
};

std::string normalised(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c != ' ' && c != '-' && c != '_')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

const std::vector<std::string>& FontRegistry::fontFolders() {
    static const std::vector<std::string> folders = {
        "/usr/share/fonts/opentype/inter",
        "/usr/share/fonts/truetype/liberation2",
        "/usr/share/fonts/truetype/noto",
    };
    return folders;
}

bool FontRegistry::registerBundledFonts() {
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] {
        if (!FcInit()) {
            logError("FontRegistry", "fontconfig could not start; text falls back to whatever it finds");
            return;
        }
        FcConfig* config = FcConfigGetCurrent();
        int added = 0;
        for (const auto& folder : fontFolders()) {
            std::error_code error;
            if (!std::filesystem::is_directory(folder, error)) {
                logWarning("FontRegistry", "font folder {} is missing", folder);
                continue;
            }
            if (FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()))) ++added;
        }
        registered = added > 0;
        logInfo("FontRegistry", "registered {} font folders with fontconfig", added);
    });
    return registered;
}

FontRegistry::Face FontRegistry::substitute(std::string_view fontName) {
    const std::string key = normalised(fontName);
    for (const auto& s : kSubstitutions)
        if (s.name == key) return s.face;
    // Suffixes of PostScript names carry the weight when the family is ours.
    return {"Inter", 400};
}

std::string FontRegistry::pangoDescription(std::string_view fontName, double pixelSize) {
    const Face face = substitute(fontName);
    const char* weight = face.weight >= 900   ? " Heavy"
                         : face.weight >= 700 ? " Bold"
                         : face.weight >= 600 ? " Semi-Bold"
                         : face.weight >= 500 ? " Medium"
                                              : "";
    return fmt::format("{}{}{} {}px", face.family, weight, face.italic ? " Italic" : "",
                       std::max(1, static_cast<int>(pixelSize + 0.5)));
}

bool FontRegistry::hasFamily(const std::string& family) {
    registerBundledFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool same = false;
    if (match) {
        FcChar8* found = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch)
            same = normalised(reinterpret_cast<const char*>(found)) == normalised(family);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return same;
}

}  // namespace doziv
