#include "ZoomTimeline/ZoomBackdropBackground.h"

#include "Utilities/Log.h"
#include "ZoomTimeline/ZoomContainedFile.h"
#include "ZoomTimeline/ZoomJsonSupport.h"

namespace doziv {

namespace {

const Json* innerObject(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_object()) return nullptr;
    return &*found;
}

std::optional<std::string> text(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<double> number(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return std::nullopt;
    return found->get<double>();
}

}  // namespace

ZoomBackdropBackground ZoomBackdropBackground::solid(std::string hex) {
    ZoomBackdropBackground b;
    b.kind = Kind::solid;
    b.hex = std::move(hex);
    return b;
}

ZoomBackdropBackground ZoomBackdropBackground::gradient(std::string topHex, std::string bottomHex,
                                                        std::optional<double> angle) {
    ZoomBackdropBackground b;
    b.kind = Kind::gradient;
    b.topHex = std::move(topHex);
    b.bottomHex = std::move(bottomHex);
    b.angle = angle;
    return b;
}

ZoomBackdropBackground ZoomBackdropBackground::wallpaper(std::string name) {
    ZoomBackdropBackground b;
    b.kind = Kind::wallpaper;
    b.name = std::move(name);
    return b;
}

ZoomBackdropBackground ZoomBackdropBackground::image(std::string path, double blur, double dim) {
    ZoomBackdropBackground b;
    b.kind = Kind::image;
    b.path = std::move(path);
    b.blur = blur;
    b.dim = dim;
    return b;
}

std::filesystem::path ZoomBackdropBackground::imageURL(
    const std::vector<std::filesystem::path>& folders) const {
    return ZoomContainedFile::resolve("backdrop image", kind == Kind::image ? path : std::string(), "",
                                      folders);
}

Json ZoomBackdropBackground::toJson() const {
    switch (kind) {
        case Kind::contentBlur:
            return Json{{"contentBlur", Json::object()}};
        case Kind::solid:
            return Json{{"solid", {{"hex", hex}}}};
        case Kind::gradient: {
            Json inner{{"topHex", topHex}, {"bottomHex", bottomHex}};
            zoomjson::putOptional(inner, "angle", angle);
            return Json{{"gradient", std::move(inner)}};
        }
        case Kind::wallpaper:
            return Json{{"wallpaper", {{"name", name}}}};
        case Kind::image:
            return Json{{"image", {{"path", path}, {"blur", blur}, {"dim", dim}}}};
    }
    return Json{{"contentBlur", Json::object()}};
}

ZoomBackdropBackground ZoomBackdropBackground::fromJson(const Json& value) {
    if (!value.is_object() || value.contains("contentBlur")) return contentBlur();
    if (const Json* inner = innerObject(value, "solid"))
        if (auto hex = text(*inner, "hex")) return solid(*hex);
    if (const Json* inner = innerObject(value, "gradient")) {
        auto top = text(*inner, "topHex");
        auto bottom = text(*inner, "bottomHex");
        if (top && bottom) return gradient(*top, *bottom, number(*inner, "angle"));
    }
    if (const Json* inner = innerObject(value, "wallpaper"))
        if (auto name = text(*inner, "name")) return wallpaper(*name);
    if (const Json* inner = innerObject(value, "image"))
        if (auto path = text(*inner, "path")) {
            if (!ZoomContainedFile::isPlainName(*path)) {
                logWarning("ZoomBackdropPreferences",
                           "the backdrop image is not a plain file name inside the recording's folder; the "
                           "recording's blur is drawn instead");
                return contentBlur();
            }
            return image(*path, number(*inner, "blur").value_or(0), number(*inner, "dim").value_or(0));
        }
    return contentBlur();
}

}  // namespace doziv
