#include "Interaction/CursorShapeClassifier.h"

#include <string_view>
#include <unordered_map>

namespace doziv {

namespace {

using Shape = ZoomCursorShape;

// Cursor theme names (X core cursor font names, freedesktop names and the CSS names toolkits use).
const std::unordered_map<std::string_view, Shape>& nameTable() {
    static const std::unordered_map<std::string_view, Shape> table = {
        {"left_ptr", Shape::arrow},
        {"default", Shape::arrow},
        {"arrow", Shape::arrow},
        {"top_left_arrow", Shape::arrow},
        {"xterm", Shape::iBeam},
        {"text", Shape::iBeam},
        {"ibeam", Shape::iBeam},
        {"vertical-text", Shape::iBeam},
        {"hand", Shape::pointingHand},
        {"hand1", Shape::pointingHand},
        {"hand2", Shape::pointingHand},
        {"pointer", Shape::pointingHand},
        {"pointing_hand", Shape::pointingHand},
        {"openhand", Shape::openHand},
        {"grab", Shape::openHand},
        {"closedhand", Shape::closedHand},
        {"grabbing", Shape::closedHand},
        {"dnd-move", Shape::closedHand},
        {"sb_h_double_arrow", Shape::resizeLeftRight},
        {"h_double_arrow", Shape::resizeLeftRight},
        {"ew-resize", Shape::resizeLeftRight},
        {"col-resize", Shape::resizeLeftRight},
        {"size_hor", Shape::resizeLeftRight},
        {"left_side", Shape::resizeLeftRight},
        {"right_side", Shape::resizeLeftRight},
        {"e-resize", Shape::resizeLeftRight},
        {"w-resize", Shape::resizeLeftRight},
        {"sb_v_double_arrow", Shape::resizeUpDown},
        {"v_double_arrow", Shape::resizeUpDown},
        {"ns-resize", Shape::resizeUpDown},
        {"row-resize", Shape::resizeUpDown},
        {"size_ver", Shape::resizeUpDown},
        {"top_side", Shape::resizeUpDown},
        {"bottom_side", Shape::resizeUpDown},
        {"n-resize", Shape::resizeUpDown},
        {"s-resize", Shape::resizeUpDown},
        {"crosshair", Shape::crosshair},
        {"cross", Shape::crosshair},
        {"tcross", Shape::crosshair},
        {"cross_reverse", Shape::crosshair},
    };
    return table;
}

}  // namespace

CursorShapeClassifier::CursorShapeClassifier(std::optional<References> referenceCursors)
    : referenceCursorsOverride_(std::move(referenceCursors)) {}

std::optional<ZoomCursorShape> CursorShapeClassifier::shapeForName(const std::string& name) {
    const auto& table = nameTable();
    if (const auto it = table.find(name); it != table.end()) return it->second;
    return std::nullopt;
}

CursorShapeClassifier::Signature CursorShapeClassifier::signatureOf(const CursorImageDescription& c) {
    // +0 and -0 compare equal as doubles, so they sign alike.
    return {c.width + 0.0, c.height + 0.0, c.hotX + 0.0, c.hotY + 0.0, c.serial};
}

void CursorShapeClassifier::buildReferenceTable() {
    if (referenceHashes_) return;
    std::map<std::string, Shape> table;
    std::map<Signature, Shape> seen;
    for (const auto& [shape, cursor] : referenceCursorsOverride_.value_or(References{})) {
        if (cursor.pixels.empty()) continue;
        table.emplace(cursor.pixels, shape);
        const auto signature = signatureOf(cursor);
        const auto [it, inserted] = seen.emplace(signature, shape);
        if (!inserted && it->second != shape) ambiguousSignatures_.insert(signature);
    }
    referenceHashes_ = std::move(table);
}

ZoomCursorShape CursorShapeClassifier::classify(const std::optional<CursorImageDescription>& cursor) {
    if (!cursor) return lastShape_;
    buildReferenceTable();
    const auto signature = signatureOf(*cursor);
    if (ambiguousSignatures_.count(signature) == 0) {
        if (lastSignature_ && *lastSignature_ == signature) return lastShape_;
    }
    lastSignature_ = signature;
    ++lookups_;
    std::optional<Shape> shape = shapeForName(cursor->name);
    if (!shape && !cursor->pixels.empty()) {
        if (const auto it = referenceHashes_->find(cursor->pixels); it != referenceHashes_->end())
            shape = it->second;
    }
    lastShape_ = shape.value_or(Shape::arrow);
    return lastShape_;
}

std::optional<ZoomCursorShape> CursorShapeClassifier::classifySystemCursor(
    const std::optional<CursorImageDescription>& cursor) {
    if (!cursor) {
        lastSignature_.reset();
        lastShape_ = Shape::arrow;
        return std::nullopt;
    }
    return classify(cursor);
}

}  // namespace doziv
