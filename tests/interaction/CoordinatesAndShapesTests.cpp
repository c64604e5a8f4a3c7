// Screen positions into recording space, pointer shapes and accessibility roles.
#include "Input/AccessibilityRoleTable.h"
#include "Interaction/CursorShapeClassifier.h"
#include "Interaction/RecordingCoordinateSpace.h"

#include <gtest/gtest.h>

namespace doziv::test {
namespace {

TEST(RecordingCoordinateSpaceTest, PointsAreClampedToTheDisplayThenScaledIntoMasterPixels) {
    // A 1280×800 display to the right of the primary one, recorded into a 2560×1600 master.
    const RecordingCoordinateSpace display(Rect(1920, 0, 1280, 800), std::nullopt, 2560, 1600, true);
    struct Case {
        const char* name;
        Point root;
        Point relative;
        Point master;
    };
    const Case cases[] = {
        {"inside", {2020, 100}, {100, 100}, {200, 200}},
        {"30 points left of the display", {1890, 100}, {0, 100}, {0, 200}},
        {"above the top edge", {2000, -40}, {80, 0}, {160, 0}},
        {"beyond the far corner", {4000, 2000}, {1280, 800}, {2560, 1600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Point r = display.displayRelativePoint(c.root);
        EXPECT_DOUBLE_EQ(r.x, c.relative.x);
        EXPECT_DOUBLE_EQ(r.y, c.relative.y);
        const Point m = display.recordingPoint(c.root);
        EXPECT_DOUBLE_EQ(m.x, c.master.x);
        EXPECT_DOUBLE_EQ(m.y, c.master.y);
    }
    // Outside a studio recording the display-relative point is the recording point.
    const RecordingCoordinateSpace plain(Rect(1920, 0, 1280, 800), std::nullopt, 2560, 1600, false);
    EXPECT_DOUBLE_EQ(plain.recordingPoint({2020, 100}).x, 100);
}

TEST(RecordingCoordinateSpaceTest, ARegionRecordingOnADisplayBelowThePrimaryOne) {
    // The display sits below a 1080-high primary display; the region is 640×360 at (100, 50) of it,
    // recorded into 1280×720.
    const RecordingCoordinateSpace region(Rect(0, 1080, 1920, 1080), Rect(100, 50, 640, 360), 1280, 720,
                                          true);
    const Point p = region.recordingPoint({420, 1080 + 230});
    EXPECT_DOUBLE_EQ(p.x, 640);
    EXPECT_DOUBLE_EQ(p.y, 360);
    EXPECT_TRUE(region.containsPoint({100 - 0.4, 1080 + 50}));  // within half a point: inside
    EXPECT_FALSE(region.containsPoint({100 - 0.6, 1080 + 50}));
    EXPECT_FALSE(region.containsPoint({420, 230}));  // the primary display above

    const auto master = region.masterRect(Rect(100, 1080 + 50, 320, 180));
    ASSERT_TRUE(master);
    EXPECT_EQ(*master, Rect(0, 0, 640, 360));
    EXPECT_FALSE(region.masterRect(Rect(0, 0, 100, 100)));  // wholly outside the display
    EXPECT_FALSE(region.masterRect(Rect(500, 1200, 0, 10)));
    EXPECT_DOUBLE_EQ(region.retainedFraction(Rect(100 - 60, 1080 + 50, 100, 100)), 0.4);
    EXPECT_DOUBLE_EQ(region.retainedFraction(Rect(200, 1080 + 100, 10, 10)), 1);
    EXPECT_DOUBLE_EQ(region.retainedFraction(Rect(0, 0, 10, 10)), 0);
}

CursorImageDescription cursor(double w, double h, double hx, double hy, uint64_t serial, std::string name,
                              std::string pixels) {
    return CursorImageDescription{w, h, hx, hy, serial, std::move(name), std::move(pixels)};
}

TEST(CursorShapeClassifierTest, NamesFirstThenImagesAndASteadyCursorIsNotLookedAtAgain) {
    using S = ZoomCursorShape;
    CursorShapeClassifier classifier({{
        {S::pointingHand, cursor(24, 24, 8, 2, 0, "", "hand pixels")},
        {S::iBeam, cursor(24, 24, 12, 12, 0, "", "beam pixels")},
        {S::crosshair, cursor(24, 24, 12, 12, 0, "", "cross pixels")},  // same signature as the beam
    }});
    struct Case {
        const char* name;
        CursorImageDescription cursor;
        S expected;
    };
    const Case cases[] = {
        {"theme name", cursor(24, 24, 4, 4, 10, "xterm", "x"), S::iBeam},
        {"freedesktop name", cursor(24, 24, 4, 4, 11, "ew-resize", "x"), S::resizeLeftRight},
        {"vertical text", cursor(24, 24, 4, 4, 12, "vertical-text", "x"), S::iBeam},
        {"unnamed, known image", cursor(24, 24, 8, 2, 13, "", "hand pixels"), S::pointingHand},
        {"unknown application cursor", cursor(30, 30, 1, 1, 14, "", "custom"), S::arrow},
        {"name unknown in any table", cursor(24, 24, 4, 4, 15, "Xterm", ""), S::arrow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classifier.classify(c.cursor), c.expected);
    }
    // Equal size, hot spot and serial: the last shape, without looking at name or image.
    const auto looked = classifier.lookups();
    EXPECT_EQ(classifier.classify(cursor(24, 24, 4, 4, 15, "hand2", "x")), S::arrow);
    EXPECT_EQ(classifier.lookups(), looked);
    // A new serial with the same size and hot spot is a new cursor.
    EXPECT_EQ(classifier.classify(cursor(24, 24, 4, 4, 16, "hand2", "x")), S::pointingHand);
    // A signature two references share is always decided by the image.
    EXPECT_EQ(classifier.classify(cursor(24, 24, 12, 12, 0, "", "cross pixels")), S::crosshair);
    EXPECT_EQ(classifier.classify(cursor(24, 24, 12, 12, 0, "", "beam pixels")), S::iBeam);
    // No pointer: nothing, the memory is reset and the next cursor is classified afresh.
    EXPECT_EQ(classifier.classifySystemCursor(std::nullopt), std::nullopt);
    EXPECT_EQ(classifier.lastShape(), S::arrow);
    EXPECT_EQ(classifier.classify(cursor(24, 24, 12, 12, 0, "", "beam pixels")), S::iBeam);
    EXPECT_EQ(zoomCursorShapeFromRawValue("pointingHand"), S::pointingHand);
    EXPECT_EQ(zoomCursorShapeFromRawValue("PointingHand"), std::nullopt);
}

TEST(AccessibilityRoleTableTest, BusRolesMapOntoStoredRoles) {
    const std::tuple<const char*, bool, const char*> cases[] = {
        {"text", false, "AXTextField"},     {"text", true, "AXTextArea"},
        {"entry", false, "AXTextField"},    {"password text", false, "AXSecureTextField"},
        {"push button", false, "AXButton"}, {"menu item", false, "AXMenuItem"},
        {"link", false, "AXLink"},          {"document web", false, "AXWebArea"},
        {"label", false, "AXStaticText"},   {"tree item", false, "AXTreeItem"},
        {"", false, "AXUnknown"},
    };
    for (const auto& [bus, multiLine, stored] : cases)
        EXPECT_EQ(AccessibilityRoleTable::storedRole(bus, multiLine), stored) << bus;
    EXPECT_TRUE(AccessibilityRoleTable::isSecureRole("password text"));
    EXPECT_FALSE(AccessibilityRoleTable::isSecureRole("text"));
}

}  // namespace
}  // namespace doziv::test
