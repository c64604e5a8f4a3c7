#include "TimelineFixture.h"

#include "ZoomTimeline/ZoomCanvasFraming.h"
#include "ZoomTimeline/ZoomHighlightRegion.h"
#include "ZoomTimeline/ZoomRedactionRegion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace doziv::test {
namespace {

const char* kRect = R"("rect":{"x":1,"y":2,"width":30,"height":40})";

Json region(const std::string& extra) {
    return Json::parse(std::string(R"({"id":"r","start":2,"end":5,)") + kRect + extra + "}");
}

TEST(MaskRegions, UnknownLooksFallBackToTheStrongestConcealmentAndWriteTheirCase) {
    struct Case {
        const char* extra;
        ZoomRedactionStyle style;
        std::optional<ZoomRedactionIntensity> intensity;
        const char* writtenStyle;
    };
    const Case cases[] = {
        {R"(,"style":"Pixelate")", ZoomRedactionStyle::solid, std::nullopt, "solid"},
        {R"(,"style":"blur","intensity":"extreme")", ZoomRedactionStyle::blur,
         ZoomRedactionIntensity::maximum, "blur"},
        {R"(,"style":"pixelate","intensity":null)", ZoomRedactionStyle::pixelate, std::nullopt, "pixelate"},
    };
    for (const auto& c : cases) {
        const auto r = ZoomRedactionRegion::fromJson(region(c.extra));
        EXPECT_EQ(r.style, c.style) << c.extra;
        EXPECT_EQ(r.intensity, c.intensity) << c.extra;
        EXPECT_EQ(r.toJson()["style"], c.writtenStyle);
        if (c.intensity) EXPECT_EQ(r.toJson()["intensity"], rawValue(*c.intensity));
    }
    EXPECT_EQ(ZoomRedactionRegion::fromJson(region(R"(,"style":"solid")")).effectiveIntensity(),
              ZoomRedactionIntensity::medium);
    EXPECT_THROW(ZoomRedactionRegion::fromJson(region("")), JsonError);
    EXPECT_THROW(ZoomRedactionRegion::fromJson(region(R"(,"style":3)")), JsonError);
    auto explicitMedium = ZoomRedactionRegion::fromJson(region(R"(,"style":"solid","intensity":"medium")"));
    EXPECT_NE(explicitMedium, ZoomRedactionRegion::fromJson(region(R"(,"style":"solid")")));

    for (auto [text, dim, opacity] : {std::tuple{"\"MAXIMUM\"", ZoomHighlightDim::medium, 0.45},
                                      {"\"high\"", ZoomHighlightDim::high, 0.6},
                                      {"\"maximum\"", ZoomHighlightDim::maximum, 0.75}}) {
        const auto h = ZoomHighlightRegion::fromJson(region(std::string(R"(,"dim":)") + text));
        EXPECT_EQ(h.dim, dim) << text;
        EXPECT_DOUBLE_EQ(dimOpacity(h.effectiveDim()), opacity);
        EXPECT_EQ(h.toJson()["dim"], rawValue(dim));
    }
    const auto h = ZoomHighlightRegion::fromJson(region(""));
    EXPECT_FALSE(h.dim);
    for (auto [t, active] : {std::pair{2.0, true}, {5.0, true}, {3.5, true}, {1.999, false}, {5.001, false}})
        EXPECT_EQ(h.isActive(t), active) << t;
    auto reversed = h;
    reversed.start = 6;
    EXPECT_FALSE(reversed.isActive(5.5));
}

TEST(CanvasFramings, LenientReadingClampingAndCleaning) {
    const auto empty = ZoomCanvasFraming::fromJson(Json::object());
    EXPECT_TRUE(empty.isDefault());
    EXPECT_EQ(ZoomCanvasFraming::fromJson(Json::parse(R"({"scale":"2"})")).scale, 1);
    EXPECT_THROW(ZoomCanvasFraming::fromJson(Json::array()), JsonError);
    auto follow = ZoomCanvasFraming::fromJson(
        Json::parse(R"({"mode":"follow","followKeyframes":[{"t":0,"x":1,"y":1}]})"));
    EXPECT_FALSE(follow.isFollowActive());
    follow.followKeyframes->push_back({1, 2, 2});
    EXPECT_TRUE(follow.isFollowActive());
    const auto otherCase = ZoomCanvasFraming::fromJson(Json::parse(R"({"mode":"Follow"})"));
    EXPECT_EQ(otherCase.resolvedMode(), ZoomCanvasFraming::Mode::fixed);
    EXPECT_EQ(otherCase.toJson()["mode"], "Follow");
    EXPECT_FALSE(
        ZoomCanvasFraming::fromJson(Json::parse(R"({"followKeyframes":[{"t":0,"x":1,"y":1},{"t":"x"}]})"))
            .followKeyframes);

    const auto clamped = ZoomCanvasFraming{0.5, -0.2, 1.4, {}, {}}.clamped();
    EXPECT_EQ(clamped, (ZoomCanvasFraming{1, 0, 1, {}, {}}));
    EXPECT_EQ((ZoomCanvasFraming{7, 0.5, 0.5, {}, {}}.clamped().scale), 3);
    EXPECT_TRUE((ZoomCanvasFraming{0.8, 0.5, 0.5, {}, {}}.isDefault()));

    EXPECT_FALSE((ZoomCanvasFraming{1, 0.5, std::nan(""), {}, {}}.sanitizedOrNil()));
    const auto cleaned = ZoomCanvasFraming{2, 0.5, 0.5, "follow",
                                           std::vector<ZoomPathKeyframe>{{2, 0, 0}, {-1, 0, 0}, {1, 0, 0}}}
                             .sanitizedOrNil();
    ASSERT_TRUE(cleaned && cleaned->followKeyframes);
    EXPECT_EQ(*cleaned->followKeyframes, (std::vector<ZoomPathKeyframe>{{1, 0, 0}, {2, 0, 0}}));
    EXPECT_FALSE((ZoomCanvasFraming{2, 0.5, 0.5, "follow", std::vector<ZoomPathKeyframe>{{-1, 0, 0}}}
                      .sanitizedOrNil()
                      ->followKeyframes));

    auto planner = [](double, const std::vector<ZoomPathKeyframe>&, bool) {
        return std::optional<ZoomPoint>{{600, 300}};
    };
    EXPECT_EQ(follow.resolved(1, Rect{100, 50, 0, 500}, false, planner), follow);
    EXPECT_EQ(follow.resolved(1, Rect{100, 50, 1000, 500}, false, planner),
              (ZoomCanvasFraming{1, 0.5, 0.5, {}, {}}));
}

}  // namespace
}  // namespace doziv::test
