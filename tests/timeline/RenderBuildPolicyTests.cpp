#include "TimelineFixture.h"

#include "Utilities/UserDefaults.h"
#include "ZoomTimeline/ZoomRenderBuildPolicy.h"

#include <gtest/gtest.h>

namespace doziv::test {
namespace {

using P = ZoomRenderBuildPolicy;

TEST(RenderBuildPolicies, SnapshotsReadTheSwitchesAndCompareEveryValue) {
    auto defaults = UserDefaults::inMemory();
    const auto fresh = P::current(*defaults);
    for (int i = 0; i < P::switchCount; ++i)
        EXPECT_EQ(fresh.value(P::Switch(i)), i != P::dubTailHoldEnabled) << P::key(P::Switch(i));
    EXPECT_EQ(
        fresh.sceneMotionIdentity(),
        "scene-motion/coordinated-layout-visibility-actions-typing-cadence-cursor-clip-stage-bounds-split-"
        "inheritance-15");
    EXPECT_EQ(fresh.toJson().size(), P::storedValueCount);

    defaults->set("enableWriterExport", "no");
    EXPECT_TRUE(P::current(*defaults).value(P::writerExportEnabled));
    defaults->set("enableWriterExport", false);
    EXPECT_FALSE(P::current(*defaults).value(P::writerExportEnabled));
    EXPECT_NE(P::current(*defaults), fresh);

    for (const char* key : {"dazudIdidBubbleAutoHideEnabled", "dazudIdidOverlaysWithDesignEnabled",
                            "enableMaskOverlayCompose", "dazudIdidBubbleShrinkModeEnabled"})
        defaults->set(key, false);
    const auto development = P::current(*defaults, true);
    EXPECT_TRUE(development.value(P::bubbleAutoHideEnabled));
    EXPECT_TRUE(development.value(P::overlaysWithDesignEnabled));
    EXPECT_TRUE(development.value(P::maskOverlayComposeEnabled));
    EXPECT_FALSE(development.value(P::bubbleShrinkEnabled));
    EXPECT_FALSE(P::current(*defaults).value(P::bubbleAutoHideEnabled));

    EXPECT_EQ(P::fromJson(development.toJson()), development);
    auto renamed = development.toJson();
    renamed["sceneMotionIdentity"] = "scene-motion/other";
    EXPECT_NE(P::fromJson(renamed), development);
    auto missing = development.toJson();
    missing.erase("dubTailHoldEnabled");
    EXPECT_THROW(P::fromJson(missing), JsonError);
}

}  // namespace
}  // namespace doziv::test
