#include "Utilities/AgentSuggestionPolicy.h"
#include "Utilities/GuideDocumentBanner.h"
#include "Utilities/QuickRecordSignedOutHintPolicy.h"
#include "Utilities/StudioExitControls.h"
#include "Utilities/UserDefaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace doziv {
namespace {

using namespace std::chrono_literals;

AgentSuggestionPolicy::Facts qualifyingTake() {
    AgentSuggestionPolicy::Facts f;
    f.featureAvailable = true;
    f.intent = RecordingIntent::record;
    f.isRurudiZurEv = true;
    f.isScreenCapture = true;
    f.hadMicrophone = true;
    f.micWasSilent = false;
    f.keptSeconds = 30;
    f.maxKeptSeconds = 300;
    f.now = json::fromReferenceSeconds(800000000);
    return f;
}

TEST(AgentSuggestionPolicy, OnlyShortSpokenPlainTakesAtMostWeekly) {
    using F = AgentSuggestionPolicy::Facts;
    struct Case {
        const char* name;
        void (*change)(F&);
        bool suggested;
    };
    const std::vector<Case> cases = {
        {"qualifying", [](F&) {}, true},
        {"feature off", [](F& f) { f.featureAvailable = false; }, false},
        {"guide take", [](F& f) { f.intent = RecordingIntent::guide; }, false},
        {"agent take", [](F& f) { f.intent = RecordingIntent::agent; }, false},
        {"creator workflow", [](F& f) { f.isRurudiZurEv = false; }, false},
        {"camera only", [](F& f) { f.isScreenCapture = false; }, false},
        {"no microphone", [](F& f) { f.hadMicrophone = false; }, false},
        {"silent microphone", [](F& f) { f.micWasSilent = true; }, false},
        {"4.9 s kept", [](F& f) { f.keptSeconds = 4.9; }, false},
        {"5 s kept", [](F& f) { f.keptSeconds = 5; }, true},
        {"exactly the cap", [](F& f) { f.keptSeconds = f.maxKeptSeconds; }, true},
        {"one second over the cap", [](F& f) { f.keptSeconds = f.maxKeptSeconds + 1; }, false},
        {"not a number kept", [](F& f) { f.keptSeconds = std::nan(""); }, false},
        {"shown 6 d 23 h ago", [](F& f) { f.lastShownAt = f.now - (7 * 24h - 1h); }, false},
        {"shown exactly 7 d ago", [](F& f) { f.lastShownAt = f.now - 7 * 24h; }, true},
        {"shown tomorrow (clock set back)", [](F& f) { f.lastShownAt = f.now + 24h; }, false},
    };
    for (const auto& c : cases) {
        auto facts = qualifyingTake();
        c.change(facts);
        EXPECT_EQ(AgentSuggestionPolicy::shouldSuggest(facts), c.suggested) << c.name;
    }
}

TEST(AgentSuggestionPolicy, LastShownDateRoundTripsAndIgnoresOtherValues) {
    auto defaults = UserDefaults::inMemory();
    EXPECT_EQ(AgentSuggestionPolicy::lastShownAt(*defaults), std::nullopt);
    const auto at = json::fromReferenceSeconds(789000000.5);
    AgentSuggestionPolicy::markShown(at, *defaults);
    ASSERT_TRUE(AgentSuggestionPolicy::lastShownAt(*defaults).has_value());
    EXPECT_EQ(*AgentSuggestionPolicy::lastShownAt(*defaults), at);

    const std::string key(AgentSuggestionPolicy::lastSuggestionShownKey);
    for (const auto& stored :
         {nlohmann::json("2026-12-17T00:00:00Z"), nlohmann::json(true), nlohmann::json(1e300)}) {
        defaults->set(key, stored);
        EXPECT_EQ(AgentSuggestionPolicy::lastShownAt(*defaults), std::nullopt) << stored.dump();
    }
}

TEST(GuideDocumentBanner, FirstFittingRulePicksTheBanner) {
    using B = GuideDocumentBanner;
    using In = B::Inputs;
    auto generatedLocal = [] {
        In in;
        in.guideState = B::GuideState::generated;
        in.stepCount = 3;
        in.hasLocalProse = true;
        in.aiUpsellEnabled = true;
        in.aiUpsellCardHosted = true;
        return in;
    };
    struct Case {
        const char* name;
        In inputs;
        std::optional<B::Kind> banner;
    };
    std::vector<Case> cases;
    {
        In in = generatedLocal();
        in.isGenerating = true;
        in.failureMessage = "Writing failed";
        cases.push_back({"failure while generating", in, B::Failure{"Writing failed"}});
    }
    {
        In in = generatedLocal();
        in.isGenerating = true;
        cases.push_back({"generating", in, std::nullopt});
    }
    {
        In in;
        in.stepCount = 0;
        cases.push_back({"empty draft", in, std::nullopt});
        in.stepCount = 2;
        in.routesSignedOutToLocalRun = true;
        cases.push_back({"draft with steps", in, B::UnwrittenDraft{false, false, true}});
    }
    {
        In in = generatedLocal();
        in.isGenerating = true;
        in.isSummarizing = true;
        cases.push_back({"summarizing", in, B::Summarizing{}});
    }
    {
        In in = generatedLocal();
        in.staleStepIDs = {"A", "B", "C"};
        in.staleTargetsCarryAIProse = true;
        cases.push_back({"stale, some AI text", in, B::Stale{3, false, B::StaleSource::ai, false}});
        in.staleTargetsCarryAIProse = false;
        cases.push_back({"stale, local text only", in, B::Stale{3, false, B::StaleSource::local, false}});
        in.hasLocalProse = false;
        cases.push_back({"stale, no local text", in, B::Stale{3, false, B::StaleSource::ai, false}});
    }
    {
        In in = generatedLocal();
        in.localStepCount = 0;
        cases.push_back({"signed-out invitation", in, B::AIUpsell{1, std::nullopt}});
        in.aiUpsellDismissed = true;
        cases.push_back({"invitation hidden", in, B::LocalWritten{false, false}});
        in.generationModeIsLocal = true;
        cases.push_back({"local writing mode", in, std::nullopt});
    }
    {
        In in = generatedLocal();
        in.isSignedIn = true;
        cases.push_back({"signed in", in, B::LocalWritten{true, false}});
        in.isSignedIn = false;
        in.hasParkedSignInIntent = true;
        cases.push_back({"parked sign-in", in, B::LocalWritten{false, true}});
    }
    for (const auto& c : cases) EXPECT_EQ(B::resolve(c.inputs), c.banner) << c.name;
}

TEST(GuideDocumentBanner, ExampleIsTheShortestLocallyWrittenTitle) {
    using B = GuideDocumentBanner;
    EXPECT_EQ(
        B::example({{"Open Settings", "Click", true}, {" Save\n", "Click", true}, {"OK", "Click", false}}),
        (B::Example{2, "Save"}));
    EXPECT_EQ(B::example({{"Open", "Click", true}, {"Save", "Click", true}}), (B::Example{1, "Open"}));
    EXPECT_EQ(
        B::example({{"Ab", "", true}, {"   ", "Click", true}, {"Über", "Click", true}, {"Abcd", "x", true}}),
        (B::Example{3, "Über"}));
    EXPECT_EQ(B::example({}), std::nullopt);
}

TEST(QuickRecordSignedOutHintPolicy, HintsByIntent) {
    const auto record = QuickRecordSignedOutHintPolicy::hint(RecordingIntent::record);
    EXPECT_EQ(record.text, "Recording locally — sign in for instant share links");
    EXPECT_EQ(record.accessibilityLabel, "Recording locally. Sign in for instant share links.");
    EXPECT_EQ(record.reason, "Sign in to get a share link");
    EXPECT_EQ(record.surface, "quickRecordHint");
    const auto guide = QuickRecordSignedOutHintPolicy::hint(RecordingIntent::guide);
    EXPECT_EQ(guide.reason, "Sign in so AI writes your guide");
    EXPECT_EQ(guide.surface, "quickRecordGuideHint");
    const auto agent = QuickRecordSignedOutHintPolicy::hint(RecordingIntent::agent);
    EXPECT_EQ(agent.text, "Sign in to use Zidavu zoz Ezezi");
    EXPECT_EQ(agent.accessibilityLabel, agent.text);
    EXPECT_EQ(agent.reason, agent.text);
    EXPECT_EQ(agent.surface, "quickRecordAgentHint");

    EXPECT_TRUE(StudioExitControls::showsSignInHint(false, false));
    EXPECT_FALSE(StudioExitControls::showsSignInHint(false, true));
    EXPECT_FALSE(StudioExitControls::showsSignInHint(true, false));
    EXPECT_EQ(StudioExitControls::signInReason, "Sign in to get a share link");
}

}  // namespace
}  // namespace doziv
