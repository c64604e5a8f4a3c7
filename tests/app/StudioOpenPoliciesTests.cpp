#include "Utilities/StudioOpenRevealPolicy.h"
#include "Utilities/StudioResumeOfferPolicy.h"

#include <gtest/gtest.h>

#include <vector>

namespace doziv {
namespace {

using Reveal = StudioOpenRevealPolicy;

TEST(StudioOpenRevealPolicy, FirstBatchIsCappedAndNeverNegative) {
    const std::vector<std::pair<int, int>> cases = {{-3, 0}, {0, 0}, {5, 5}, {8, 8}, {20, 8}};
    for (auto [planned, target] : cases)
        EXPECT_EQ(Reveal::filmstripFirstBatchTarget(planned), target) << planned;
}

TEST(StudioOpenRevealPolicy, ProgressWeighsPreviewWidthAndThumbnails) {
    struct Case {
        bool width, preview;
        int decoded, target;
        double progress;
    };
    const std::vector<Case> cases = {
        {false, false, 0, 8, 0.05},   {true, false, 0, 8, 0.1925}, {false, true, 0, 8, 0.525},
        {true, true, 4, 8, 0.83375},  {true, true, 8, 8, 1.0},     {true, true, 12, 8, 1.0},
        {false, false, 0, 0, 0.3825}, {false, false, -4, 8, 0.05},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Reveal::measuredProgress(c.width, c.preview, c.decoded, c.target), c.progress, 1e-12)
            << c.width << c.preview << " " << c.decoded << "/" << c.target;
    }
    EXPECT_EQ(Reveal::measuredProgress(false, false, 0, 8), Reveal::baseProgress);
    EXPECT_EQ(Reveal::measuredProgress(true, true, 8, 8), 1.0);
}

TEST(StudioOpenRevealPolicy, GatesWaitForThumbnailsUnlessLoadingFinished) {
    EXPECT_TRUE(Reveal::gatesSatisfied(true, true, 0, 0, false));
    EXPECT_FALSE(Reveal::gatesSatisfied(true, true, 3, 8, false));
    EXPECT_TRUE(Reveal::gatesSatisfied(true, true, 3, 8, true));
    EXPECT_LT(Reveal::measuredProgress(true, true, 3, 8), 1.0);
    EXPECT_FALSE(Reveal::gatesSatisfied(false, true, 8, 8, true));
    EXPECT_FALSE(Reveal::gatesSatisfied(true, false, 8, 8, true));

    EXPECT_EQ(Reveal::monotonic(0.3, 0.6), 0.6);
    EXPECT_EQ(Reveal::monotonic(1.2, 0.0), 1.0);
    EXPECT_EQ(Reveal::monotonic(0.7, 0.6), 0.7);
}

TEST(StudioResumeOfferPolicy, FirstApplyingRuleDecides) {
    using P = StudioResumeOfferPolicy;
    using R = P::SkipReason;
    struct Case {
        P::Context context;
        P::Decision decision;
    };
    const P::Context everything{true, true, true, true, true, true, true};
    const std::vector<Case> cases = {
        {everything, {P::Action::deferBehindRecovery, std::nullopt}},
        {{true, false, false, false, false, false, false}, {P::Action::deferBehindRecovery, std::nullopt}},
        {{false, true, false, false, false, false, false}, {P::Action::proceed, std::nullopt}},
        {{false, false, true, false, false, false, false}, {P::Action::skip, R::noPendingReview}},
        {{false, true, true, true, true, true, true}, {P::Action::skip, R::reviewActive}},
        {{false, true, false, true, true, true, true}, {P::Action::skip, R::resumeInFlight}},
        {{false, true, false, false, true, true, true}, {P::Action::skip, R::alreadyPresentedThisLaunch}},
        {{false, true, false, false, false, true, true}, {P::Action::skip, R::alertVisible}},
        {{false, true, false, false, false, true, false}, {P::Action::skip, R::alreadyScheduled}},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(P::decide(cases[i].context), cases[i].decision) << i;
    EXPECT_EQ(P::rawValue(R::alreadyScheduled), "alreadyScheduled");
}

}  // namespace
}  // namespace doziv
