#pragma once
#include "Input/CursorImageDescription.h"
#include "ZoomTimeline/ZoomTimelineEvent.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace doziv {

// Maps the current pointer to one of the eight recorded shapes: by theme name first (the names cursor
// themes and toolkits use), then by an exact image match against reference cursors; anything unknown
// counts as an arrow. A steady pointer costs one signature comparison. Not thread-safe: one owner.
class CursorShapeClassifier {
public:
    using References = std::vector<std::pair<ZoomCursorShape, CursorImageDescription>>;

    explicit CursorShapeClassifier(std::optional<References> referenceCursors = std::nullopt);

    // The shape a cursor theme name stands for, or nothing for a name no table knows.
    static std::optional<ZoomCursorShape> shapeForName(const std::string& name);

    // Nothing when there is no pointer (which also forgets the last one); otherwise its shape.
    std::optional<ZoomCursorShape> classifySystemCursor(const std::optional<CursorImageDescription>& cursor);
    ZoomCursorShape classify(const std::optional<CursorImageDescription>& cursor);
    ZoomCursorShape lastShape() const { return lastShape_; }
    // How many times a cursor's name and pixels were looked at (a steady cursor adds none).
    int64_t lookups() const { return lookups_; }

private:
    using Signature = std::tuple<double, double, double, double, uint64_t>;
    static Signature signatureOf(const CursorImageDescription& cursor);
    void buildReferenceTable();

    std::optional<References> referenceCursorsOverride_;
    std::optional<std::map<std::string, ZoomCursorShape>> referenceHashes_;
    std::set<Signature> ambiguousSignatures_;
    std::optional<Signature> lastSignature_;
    ZoomCursorShape lastShape_ = ZoomCursorShape::arrow;
    int64_t lookups_ = 0;
};

}  // namespace doziv
