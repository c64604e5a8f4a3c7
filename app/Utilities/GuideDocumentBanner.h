#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace doziv {

// The one banner a guide document shows above its steps, picked from a flat record of facts.
class GuideDocumentBanner {
public:
    enum class GuideState { draft, generated, stale, published, publishedStale };
    enum class StaleSource { ai, local };

    // The step an invitation to AI writing quotes as its example.
    struct Example {
        int stepNumber = 0;  // 1-based position among all steps
        std::string title;   // trimmed
        bool operator==(const Example&) const = default;
    };

    struct Inputs {
        GuideState guideState = GuideState::draft;
        int stepCount = 0;
        bool hasLocalProse = false;
        bool staleTargetsCarryAIProse = false;
        bool isSignedIn = false;
        bool generationModeIsLocal = false;
        bool isGenerating = false;
        bool isSummarizing = false;
        std::optional<std::string> failureMessage;
        std::vector<std::string> staleStepIDs;
        bool hasParkedSignInIntent = false;
        bool routesSignedOutToLocalRun = false;
        bool aiUpsellDismissed = false;
        bool aiUpsellEnabled = false;
        bool aiUpsellCardHosted = false;
        int localStepCount = 0;
        std::optional<Example> exampleLocalStep;
    };

    struct Failure {
        std::string message;
        bool operator==(const Failure&) const = default;
    };
    struct UnwrittenDraft {
        bool signedIn, parked, localRunAvailable;
        bool operator==(const UnwrittenDraft&) const = default;
    };
    struct Stale {
        int count;
        bool signedIn;
        StaleSource source;
        bool parked;
        bool operator==(const Stale&) const = default;
    };
    struct LocalWritten {
        bool signedIn, parked;
        bool operator==(const LocalWritten&) const = default;
    };
    struct AIUpsell {
        int localStepCount;
        std::optional<Example> example;
        bool operator==(const AIUpsell&) const = default;
    };
    struct Summarizing {
        bool operator==(const Summarizing&) const = default;
    };
    using Kind = std::variant<Failure, UnwrittenDraft, Stale, LocalWritten, AIUpsell, Summarizing>;

    // What the example picker needs of a step.
    struct Step {
        std::string title;
        std::string instruction;
        bool writtenLocally = false;
    };

    GuideDocumentBanner() = delete;

    // Nothing means no banner.
    static std::optional<Kind> resolve(const Inputs& inputs);
    // The locally written step with the shortest trimmed title (the earlier on a tie), if any.
    static std::optional<Example> example(const std::vector<Step>& steps);
};

}  // namespace doziv
